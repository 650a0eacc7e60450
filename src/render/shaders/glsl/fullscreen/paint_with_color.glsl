layout(std140) uniform FSUniforms
{
    vec4 u_GlobalColor;
};

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

void main()
{
    FragColor = u_GlobalColor;
}
