// The full-screen triangle from gl_VertexID 0, 1, 2: (-1, -1), (3, -1), (-1, 3).
vec2 FullScreenCorner()
{
    return vec2(-1.0 + float((gl_VertexID & 1) << 2), -1.0 + float((gl_VertexID & 2) << 1));
}
