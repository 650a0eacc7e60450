# Each case copies the library, changes one GLSL fragment so that its program
# declares or reads something its records do not list (or lacks one they
# list), and expects the generator to refuse it with the name in its report.
# A case is "<file>|<from>|<to>|<second from or ->|<second to or ->|<report>",
# with {SEMI} for each semicolon of the GLSL (a semicolon would cut the case).
set(cases
  "checker/fragment.glsl|void main()|uniform float u_Extra{SEMI}\nvoid main()|    gx_FragColor = u_Color1|    gx_FragColor = u_Extra * u_Color1|u_Extra (loose) has no record"
  "fullscreen/copy_texture.glsl|    int u_NoLowAlphaDiscard{SEMI}|    int u_NoLowAlphaDiscard{SEMI}\n    int u_Unrecorded{SEMI}|-|-|u_Unrecorded (in FSUniforms) has no record"
  "fullscreen/copy_texture.glsl|    int u_ReverseColor{SEMI}\n    int u_NoLowAlphaDiscard{SEMI}|    int u_NoLowAlphaDiscard{SEMI}\n    int u_ReverseColor{SEMI}|-|-|u_ReverseColor: int in FSUniforms at 20"
  "default/fragment.glsl|uniform float u_Time{SEMI}|uniform int u_Time{SEMI}|-|-|u_Time: int in no block in the text, float"
  "surface/vertex_main_global_color.glsl|    v_Color = u_GlobalColor{SEMI}|    v_Color = a_Color4{SEMI}|-|-|input a_Color4 has no record"
  "hooks/noshade_vertex_color_texel.glsl|texture(u_Texture, GetTexCoords_Default())|vec4(1.0)|-|-|record u_Texture: no text declares it")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 from1)
  list(GET parts 2 to1)
  list(GET parts 3 from2)
  list(GET parts 4 to2)
  list(GET parts 5 expected)
  set(copy "${WORK}/case${index}")
  file(REMOVE_RECURSE "${copy}")
  file(COPY "${LIBRARY}/" DESTINATION "${copy}/library")
  file(READ "${copy}/library/glsl/${file}" text)
  foreach(part from1 to1 from2 to2)
    string(REPLACE "{SEMI}" ";" ${part} "${${part}}")
  endforeach()
  string(FIND "${text}" "${from1}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "case ${index}: \"${from1}\" is not in ${file}")
  endif()
  string(REPLACE "${from1}" "${to1}" text "${text}")
  if(NOT from2 STREQUAL "-")
    string(REPLACE "${from2}" "${to2}" text "${text}")
  endif()
  file(WRITE "${copy}/library/glsl/${file}" "${text}")
  execute_process(COMMAND "${GENERATOR}" "${copy}/library" "${copy}/out" RESULT_VARIABLE result ERROR_VARIABLE report)
  if(result EQUAL 0)
    message(FATAL_ERROR "case ${index} (${file}): the generator accepted the change")
  endif()
  string(FIND "${report}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "case ${index} (${file}): the report does not say \"${expected}\":\n${report}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
