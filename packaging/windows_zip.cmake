# The Windows zip: cpack in the Windows build folder makes zonpel-VERSION-win64.zip with
#
#   zonpel-VERSION-win64/zonpel.exe
#   zonpel-VERSION-win64/locale/ja/LC_MESSAGES/zonpel.mo   zonpel's own text in Japanese
#   zonpel-VERSION-win64/zonpel.txt   the manual for Windows as plain text (UTF-8, CR LF)
#   zonpel-VERSION-win64/README.md, LICENSE
#   zonpel-VERSION-win64/licenses/    the licence texts of what zonpel.exe carries inside it:
#                                     libarchive, bzip2, xz, zlib, zstd, libintl and mingw-w64's
#                                     runtime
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
  if(BUILD_TESTING)
    add_test(NAME windows_manual
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/windows/manual_text_test.sh ${ZONPEL_MANUAL_TEXT})
    set_tests_properties(windows_manual PROPERTIES TIMEOUT 60)
  endif()
else()
  message(STATUS "groff not found: the Windows zip is made without the manual")
endif()

install(TARGETS zonpel RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES ${ZONPEL_WINDOWS_LICENSES} DESTINATION licenses)
# The C runtime and threads of mingw-w64 that the static link puts into zonpel.exe.
set(ZONPEL_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-x86-64-dev/copyright)
if(EXISTS ${ZONPEL_MINGW_COPYRIGHT})
  install(FILES ${ZONPEL_MINGW_COPYRIGHT} DESTINATION licenses RENAME mingw-w64.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zonpel)
set(CPACK_PACKAGE_VENDOR "The zonpel developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
