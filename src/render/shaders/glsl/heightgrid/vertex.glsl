// A grid mesh from gl_VertexID alone: two triangles per cell, each vertex
// with its triangle's two other grid points (for the face normal); the
// grid in x and z, the height map's value doubled on y.
uniform sampler2D u_HeightMap;

layout(location = 0) out vec4 Color;
layout(location = 1) out vec2 TexCoord;
layout(location = 2) out vec3 Normal;

vec4 GridPoint(ivec2 p, out float height, out vec2 uv)
{
    uv = vec2(p) / vec2(u_GridSize);
    height = texture(u_HeightMap, uv).x;
    return vec4(uv.x * u_GridWSize.x, 2.0 * height, uv.y * u_GridWSize.y, 1.0);
}

void main()
{
    int triangle = gl_VertexID / 3;
    int corner = gl_VertexID % 3;
    int cell = triangle / 2;
    int columns = int(u_GridSize.x) - 1;
    int U = cell / columns;
    int L = cell % columns;
    // The triangle's points in order; corner k starts at point k.
    ivec2 t[3];
    if (triangle % 2 == 0) {
        t[0] = ivec2(L, U);
        t[1] = ivec2(L, U + 1);
        t[2] = ivec2(L + 1, U);
    } else {
        t[0] = ivec2(L + 1, U);
        t[1] = ivec2(L, U + 1);
        t[2] = ivec2(L + 1, U + 1);
    }
    float h0, h1, h2;
    vec2 uv0, uv1, uv2;
    vec4 w0 = GridPoint(t[corner], h0, uv0);
    vec4 w1 = GridPoint(t[(corner + 1) % 3], h1, uv1);
    vec4 w2 = GridPoint(t[(corner + 2) % 3], h2, uv2);
    TexCoord = uv0;
    gl_Position = u_ProjectionMatrix * u_ModelViewMatrix * w0;
    Normal = normalize(mat3(u_NormalMatrix) * cross(w1.xyz - w0.xyz, w2.xyz - w0.xyz));
    Color = h0 < 0.000152587897901 ? vec4(0.2, 0.2, 0.8, 1.0) : vec4(1.0);
}
