# libarchive and the compression libraries it reads through, and libintl, for zonpel.exe:
# static libraries for x86_64-w64-mingw32 built from Debian's sources by
# packaging/build_windows_deps.sh, linked in whole so that zonpel.exe needs no DLL beyond
# Windows' own. ZONPEL_WINDOWS_DEPS names the script's prefix; left empty, the script is run
# here (it builds once per set of versions and afterwards only names its cached prefix).
set(ZONPEL_WINDOWS_DEPS "" CACHE PATH
  "Prefix of the static Windows libraries (packaging/build_windows_deps.sh prints it)")
if(NOT ZONPEL_WINDOWS_DEPS)
  message(STATUS "Building or finding the Windows libraries: packaging/build_windows_deps.sh")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/build_windows_deps.sh
    OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "packaging/build_windows_deps.sh failed; zonpel.exe needs libarchive")
  endif()
  string(STRIP "${deps_out}" deps_out)
  string(REGEX REPLACE ".*\n" "" deps_prefix "${deps_out}")
  set(ZONPEL_WINDOWS_DEPS ${deps_prefix} CACHE PATH
    "Prefix of the static Windows libraries (packaging/build_windows_deps.sh prints it)" FORCE)
endif()
if(NOT EXISTS ${ZONPEL_WINDOWS_DEPS}/lib/libarchive.a)
  message(FATAL_ERROR "${ZONPEL_WINDOWS_DEPS} holds no libarchive.a: "
    "run packaging/build_windows_deps.sh and pass the prefix it prints as ZONPEL_WINDOWS_DEPS")
endif()
message(STATUS "Windows libraries: ${ZONPEL_WINDOWS_DEPS}")

add_library(zonpel_windows_archive INTERFACE)
target_include_directories(zonpel_windows_archive SYSTEM INTERFACE ${ZONPEL_WINDOWS_DEPS}/include)
target_compile_definitions(zonpel_windows_archive INTERFACE LIBARCHIVE_STATIC)
# In the order the linker needs them: libarchive first, what it calls after it.
foreach(lib archive lzma zstd bz2 z)
  target_link_libraries(zonpel_windows_archive INTERFACE ${ZONPEL_WINDOWS_DEPS}/lib/lib${lib}.a)
endforeach()
# libarchive's digests and random numbers (advapi32) stay within Windows' own DLLs.
target_link_libraries(zonpel_windows_archive INTERFACE advapi32)

# libintl, which the Windows host looks zonpel's own text up in (host_windows/catalog.cpp).
if(NOT EXISTS ${ZONPEL_WINDOWS_DEPS}/lib/libintl.a)
  message(FATAL_ERROR "${ZONPEL_WINDOWS_DEPS} holds no libintl.a: "
    "run packaging/build_windows_deps.sh and pass the prefix it prints as ZONPEL_WINDOWS_DEPS")
endif()
add_library(zonpel_windows_intl INTERFACE)
target_include_directories(zonpel_windows_intl SYSTEM INTERFACE ${ZONPEL_WINDOWS_DEPS}/include)
target_link_libraries(zonpel_windows_intl INTERFACE ${ZONPEL_WINDOWS_DEPS}/lib/libintl.a)

# The licence texts of what is linked in, for the zip.
file(GLOB ZONPEL_WINDOWS_LICENSES ${ZONPEL_WINDOWS_DEPS}/licenses/*.txt)
