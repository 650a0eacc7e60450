# The configuration stops, naming the install script, when a file of the
# anti-aliasing shader's source package is missing or differs from its
# recorded SHA-256: configures the project against a missing package folder
# and against a copy whose smaa.h has one line more.
#   -DSOURCE=<project folder> -DPACKAGE=<the checked package folder> -DWORK=<scratch folder>
set(cases
  "missing|${WORK}/missing|is missing: .* scripts/install-deps.sh fetches"
  "changed|${WORK}/changed|is not the file of Debian's source package vkbasalt 0.3.2.8-1 .*run scripts/install-deps.sh again")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${PACKAGE}/src/AreaTex.h" "${PACKAGE}/src/SearchTex.h" DESTINATION "${WORK}/changed/src")
file(READ "${PACKAGE}/src/shader/smaa.h" text)
file(WRITE "${WORK}/changed/src/shader/smaa.h" "${text}// one line more\n")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 folder)
  list(GET parts 2 expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build-${name}" -DBREVANTA_VKBASALT_SOURCE=${folder}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: the configuration went through")
  endif()
  if(NOT said MATCHES "${expected}")
    message(FATAL_ERROR "${name}: the configuration stopped without the expected message: ${said}")
  endif()
endforeach()
