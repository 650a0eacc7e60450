// Blending weights: the pixel position in pixels, and the same neighbours as
// the edge detection (the fragment stage walks the edges from them).
layout(location = 0) out vec2 TexCoord;
layout(location = 1) out vec2 Pixcoord;
layout(location = 3) out vec4 Offsets[3];

void main()
{
    vec2 corner = FullScreenCorner();
    TexCoord = (corner + 1.0) * 0.5;
    Pixcoord = TexCoord * u_Viewport.zw;
    vec4 texel = vec4(1.0 / u_Viewport.zw, 1.0 / u_Viewport.zw);
    Offsets[0] = TexCoord.xyxy + vec4(-1.0, 0.0, 0.0, -1.0) * texel;
    Offsets[1] = TexCoord.xyxy + vec4(1.0, 0.0, 0.0, 1.0) * texel;
    Offsets[2] = TexCoord.xyxy + vec4(-2.0, 0.0, 0.0, -2.0) * texel;
    gl_Position = vec4(corner, 0.0, 1.0);
}
