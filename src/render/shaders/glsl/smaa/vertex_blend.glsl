// Neighbourhood blending: the +x and +y neighbours, whose weights of their
// shared edge this pixel reads.
layout(location = 0) out vec2 TexCoord;
layout(location = 2) out vec4 Offset;

void main()
{
    vec2 corner = FullScreenCorner();
    TexCoord = (corner + 1.0) * 0.5;
    SMAANeighborhoodBlendingVS(TexCoord, Offset);
    gl_Position = vec4(corner, 0.0, 1.0);
}
