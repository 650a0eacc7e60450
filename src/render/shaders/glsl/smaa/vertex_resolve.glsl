layout(location = 0) out vec2 TexCoord;

void main()
{
    vec2 corner = FullScreenCorner();
    TexCoord = (corner + 1.0) * 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
