# The benchmark driver osra_lauf (LAUF) keeps the program file open while the
# program runs: a putfile onto it, by its name or by the descriptor the
# driver holds it under, is refused and leaves the program as it was; it
# used to overwrite it and report success. Runs in the directory ORT, made
# empty first.
foreach(v LAUF ORT)
  if(NOT ${v})
    message(FATAL_ERROR "osra_lauf_programmdatei.cmake: ${v} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${ORT}")
file(MAKE_DIRECTORY "${ORT}")
foreach(ziel "prog.osra" "/proc/self/fd/3")
  set(programm "'x' putfile '${ziel}';\n")
  file(WRITE "${ORT}/prog.osra" "${programm}")
  # Without a descriptor 3 from the caller, the program file is the first
  # file the driver opens and so takes that number.
  execute_process(COMMAND sh -c "exec 3>&-; exec \"$0\" prog.osra - aus.txt" "${LAUF}"
                  WORKING_DIRECTORY "${ORT}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE ausgabe ERROR_VARIABLE protokoll)
  file(READ "${ORT}/prog.osra" danach)
  if(NOT danach STREQUAL programm)
    message(FATAL_ERROR "putfile '${ziel}' overwrote the program with '${danach}'")
  endif()
  if(status EQUAL 0)
    message(FATAL_ERROR "putfile '${ziel}' onto the program passed for a success:\n${protokoll}")
  endif()
endforeach()
file(REMOVE_RECURSE "${ORT}")
