# Installs the build tree BAUM into the directory ZIEL (DESTDIR), once with
# the prefix /usr/local and once with a prefix that the desktop entry must
# quote, and checks that the program and its desktop entry arrive there, and
# nothing else: no library, no test. VALIDATE is desktop-file-validate.
foreach(v BAUM ZIEL VALIDATE)
  if(NOT ${v})
    message(FATAL_ERROR "installieren.cmake: ${v} not set (desktop-file-validate comes with scripts/install-deps)")
  endif()
endforeach()

# prefix, then the Exec line its entry must hold.
set(faelle
    "/usr/local" "Exec=/usr/local/bin/vumoqt %f"
    "/opt/Vumo 100% $x" "Exec=\"/opt/Vumo 100%% \\\\$x/bin/vumoqt\" %f")

while(faelle)
  list(POP_FRONT faelle prefix exec)
  file(REMOVE_RECURSE "${ZIEL}")
  set(ENV{DESTDIR} "${ZIEL}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BAUM}" --prefix "${prefix}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE ausgabe ERROR_VARIABLE fehler)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${ausgabe}${fehler}")
  endif()

  set(programm "${ZIEL}${prefix}/bin/vumoqt")
  set(eintrag "${ZIEL}${prefix}/share/applications/vumoqt.desktop")
  foreach(datei "${programm}" "${eintrag}")
    string(FIND "${ausgabe}" "-- Installing: ${datei}\n" stelle)
    if(stelle EQUAL -1)
      message(FATAL_ERROR "not listed as installed: ${datei}\n${ausgabe}")
    endif()
  endforeach()

  file(GLOB_RECURSE alle LIST_DIRECTORIES false RELATIVE "${ZIEL}" "${ZIEL}/*")
  list(SORT alle)
  string(SUBSTRING "${prefix}" 1 -1 unter)
  set(erwartet "${unter}/bin/vumoqt;${unter}/share/applications/vumoqt.desktop")
  if(NOT alle STREQUAL erwartet)
    message(FATAL_ERROR "installed ${alle}, expected ${erwartet}")
  endif()
  # The entry is written for the install alone; the build tree keeps no copy.
  file(GLOB_RECURSE kopien "${BAUM}/gui/*.desktop")
  if(kopien)
    message(FATAL_ERROR "left in the build tree: ${kopien}")
  endif()

  # Installed as a program, not as a plain file.
  execute_process(COMMAND test -x "${programm}" RESULT_VARIABLE ausfuehrbar)
  if(NOT ausfuehrbar EQUAL 0)
    message(FATAL_ERROR "not executable: ${programm}")
  endif()

  # The menu starts the program where the prefix put it, with the file chosen.
  file(STRINGS "${eintrag}" zeilen)
  foreach(zeile "[Desktop Entry]" "Type=Application" "${exec}" "Categories=Utility;TextTools;")
    list(FIND zeilen "${zeile}" i)
    if(i EQUAL -1)
      message(FATAL_ERROR "${eintrag} lacks the line ${zeile}:\n${zeilen}")
    endif()
  endforeach()
  execute_process(COMMAND "${VALIDATE}" "${eintrag}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE ausgabe ERROR_VARIABLE ausgabe)
  if(NOT status EQUAL 0 OR NOT ausgabe STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${eintrag} (${status}):\n${ausgabe}")
  endif()
endwhile()

file(REMOVE_RECURSE "${ZIEL}")
