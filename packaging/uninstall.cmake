# Removes what cmake --install put in place, exactly the files that the build's
# install_manifest.txt lists (no directory, nothing else):
#   cmake --build build --target uninstall
# or, run by hand: cmake -DMANIFEST=build/install_manifest.txt -P packaging/uninstall.cmake
if(NOT MANIFEST)
  set(MANIFEST install_manifest.txt)
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is not there: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "${file} cannot be removed")
    endif()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
