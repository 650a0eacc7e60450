# Runs glslangValidator on every written program of the shader library: each
# line of LIST is a program's name and its stage files (in DIR), linked
# together. Any error fails the build with the validator's report.
#   cmake -DGLSLANG=<validator> -DDIR=<stage folder> -DLIST=<list> -P validate_stages.cmake
file(STRINGS "${LIST}" lines)
foreach(line IN LISTS lines)
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words name)
  execute_process(COMMAND "${GLSLANG}" -l ${words}
                  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "glslangValidator rejects ${name}:\n${report}")
  endif()
endforeach()
