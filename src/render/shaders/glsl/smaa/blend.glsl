// Neighbourhood blending without reprojection.
uniform sampler2D u_ColorTex;
uniform sampler2D u_BlendTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 2) in vec4 Offset;
layout(location = 0) out vec4 FragColor;

void main()
{
    FragColor = SMAANeighborhoodBlendingPS(TexCoord, Offset, u_ColorTex, u_BlendTex);
}
