# One ctest entry per Qt Test function, so the window tests spread over the
# cores like the GoogleTest cases. The list comes from the built binary
# itself (-functions), so a new function needs no edit.
#
# Run as a script right after the binary's link, it writes the list beside
# the binary: listed when ctest starts, the six binaries' start-ups (a second
# each under the sanitizers) came one after another before any entry ran.
# Listing only: the offscreen platform, and no leak report to spoil the list.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                          "${QT_TEST_EXE}" -functions
                  RESULT_VARIABLE ergebnis OUTPUT_VARIABLE liste ERROR_QUIET
                  TIMEOUT 60)
  if(NOT ergebnis EQUAL 0)
    set(liste "")
  endif()
  file(WRITE "${QT_TEST_LISTE}" "${liste}")
  return()
endif()

# Read by ctest before it runs.
set(liste "")
if(EXISTS "${QT_TEST_LISTE}")
  file(READ "${QT_TEST_LISTE}" liste)
endif()
if(liste STREQUAL "")
  # Unbuilt or broken binary: one entry that runs it whole and fails visibly.
  add_test("${QT_TEST_NAME}" "${QT_TEST_EXE}")
  set_tests_properties("${QT_TEST_NAME}" PROPERTIES ENVIRONMENT "${QT_TEST_ENV}" TIMEOUT 300)
  return()
endif()
# A window entry takes half a second or more under the sanitizers (the
# binary's start alone), most GoogleTest entries a fraction of one. Where no
# earlier run has left its times (a fresh clone), ctest runs the entries in
# the order they were added, and the windows, added last, would be the tail
# of the run; with a cost they start first.
string(REPLACE "\n" ";" zeilen "${liste}")
foreach(zeile IN LISTS zeilen)
  string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$" treffer "${zeile}")
  if(NOT treffer)
    continue()
  endif()
  set(funktion "${CMAKE_MATCH_1}")
  add_test("${QT_TEST_NAME}.${funktion}" "${QT_TEST_EXE}" "${funktion}")
  set_tests_properties("${QT_TEST_NAME}.${funktion}" PROPERTIES ENVIRONMENT "${QT_TEST_ENV}" TIMEOUT 300
                                                                COST 5)
endforeach()
