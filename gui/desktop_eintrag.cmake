# Writes the desktop entry at install time and installs it: its Exec line
# names the program where this install puts it, so the menu starts it under
# any prefix, in the PATH or not, and hands it the file chosen (%f).
# Set by the install rule: vorlage, bindir, datadir, and arbeit, a
# directory of the build tree for the written entry.
foreach(ort bindir datadir)
  if(NOT IS_ABSOLUTE "${${ort}}")
    set(${ort} "${CMAKE_INSTALL_PREFIX}/${${ort}}")
  endif()
endforeach()
get_filename_component(programm "${bindir}/vumoqt" ABSOLUTE)
if(programm MATCHES "[\n\r]")
  message(FATAL_ERROR "a desktop entry cannot name a program whose path breaks the line: ${programm}")
endif()

# The entry's rules for the program: a path with a character the shell
# would read is quoted, and inside the quotes " ` $ \ take a backslash;
# then the value's own escape doubles every backslash, and a literal %
# is written %%.
set(aufruf "${programm}")
if(aufruf MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" aufruf "${aufruf}")
  string(REPLACE "\"" "\\\"" aufruf "${aufruf}")
  string(REPLACE "`" "\\`" aufruf "${aufruf}")
  string(REPLACE "$" "\\$" aufruf "${aufruf}")
  set(aufruf "\"${aufruf}\"")
endif()
string(REPLACE "\\" "\\\\" aufruf "${aufruf}")
string(REPLACE "%" "%%" aufruf "${aufruf}")

# Written into the build tree only for the install's copy, and removed
# again, so an install through sudo leaves nothing of root's there.
file(REMOVE_RECURSE "${arbeit}")
configure_file("${vorlage}" "${arbeit}/vumoqt.desktop" @ONLY)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${arbeit}/vumoqt.desktop")
file(REMOVE_RECURSE "${arbeit}")
