// Neighbourhood blending: the +x and +y neighbours, whose weights say how
// much of this pixel's neighbour across their -x/-y edge this pixel takes.
layout(location = 0) out vec2 TexCoord;
layout(location = 2) out vec4 Offset;

void main()
{
    vec2 corner = FullScreenCorner();
    TexCoord = (corner + 1.0) * 0.5;
    Offset = TexCoord.xyxy + vec4(1.0, 0.0, 0.0, 1.0) * vec4(1.0 / u_Viewport.zw, 1.0 / u_Viewport.zw);
    gl_Position = vec4(corner, 0.0, 1.0);
}
