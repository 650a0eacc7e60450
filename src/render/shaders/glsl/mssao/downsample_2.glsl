// Depth preparation, second step: every second texel of DS4x into DS8x and
// its deinterleaved atlas, every fourth into DS16x and its atlas (slice
// (s.x mod 4) + 4 (s.y mod 4), at s / 4).
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

uniform sampler2D DS4x;
// The formats are those of the targets the pass binds.
layout(binding = 0, rg32f) uniform image2D DS8x;
layout(binding = 1, rg32f) uniform image2DArray DS8xAtlas;
layout(binding = 2, rg32f) uniform image2D DS16x;
layout(binding = 3, rg32f) uniform image2DArray DS16xAtlas;

void main()
{
    ivec2 s = ivec2(gl_GlobalInvocationID.xy);
    // The dispatch is that of the first step: invocations past DS8x read
    // the edge and store nothing.
    ivec2 last = textureSize(DS4x, 0) - 1;
    float m = texelFetch(DS4x, min(s << 1, last), 0).r;
    imageStore(DS8x, s, vec4(m));
    imageStore(DS8xAtlas, AtlasTexel(s), vec4(m));
    if ((gl_LocalInvocationIndex & 9u) == 0u) {
        ivec2 h = s >> 1;
        imageStore(DS16x, h, vec4(m));
        imageStore(DS16xAtlas, AtlasTexel(h), vec4(m));
    }
}
