# The tests of the Windows build, cross-built and run under Wine (the toolchain file's
# emulator): the platform-neutral unit tests of tests/, and the Windows host's own tests of
# tests/windows/, in one program that ctest runs once.

# GoogleTest from source: Debian's googletest package ships it in /usr/src/googletest.
set(ZONPEL_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZONPEL_GOOGLETEST_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)

# A test of tests/ is platform-neutral when it includes nothing of the Linux host and no
# POSIX header; those are built here too, and new ones join by themselves. The drives of
# host_drive_fixture.h are the Windows host's here, so the tests of the image kinds through
# the drives run over the Windows drives.
file(GLOB ZONPEL_ALL_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.cpp)
set(ZONPEL_NEUTRAL_TESTS)
foreach(test ${ZONPEL_ALL_TESTS})
  file(STRINGS ${test} includes REGEX "^#include")
  set(neutral TRUE)
  foreach(line ${includes})
    if(line MATCHES "[<\"](host_posix/|host_linux/|sys/|unistd|fcntl|pty|poll|termios|signal|langinfo|iconv|run_program)")
      set(neutral FALSE)
    endif()
  endforeach()
  if(neutral)
    list(APPEND ZONPEL_NEUTRAL_TESTS ${test})
  endif()
endforeach()
# Tests of the Linux host that include no header of its own: loop devices and links.
list(REMOVE_ITEM ZONPEL_NEUTRAL_TESTS ${PROJECT_SOURCE_DIR}/tests/host_drives_test.cpp)
file(GLOB ZONPEL_WINDOWS_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/windows/*.cpp)

add_executable(zonpel_tests ${ZONPEL_NEUTRAL_TESTS} ${ZONPEL_WINDOWS_TESTS})
target_link_libraries(zonpel_tests PRIVATE zonpel_core gtest gtest_main)
target_include_directories(zonpel_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(zonpel_tests PRIVATE
  ZONPEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ZONPEL_BINARY="$<TARGET_FILE:zonpel>")
add_dependencies(zonpel_tests zonpel)
add_test(NAME windows_tests COMMAND zonpel_tests --gtest_brief=1)
set_tests_properties(windows_tests PROPERTIES TIMEOUT 300)
# Under Wine in a Japanese locale (LC_ALL, which Wine takes its Windows' language from):
# zonpel.exe with no locale variable of its own speaks Japanese.
add_test(NAME windows_japanese_system
  COMMAND zonpel_tests --gtest_brief=1 --gtest_filter=JapaneseWindows.*)
set_tests_properties(windows_japanese_system PROPERTIES TIMEOUT 120
  ENVIRONMENT "LC_ALL=ja_JP.UTF-8")

# The console path end to end: zonpel.exe under Wine on a pseudo-terminal, where Wine gives
# it a real console (Unicode output, the key wait, Ctrl-C).
find_program(ZONPEL_PYTHON3 python3)
if(ZONPEL_PYTHON3)
  add_test(NAME windows_console
    COMMAND ${ZONPEL_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/windows/console_pty_test.py
      ${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh $<TARGET_FILE:zonpel> ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows_console PROPERTIES TIMEOUT 300)
  # --view at the same console: its screen, a key, q, the screen left.
  add_test(NAME windows_view
    COMMAND ${ZONPEL_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/windows/view_pty_test.py
      ${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh $<TARGET_FILE:zonpel> ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows_view PROPERTIES TIMEOUT 300)
else()
  message(STATUS "python3 not found: the console test of zonpel.exe is left out")
endif()

# A real drive under Wine (a device of the prefix that reads an image): it dumps, and no -F
# name of its device writes to it.
add_test(NAME windows_real_drive
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/real_drive_test.sh
    ${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh $<TARGET_FILE:zonpel> ${PROJECT_SOURCE_DIR})
set_tests_properties(windows_real_drive PROPERTIES TIMEOUT 120)

# Every compressed and archived fixture through zonpel.exe and through the Linux build of the
# same commit, byte for byte (.ci/run passes the Linux program; without it, left out).
set(ZONPEL_LINUX_ZONPEL "" CACHE FILEPATH "The Linux build's zonpel, for the archive parity test")
if(ZONPEL_LINUX_ZONPEL)
  add_test(NAME windows_archive_parity
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/archive_parity.sh ${ZONPEL_LINUX_ZONPEL}
      $<TARGET_FILE:zonpel> ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows_archive_parity PROPERTIES TIMEOUT 600)
endif()
