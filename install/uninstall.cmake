# Removes the files that the last `cmake --install` of a build put in place, as
# its manifest lists them, under $DESTDIR when that is set; then each folder of
# the project's own name (share/vistador, share/doc/vistador) that is left empty.
# Only files and links are removed: a folder where a file was is left, and said.
#
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is not there: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    message(WARNING "left ${path}: a folder now, not the file that was installed")
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "vistador" AND IS_DIRECTORY "${folder}")
    # rmdir removes a folder only when it is empty.
    execute_process(COMMAND rmdir "${folder}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endforeach()
