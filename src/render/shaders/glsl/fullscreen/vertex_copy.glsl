layout(location = 0) out vec2 texCoord;

// At depth 0.5, unlike the fill.
void main()
{
    vec2 corner = FullScreenCorner();
    texCoord = (corner + 1.0) * 0.5;
    gl_Position = vec4(corner, 0.5, 1.0);
}
