# The generator's project mode. The two shader projects write, into a folder of
# their own, the very stage texts that the program compiles in; then each case
# of a small project shows a refusal with exit code 1 and the report it gives.
#   -DGENERATOR=<shadergen> -DLIBRARY_PROJECT=<file> -DUI_PROJECT=<file>
#   -DBUILT=<generated folder of the build> -DUI_FOLDER=<folder of the UI texts> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/out")
foreach(project "${LIBRARY_PROJECT}" "${UI_PROJECT}")
  execute_process(COMMAND "${GENERATOR}" "${project}" "${WORK}/out" RESULT_VARIABLE result ERROR_VARIABLE report)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${project} failed (${result}):\n${report}")
  endif()
endforeach()
file(STRINGS "${BUILT}/stages/programs.list" lines)
set(compared 0)
foreach(line IN LISTS lines)
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words name)
  foreach(stage IN LISTS words)
    file(READ "${BUILT}/stages/${stage}" built)
    file(READ "${WORK}/out/${stage}" written)
    if(NOT built STREQUAL written)
      message(FATAL_ERROR "${stage}: the project writes another text than the build compiles in")
    endif()
    math(EXPR compared "${compared} + 1")
  endforeach()
endforeach()
if(compared LESS 200)
  message(FATAL_ERROR "only ${compared} stage files were compared")
endif()
foreach(ext vert frag)
  file(READ "${UI_FOLDER}/GuiShader.${ext}" source)
  file(READ "${WORK}/out/_GuiShader.${ext}" written)
  if(NOT source STREQUAL written)
    message(FATAL_ERROR "_GuiShader.${ext} differs from its source")
  endif()
endforeach()

# Refusals: "<project text>|<output folder under WORK>|<report>", with {NL}
# for a line break.
file(WRITE "${WORK}/good.frag" "#version 450\nout vec4 o_Color;\nvoid main() { o_Color = vec4(1.0); }\n")
file(WRITE "${WORK}/bad.frag" "#version 450\nout vec4 o_Color;\nvoid main() { o_Color = undeclared; }\n")
# Stages that compile alone but not together, and a stage without an entry point.
file(WRITE "${WORK}/uv.vert" "#version 450\nlayout(location = 0) out vec2 uv;\nvoid main() { uv = vec2(0.0); gl_Position = vec4(0.0); }\n")
file(WRITE "${WORK}/uv.frag" "#version 450\nlayout(location = 1) in vec3 uv;\nout vec4 o_Color;\nvoid main() { o_Color = vec4(uv, 1.0); }\n")
file(WRITE "${WORK}/nomain.frag" "#version 450\nout vec4 o_Color;\nvoid shade() { o_Color = vec4(1.0); }\n")
set(cases
  "library{NL}|out|expected \"library <folder>\" or \"stage <program> <ext> <file>\""
  "frobnicate x|out|project.shader_project:1: expected"
  "# a note{NL}{NL}stage Good frag good.frag extra|out|project.shader_project:3: expected"
  "stage ../Good frag good.frag|out|a program name is letters, digits and '_'"
  "stage Good pixel good.frag|out|a stage one of vert"
  "stage Good frag missing.frag|out|cannot read"
  "library no-such-folder|out|no-such-folder"
  "stage Good frag good.frag|no-such-folder|no-such-folder is not a folder"
  "stage Uv vert uv.vert{NL}stage Uv frag uv.frag|out|Layout location qualifier must match"
  "stage NoMain frag nomain.frag|out|Missing entry point"
  "stage Bad frag bad.frag{NL}stage Good frag good.frag|out|Bad: the validator rejects it")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 text)
  list(GET parts 1 folder)
  list(GET parts 2 expected)
  string(REPLACE "{NL}" "\n" text "${text}")
  file(WRITE "${WORK}/project.shader_project" "${text}\n")
  file(REMOVE_RECURSE "${WORK}/out")
  file(MAKE_DIRECTORY "${WORK}/out")
  execute_process(COMMAND "${GENERATOR}" "${WORK}/project.shader_project" "${WORK}/${folder}"
                  RESULT_VARIABLE result ERROR_VARIABLE report)
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "case ${index} (${text}): exit code ${result}, not 1")
  endif()
  string(FIND "${report}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "case ${index} (${text}): the report does not say \"${expected}\":\n${report}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
# The rejected program did not stop the others: the good one was written and
# the report names only the bad one.
if(NOT EXISTS "${WORK}/out/_Good.frag" OR report MATCHES "Good:")
  message(FATAL_ERROR "a rejection stopped or blamed the other programs:\n${report}")
endif()
