# Installing zonpel (cmake --install) and its Debian package (cpack -G DEB).
#
#   bin/zonpel
#   share/man/man1/zonpel.1, share/man/ja/man1/zonpel.1 (Japanese, UTF-8)
#   share/bash-completion/completions/zonpel
#   share/locale/ja/LC_MESSAGES/zonpel.mo (zonpel's own text in Japanese; cmake/catalogs.cmake)
#   share/doc/zonpel/copyright, README.md
#
# cmake --build build --target uninstall removes them again (packaging/uninstall.cmake).
# The package compresses the manuals and adds its changelog (packaging/deb_prebuild.cmake).
include(GNUInstallDirs)

# The Windows build packs a zip instead (packaging/windows_zip.cmake).
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/packaging/windows_zip.cmake)
  return()
endif()

install(TARGETS zonpel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/zonpel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/ja/zonpel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zonpel.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zonpel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The way back: removes exactly the files that install_manifest.txt lists.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
    -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake
  COMMENT "Removing the files that install_manifest.txt lists")

set(ZONPEL_MAINTAINER "The zonpel developers <zonpel@example.org>"
  CACHE STRING "The maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME zonpel)
set(CPACK_PACKAGE_VENDOR "The zonpel developers")
set(CPACK_PACKAGE_CONTACT "${ZONPEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sector dump tool for MS-DOS and PC-98 disks and images")
set(CPACK_PACKAGE_DESCRIPTION
  "zonpel dumps the logical sectors of old MS-DOS and PC-98 disks below the file
system: boot sectors, FATs, directories and file data, one sector at a time,
as hexadecimal cells with a character column that reads the bytes as ASCII,
Shift_JIS or JIS X 0208 code.

It reads raw sector images and block devices, the PC-98 emulators' floppy and
hard-disk images (D88, NFD, DIM, FDI, HDI, NHD, THD), whole disks with an MBR
or PC-98 partition table, and images that come compressed, in an archive or
through a pipe; it never writes to them. It came from MS-DOS and keeps its
output to the byte (Shift_JIS text, CR LF line ends); at a UTF-8 terminal the
Japanese text is shown converted.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZONPEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zonpel loads libarchive when it first reads a compressed file or an archive (dlopen), so
# shlibdeps cannot see it: the package names it besides the libraries that shlibdeps finds.
# Debian 13 renamed the package for its 64-bit time_t (same library, same soname).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.3) | libarchive13t64 (>= 3.3)")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
  ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY)
set(CPACK_ZONPEL_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.Debian)
set(CPACK_ZONPEL_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_prebuild.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)

# Checks of what is installed: the manuals format with no groff warning, the completion
# offers what it should, cmake --install lays the files out (and uninstall takes them away),
# the README's recipes for a saved dump work.
if(BUILD_TESTING)
  find_program(ZONPEL_GROFF groff)
  if(ZONPEL_GROFF)
    add_test(NAME ManualFormatsWithoutWarnings
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/manual_lint.sh
        ${PROJECT_SOURCE_DIR}/man/zonpel.1 ${PROJECT_SOURCE_DIR}/man/ja/zonpel.1)
    set_tests_properties(ManualFormatsWithoutWarnings PROPERTIES TIMEOUT 60)
  else()
    message(STATUS "groff not found: the manuals' format check is left out")
  endif()
  add_test(NAME BashCompletion
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/completion_test.sh
      ${PROJECT_SOURCE_DIR}/packaging/zonpel.bash $<TARGET_FILE:zonpel>
      ${PROJECT_SOURCE_DIR}/tests/fixtures/map/map12.img)
  set_tests_properties(BashCompletion PROPERTIES TIMEOUT 60)
  add_test(NAME InstallLayout
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(InstallLayout PROPERTIES TIMEOUT 60)
  add_test(NAME ReadmeRecipes
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/readme_recipes_test.sh $<TARGET_FILE:zonpel>
      ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/samples/floppy.img)
  set_tests_properties(ReadmeRecipes PROPERTIES TIMEOUT 60)
endif()
