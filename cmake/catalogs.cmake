# The message catalogs of zonpel's own text (po/): each po/LANG.po compiled by msgfmt into
# <build>/locale/LANG/LC_MESSAGES/zonpel.mo, beside the program, where zonpel finds it in the
# build folder; installed under share/locale (Linux) or as locale\ beside zonpel.exe (the
# Windows zip). The target zonpel_pot makes po/zonpel.pot anew from the sources and merges
# the translations with it:
#
#   cmake --build build --target zonpel_pot
find_program(ZONPEL_MSGFMT msgfmt)
find_program(ZONPEL_MSGMERGE msgmerge)
find_program(ZONPEL_MSGCMP msgcmp)
find_program(ZONPEL_XGETTEXT xgettext)
find_program(ZONPEL_MSGATTRIB msgattrib)
if(NOT ZONPEL_MSGFMT)
  message(FATAL_ERROR
    "zonpel needs msgfmt to compile its message catalogs (po/). On Debian or Ubuntu: "
    "apt-get install gettext")
endif()

file(GLOB ZONPEL_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(ZONPEL_MO_FILES)
foreach(po ${ZONPEL_PO_FILES})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${PROJECT_BINARY_DIR}/locale/${lang}/LC_MESSAGES/zonpel.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${ZONPEL_MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "The ${lang} catalog")
  list(APPEND ZONPEL_MO_FILES ${mo})
  if(WIN32)
    install(FILES ${mo} DESTINATION locale/${lang}/LC_MESSAGES)
  else()
    install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
  endif()
endforeach()
add_custom_target(zonpel_catalogs ALL DEPENDS ${ZONPEL_MO_FILES})

if(ZONPEL_XGETTEXT AND ZONPEL_MSGMERGE)
  add_custom_target(zonpel_pot
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DOUT=${PROJECT_BINARY_DIR}/zonpel.pot -DXGETTEXT=${ZONPEL_XGETTEXT}
      -DMSGMERGE=${ZONPEL_MSGMERGE} -DMSGATTRIB=${ZONPEL_MSGATTRIB} -DMODE=update
      -P ${PROJECT_SOURCE_DIR}/cmake/make_pot.cmake
    COMMENT "po/zonpel.pot from the sources, and po/*.po merged with it"
    VERBATIM)
endif()

if(BUILD_TESTING AND NOT WIN32)
  if(ZONPEL_XGETTEXT)
    add_test(NAME PotIsCurrent
      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DOUT=${PROJECT_BINARY_DIR}/zonpel_check.pot -DXGETTEXT=${ZONPEL_XGETTEXT}
        -DMODE=check -P ${PROJECT_SOURCE_DIR}/cmake/make_pot.cmake)
    set_tests_properties(PotIsCurrent PROPERTIES TIMEOUT 60)
  else()
    message(STATUS "xgettext not found: the test that po/zonpel.pot is current is left out")
  endif()
  if(ZONPEL_MSGCMP)
    foreach(po ${ZONPEL_PO_FILES})
      get_filename_component(lang ${po} NAME_WE)
      add_test(NAME CatalogIsWhole.${lang}
        COMMAND ${CMAKE_COMMAND} -DPO=${po} -DPOT=${PROJECT_SOURCE_DIR}/po/zonpel.pot
          -DMSGFMT=${ZONPEL_MSGFMT} -DMSGCMP=${ZONPEL_MSGCMP}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_catalog.cmake)
      set_tests_properties(CatalogIsWhole.${lang} PROPERTIES TIMEOUT 60)
    endforeach()
  endif()
endif()
