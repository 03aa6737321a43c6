# Writes to ZIEL what the compiler told the build tree BAUM about every
# object it compiled: the object, then each file it read, the source first.
# Ninja keeps these in its deps log; the Makefile generators leave the
# compiler's .d files beside the objects, which are written here in the
# same form ("object: #deps", then one indented path a line).
foreach(v BAUM GENERATOR ZIEL)
  if(NOT ${v})
    message(FATAL_ERROR "baufakten.cmake: ${v} not set")
  endif()
endforeach()

if(GENERATOR MATCHES "Ninja")
  execute_process(COMMAND "${NINJA}" -C "${BAUM}" -t deps OUTPUT_FILE "${ZIEL}"
                  RESULT_VARIABLE status ERROR_VARIABLE fehler)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NINJA} -t deps failed (${status}): ${fehler}")
  endif()
  return()
endif()

file(GLOB_RECURSE dateien "${BAUM}/*.o.d")
set(text "")
foreach(d ${dateien})
  file(READ "${d}" inhalt)
  # A rule may run over lines ("\" at their end); a blank in a name is "\ ".
  string(REPLACE "\\\n" " " inhalt "${inhalt}")
  string(REPLACE "\\ " "\t" inhalt "${inhalt}")
  string(REGEX REPLACE "\n.*" "" inhalt "${inhalt}")
  string(FIND "${inhalt}" ": " stelle)
  if(stelle EQUAL -1)
    continue()
  endif()
  string(SUBSTRING "${inhalt}" 0 ${stelle} objekt)
  math(EXPR stelle "${stelle} + 2")
  string(SUBSTRING "${inhalt}" ${stelle} -1 namen)
  string(STRIP "${namen}" namen)
  string(REGEX REPLACE " +" "\n    " namen "${namen}")
  string(REPLACE "\t" " " namen "${namen}")
  string(APPEND text "${objekt}: #deps\n    ${namen}\n\n")
endforeach()
file(WRITE "${ZIEL}" "${text}")
