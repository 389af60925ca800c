# Run by cpack between staging the installed files and packing them: a Debian package
# holds its manuals compressed (gzip -9n), carries a changelog.Debian.gz beside its
# copyright file, and its lintian overrides; its files are 0644 and its program is stripped
# as Debian strips.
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
  # Copies keep their source's mode, which an unpacked archive of the repository may give
  # as 0664; a package's files are 0644.
  file(CHMOD "${doc}/changelog.Debian.gz" "${overrides}/${CPACK_PACKAGE_NAME}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # As Debian's own packages are stripped: without the compiler's .comment and .note
  # sections, which nothing at run time reads.
  find_program(strip_program strip)
  file(GLOB programs "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND ${strip_program} --remove-section=.comment --remove-section=.note
      "${program}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip of ${program} failed")
    endif()
  endforeach()
endif()
