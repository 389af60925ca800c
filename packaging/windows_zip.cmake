# The Windows zip: cpack in the Windows build folder makes zonpel-VERSION-win64.zip with
#
#   zonpel-VERSION-win64/zonpel.exe
#   zonpel-VERSION-win64/zonpel.txt   the manual as plain text (UTF-8, CR LF)
#   zonpel-VERSION-win64/README.md, LICENSE
find_program(ZONPEL_GROFF groff)
set(ZONPEL_MANUAL_TEXT ${PROJECT_BINARY_DIR}/zonpel.txt)
if(ZONPEL_GROFF)
  add_custom_command(OUTPUT ${ZONPEL_MANUAL_TEXT}
    COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/manual_text.sh ${PROJECT_SOURCE_DIR}/man/zonpel.1
            ${ZONPEL_MANUAL_TEXT}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/zonpel.1 ${PROJECT_SOURCE_DIR}/packaging/manual_text.sh
    COMMENT "The manual as text for the Windows zip")
  add_custom_target(zonpel_manual_text ALL DEPENDS ${ZONPEL_MANUAL_TEXT})
  install(FILES ${ZONPEL_MANUAL_TEXT} DESTINATION .)
else()
  message(STATUS "groff not found: the Windows zip is made without the manual")
endif()

install(TARGETS zonpel RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zonpel)
set(CPACK_PACKAGE_VENDOR "The zonpel developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
