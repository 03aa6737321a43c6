# Installs the build tree BAUM with the prefix /usr/local into the directory
# ZIEL (DESTDIR), and checks that the program and its desktop entry arrive
# there, and nothing else: no library, no test.
foreach(v BAUM ZIEL)
  if(NOT ${v})
    message(FATAL_ERROR "installieren.cmake: ${v} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${ZIEL}")
set(ENV{DESTDIR} "${ZIEL}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BAUM}" --prefix /usr/local
                RESULT_VARIABLE status OUTPUT_VARIABLE ausgabe ERROR_VARIABLE fehler)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${ausgabe}${fehler}")
endif()

set(programm "${ZIEL}/usr/local/bin/vumoqt")
set(eintrag "${ZIEL}/usr/local/share/applications/vumoqt.desktop")
foreach(datei "${programm}" "${eintrag}")
  string(FIND "${ausgabe}" "-- Installing: ${datei}\n" stelle)
  if(stelle EQUAL -1)
    message(FATAL_ERROR "not listed as installed: ${datei}\n${ausgabe}")
  endif()
endforeach()

file(GLOB_RECURSE alle LIST_DIRECTORIES false RELATIVE "${ZIEL}" "${ZIEL}/*")
list(SORT alle)
set(erwartet "usr/local/bin/vumoqt;usr/local/share/applications/vumoqt.desktop")
if(NOT alle STREQUAL erwartet)
  message(FATAL_ERROR "installed ${alle}, expected ${erwartet}")
endif()

# Installed as a program, not as a plain file.
execute_process(COMMAND test -x "${programm}" RESULT_VARIABLE ausfuehrbar)
if(NOT ausfuehrbar EQUAL 0)
  message(FATAL_ERROR "not executable: ${programm}")
endif()

# The menu starts the installed program by the name it is installed under.
file(STRINGS "${eintrag}" zeilen)
foreach(zeile "[Desktop Entry]" "Type=Application" "Exec=vumoqt" "Categories=Utility;TextTools;")
  list(FIND zeilen "${zeile}" i)
  if(i EQUAL -1)
    message(FATAL_ERROR "${eintrag} lacks the line ${zeile}")
  endif()
endforeach()

file(REMOVE_RECURSE "${ZIEL}")
