# The test that a translation is whole: po/LANG.po compiles with msgfmt --check, and every
# sentence of po/zonpel.pot has its translation there, none untranslated, none fuzzy.
#
#   cmake -DPO=po/ja.po -DPOT=po/zonpel.pot -DMSGFMT=msgfmt -DMSGCMP=msgcmp
#         -P cmake/check_catalog.cmake
execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null ${PO}
  RESULT_VARIABLE result ERROR_VARIABLE stats)
string(STRIP "${stats}" stats)
message(STATUS "${PO}: ${stats}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msgfmt --check fails on ${PO}")
endif()
if(stats MATCHES "untranslated|fuzzy")
  message(FATAL_ERROR "${PO} is not whole: ${stats}")
endif()
execute_process(COMMAND ${MSGCMP} ${PO} ${POT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PO} lacks sentences of ${POT}: cmake --build <build> --target "
    "zonpel_pot merges them in; then translate them")
endif()
