# Runs at install time (cmake --install): writes the two installed files that
# name installed paths, the desktop entry and vistador(6), for the prefix of this
# install, and installs them. vistador_folders and vistador_desktop_entry come
# from install/CMakeLists.txt.
cmake_policy(VERSION 3.20)
list(GET vistador_folders 0 made)
list(GET vistador_folders 2 bindir)
list(GET vistador_folders 3 datadir)
list(GET vistador_folders 4 mandir)

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${prefix}")
  message(FATAL_ERROR "the install prefix must be an absolute path, not '${prefix}'")
endif()
if(prefix MATCHES "[\n;]")
  message(FATAL_ERROR "the install prefix holds a newline or a ';', which an install "
                      "cannot record; choose another")
endif()
foreach(dir bindir datadir mandir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${prefix}/${${dir}}")
  endif()
endforeach()
set(program "${bindir}/vistador")
set(sample "${datadir}/vistador/jupiter")

# A desktop entry's string value: the escapes of its value types (\\ \s \n \t \r),
# a leading space as \s so that it is not taken for the space after '='.
function(desktop_string variable value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  if(value MATCHES "^ ")
    string(REGEX REPLACE "^ " "\\\\s" value "${value}")
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# One argument of an Exec line: % doubled (a single one starts a field code); in
# double quotes when it holds a character reserved there, with " ` $ \ escaped
# inside them; then the string escapes of the value.
function(desktop_exec_argument variable value)
  string(REPLACE "%" "%%" value "${value}")
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    set(value "\"${value}\"")
  endif()
  desktop_string(value "${value}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# A path in roff, one word that keeps its spaces and hyphens and is never
# hyphenated at a line's end.
function(roff_word variable value)
  string(REPLACE "\\" "\\e" value "${value}")
  string(REPLACE "-" "\\-" value "${value}")
  string(REPLACE " " "\\ " value "${value}")
  string(REPLACE "\t" "\\ " value "${value}")
  string(REPLACE "\"" "\\(dq" value "${value}")
  set(${variable} "\\%${value}" PARENT_SCOPE)
endfunction()

set(staged "${made}/staged")
file(REMOVE_RECURSE "${staged}")

desktop_exec_argument(exec_program "${program}")
desktop_exec_argument(exec_sample "${sample}")
desktop_string(try_exec "${program}")
file(READ "${vistador_desktop_entry}" entry)
# GLib looks for the program named by Exec before it turns %% into %, so it would
# never find one whose path holds a %: env is found, and runs it.
if(program MATCHES "%")
  set(exec_program "env ${exec_program}")
endif()
string(REPLACE "@exec@" "${exec_program} ${exec_sample}" entry "${entry}")
string(REPLACE "@try_exec@" "${try_exec}" entry "${entry}")
file(WRITE "${staged}/vistador.desktop" "${entry}")

roff_word(roff_sample "${sample}")
file(READ "${made}/vistador.6" page)
string(REPLACE "@sample@" "${roff_sample}" page "${page}")
file(WRITE "${staged}/vistador.6" "${page}")

file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${staged}/vistador.desktop")
file(INSTALL DESTINATION "${mandir}/man6" TYPE FILE FILES "${staged}/vistador.6")
file(REMOVE_RECURSE "${staged}")
