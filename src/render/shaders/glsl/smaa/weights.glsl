// Blending weights, with the sub-sample indices of the temporal scheme's
// frame (a single frame, u_FrameIndice -1, has none).
uniform sampler2D u_EdgesTex;
uniform sampler2D u_AreaTex;
uniform sampler2D u_SearchTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 1) in vec2 Pixcoord;
layout(location = 3) in vec4 Offsets[3];
layout(location = 0) out vec4 FragColor;

vec4 SubsampleIndices()
{
    if (u_FrameIndice < 0)
        return vec4(0.0);
    return u_FrameIndice == 0 ? vec4(1.0, 1.0, 1.0, 0.0) : vec4(2.0, 2.0, 2.0, 0.0);
}

void main()
{
    FragColor = SMAABlendingWeightCalculationPS(TexCoord, Pixcoord, Offsets, u_EdgesTex, u_AreaTex, u_SearchTex,
                                                SubsampleIndices());
}
