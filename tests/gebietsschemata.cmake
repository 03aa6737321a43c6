# Makes the locales the locale tests run under into ZIEL, from the C
# library's locale sources, with LOCALEDEF. A locale that cannot be made is
# left out: its tests say so and skip.
foreach(schema de_DE tr_TR)
  if(NOT EXISTS "${ZIEL}/${schema}.UTF-8/LC_NUMERIC")
    execute_process(COMMAND "${LOCALEDEF}" -c -i ${schema} -f UTF-8 "${ZIEL}/${schema}.UTF-8"
                    RESULT_VARIABLE ergebnis OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS "${ZIEL}/${schema}.UTF-8/LC_NUMERIC")
      message(WARNING "localedef could not make ${schema}.UTF-8 (${ergebnis}): its locale tests skip")
    endif()
  endif()
endforeach()
file(TOUCH "${ZIEL}/stand")
