# Generates the shader library again into WORK and compares every file with
# the build's copy in BUILT: the same tables give the same bytes.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${GENERATOR}" "${LIBRARY}" "${WORK}" RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "shadergen failed: ${report}")
endif()
file(GLOB_RECURSE made RELATIVE "${WORK}" "${WORK}/*")
list(LENGTH made count)
if(count LESS 20)
  message(FATAL_ERROR "shadergen wrote only ${count} files")
endif()
# Compared in this process, byte for byte (one process per file would take
# minutes on a busy machine: the library writes some 300 files).
foreach(f IN LISTS made)
  if(NOT EXISTS "${BUILT}/${f}")
    message(FATAL_ERROR "${f} is not in the build's copy")
  endif()
  file(READ "${WORK}/${f}" made_bytes HEX)
  file(READ "${BUILT}/${f}" built_bytes HEX)
  if(NOT made_bytes STREQUAL built_bytes)
    message(FATAL_ERROR "${f} differs from the build's copy")
  endif()
endforeach()
