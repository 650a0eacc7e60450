// Blending weights: the pixel position in pixels and the search offsets.
layout(location = 0) out vec2 TexCoord;
layout(location = 1) out vec2 Pixcoord;
layout(location = 3) out vec4 Offsets[3];

void main()
{
    vec2 corner = FullScreenCorner();
    TexCoord = (corner + 1.0) * 0.5;
    SMAABlendingWeightCalculationVS(TexCoord, Pixcoord, Offsets);
    gl_Position = vec4(corner, 0.0, 1.0);
}
