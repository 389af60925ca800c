# Run by cpack between staging the installed files and packing them: a Debian package
# holds its manuals compressed (gzip -9n), carries a changelog.Debian.gz beside its
# copyright file, and its lintian overrides.
set(root "${CPACK_TEMPORARY_DIRECTORY}")

file(GLOB_RECURSE manuals LIST_DIRECTORIES false "${root}/*/share/man/*.1")
foreach(manual IN LISTS manuals)
  execute_process(COMMAND gzip -9nf "${manual}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${manual} failed")
  endif()
endforeach()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
  file(COPY_FILE "${CPACK_ZONPEL_DEBIAN_CHANGELOG}" "${doc}/changelog.Debian")
  execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${doc}/changelog.Debian failed")
  endif()
  set(overrides "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  file(COPY_FILE "${CPACK_ZONPEL_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
endif()
