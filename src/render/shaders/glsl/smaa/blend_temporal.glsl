// Neighbourhood blending with reprojection: the motion is blended like the
// colour, and the alpha carries sqrt(5 |motion|) for the temporal resolve.
uniform sampler2D u_ColorTex;
uniform sampler2D u_BlendTex;
uniform sampler2D u_VelocityTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 2) in vec4 Offset;
layout(location = 0) out vec4 FragColor;

void main()
{
    FragColor = SMAANeighborhoodBlendingPS(TexCoord, Offset, u_ColorTex, u_BlendTex, u_VelocityTex);
}
