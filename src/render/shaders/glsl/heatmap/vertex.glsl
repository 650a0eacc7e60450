// A mesh lowered by 20 times the depth read at its texture coordinates.
layout(std140) uniform VSUniforms
{
    mat4 u_ProjectionMatrix;
    mat4 u_ViewMatrix;
    mat4 u_ModelMatrix;
};

uniform sampler2D u_shadowMap;

in vec3 a_Pos;
in vec2 a_TexCoord;
layout(location = 0) out vec2 TexCoord;

void main()
{
    TexCoord = a_TexCoord;
    float z = texture(u_shadowMap, a_TexCoord).r;
    vec4 position = vec4(a_Pos, 1.0);
    position.y -= 20.0 * z;
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * u_ModelMatrix * position;
}
