#version 450
layout(location = 1) in vec2 a_Pos;
layout(location = 4) in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Color4;
uniform mat4 u_ViewMatrix;
out vec2 v_TexCoord;
out vec4 v_Color;
void main()
{
    v_TexCoord = a_TexCoord;
    v_Color = a_Color4;
    gl_Position = u_ViewMatrix * vec4(a_Pos, 0.0, 1.0);
}
