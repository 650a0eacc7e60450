layout(std140) uniform FSUniforms
{
    vec4 u_TexCoordOverrideMinMax;
    int u_ReverseColor;
    int u_NoLowAlphaDiscard;
    uvec2 u_FlipIt;
};

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 FragColor;
