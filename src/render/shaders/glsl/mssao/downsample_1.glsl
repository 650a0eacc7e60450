// Depth preparation, first step: each 8 x 8 group linearises a 16 x 16 tile
// of the depth buffer into LinearZ and a shared cache, then keeps every
// second texel at half resolution (DS2x and its 4 x 4 deinterleaved atlas)
// and every fourth at quarter resolution (DS4x and its atlas). Atlas slice
// of a texel s: (s.x mod 4) + 4 (s.y mod 4), at s / 4.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std140) uniform CSUniforms
{
    vec4 u_ZBufferParams; // near, far
    int u_ReversedZ;
};

uniform sampler2D u_Depth;
// The formats are those of the targets the pass binds.
layout(binding = 0, r32f) uniform image2D LinearZ;
layout(binding = 1, rg32f) uniform image2D DS2x;
layout(binding = 2, rg32f) uniform image2DArray DS2xAtlas;
layout(binding = 3, rg32f) uniform image2D DS4x;
layout(binding = 4, rg32f) uniform image2DArray DS4xAtlas;

shared float linearCache[256];

// Distance along the view axis, in doubles: a depth on the far plane gives
// 100000 in either convention. Texels past the depth buffer's edge repeat
// the edge (their stores fall outside LinearZ).
float Linearize(ivec2 st)
{
    ivec2 last = textureSize(u_Depth, 0) - 1;
    double d = double(texelFetch(u_Depth, min(st, last), 0).r);
    if (u_ReversedZ == 1)
        d = 1.0lf - d;
    float distance = 100000.0;
    if (d <= 0.9999999lf) {
        double n = double(u_ZBufferParams.x), f = double(u_ZBufferParams.y);
        distance = float(n * f / (f + d * (n - f)));
    }
    imageStore(LinearZ, st, vec4(distance));
    return distance;
}

void main()
{
    uvec2 local = gl_LocalInvocationID.xy;
    ivec2 start = ivec2(gl_WorkGroupID.xy * 16u + local);
    uint dest = local.y * 16u + local.x;
    linearCache[dest] = Linearize(start);
    linearCache[dest + 8u] = Linearize(start + ivec2(8, 0));
    linearCache[dest + 128u] = Linearize(start + ivec2(0, 8));
    linearCache[dest + 136u] = Linearize(start + ivec2(8, 8));
    memoryBarrierShared();
    barrier();

    float w = linearCache[local.y * 32u + local.x * 2u];
    ivec2 s = ivec2(gl_GlobalInvocationID.xy);
    imageStore(DS2x, s, vec4(w));
    imageStore(DS2xAtlas, AtlasTexel(s), vec4(w));
    // Both local coordinates even: local index bits 0 and 3 clear.
    if ((gl_LocalInvocationIndex & 9u) == 0u) {
        ivec2 h = s >> 1;
        imageStore(DS4x, h, vec4(w));
        imageStore(DS4xAtlas, AtlasTexel(h), vec4(w));
    }
}
