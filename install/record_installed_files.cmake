# Runs last at install time: records what this install put in place, where, and
# each file's SHA-256, in BUILD/vistador-installed.txt (or the file named by
# VISTADOR_INSTALL_RECORD), so that make uninstall removes only those files, only
# under the same DESTDIR, and leaves any that changed since.
cmake_policy(VERSION 3.20)
list(GET vistador_folders 1 build)
set(record_file "$ENV{VISTADOR_INSTALL_RECORD}")
if(record_file STREQUAL "")
  set(record_file "${build}/vistador-installed.txt")
endif()
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
set(record "vistador-installed 1\ndestdir\t${destdir}\nprefix\t${CMAKE_INSTALL_PREFIX}\n")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(SHA256 "${destdir}${file}" hash)
  string(APPEND record "file\t${hash}\t${file}\n")
endforeach()
file(WRITE "${record_file}.part" "${record}")
file(RENAME "${record_file}.part" "${record_file}")
