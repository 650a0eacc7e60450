// Point sprites whose size falls with the square root of the eye distance
// (constant 0, linear 0.1, quadratic 0 attenuation), at most 255 pixels.
layout(std140) uniform VSUniforms
{
    float u_PointSize;
};

in vec3 a_Pos;
in vec4 a_TexCoord;
in vec4 a_Color4;

layout(location = 0) smooth out vec4 v_Color;
layout(location = 1) out vec4 TexCoord;

void main()
{
    float d = length(u_ModelViewMatrix * vec4(a_Pos, 1.0) - vec4(0.0, 0.0, 0.0, 1.0));
    float attenuation = sqrt(1.0 / (0.0 + (0.1 + 0.0 * d) * d));
    gl_PointSize = clamp(u_PointSize * attenuation, 0.0, 255.0);
    v_Color = a_Color4;
    TexCoord = a_TexCoord;
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * u_ModelMatrix * vec4(a_Pos, 1.0);
}
