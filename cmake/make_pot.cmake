# Makes po/zonpel.pot from the sources: every literal that N_ or Tr marks, sorted, with the
# file it is in. Run by the zonpel_pot target (MODE update: writes po/zonpel.pot when more
# than its date changed, then merges po/*.po with it) and by the test PotIsCurrent (MODE
# check: fails when po/zonpel.pot is not what the sources make).
#
#   cmake -DSOURCE_DIR=. -DOUT=build/zonpel.pot -DXGETTEXT=xgettext -DMSGMERGE=msgmerge
#         -DMSGATTRIB=msgattrib -DMODE=update -P cmake/make_pot.cmake
foreach(var SOURCE_DIR OUT XGETTEXT MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_pot.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=N_ --keyword=Tr
    --add-comments=TRANSLATORS: --sort-output --no-wrap --add-location=file --package-name=zonpel
    "--copyright-holder=The zonpel developers" --output=${OUT} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()

# The catalogs carry no date of making (it would change with every run and make every two
# branches' catalogs conflict): without it, a catalog changes only when its sentences do.
function(read_undated path var)
  file(READ ${path} text)
  string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
set(committed ${SOURCE_DIR}/po/zonpel.pot)
read_undated(${OUT} made)
set(old "")
if(EXISTS ${committed})
  read_undated(${committed} old)
endif()

if(MODE STREQUAL "check")
  if(NOT made STREQUAL old)
    message(FATAL_ERROR "po/zonpel.pot is not what the sources make: "
      "cmake --build <build> --target zonpel_pot, then translate what is new in po/ja.po")
  endif()
  return()
endif()

set(raw "")
if(EXISTS ${committed})
  file(READ ${committed} raw)
endif()
if(NOT made STREQUAL raw)
  file(WRITE ${committed} "${made}")
  message(STATUS "po/zonpel.pot made anew")
endif()
file(GLOB translations ${SOURCE_DIR}/po/*.po)
foreach(po ${translations})
  execute_process(
    COMMAND ${MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching --sort-output --no-wrap
      --add-location=file ${po} ${committed}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${po}")
  endif()
  # Sentences that the sources no longer have are dropped, not kept as obsolete entries.
  if(MSGATTRIB)
    execute_process(COMMAND ${MSGATTRIB} --no-obsolete --sort-output --no-wrap
      --add-location=file --output-file=${po} ${po} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "msgattrib failed on ${po}")
    endif()
  endif()
  read_undated(${po} text)
  file(WRITE ${po} "${text}")
endforeach()
