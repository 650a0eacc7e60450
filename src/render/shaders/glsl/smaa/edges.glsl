// Colour edge detection (largest channel difference). A pixel without an
// edge is discarded, so the stencil marks the others.
uniform sampler2D u_ColorTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 3) in vec4 Offsets[3];
layout(location = 0) out vec4 FragColor;

void main()
{
    FragColor = vec4(SMAAColorEdgeDetectionPS(TexCoord, Offsets, u_ColorTex), 0.0, 1.0);
}
