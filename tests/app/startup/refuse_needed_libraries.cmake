# Fails when LIBRARY lists a library matching the regular expression REFUSED among those it
# needs at load (its dynamic section's NEEDED entries, as READELF prints them).
execute_process(COMMAND ${READELF} --dynamic ${LIBRARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${LIBRARY} lists no library it needs: not a dynamic library?")
endif()
foreach(entry IN LISTS needed)
  if(entry MATCHES "(${REFUSED})")
    message(FATAL_ERROR "${LIBRARY} needs ${CMAKE_MATCH_1} at load: ${entry}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: ${needed}")
