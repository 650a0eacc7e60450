// Occlusion of one interleaved depth level: each 8 x 8 group gathers a
// 16 x 16 tile of one atlas slice around its texels and tests seven groups
// of depth-sample pairs around each centre against a thickness that scales
// with the centre's distance. A pair occludes by how far its samples stand
// in front of the centre's tangent plane; a sample far in front is rejected
// (gRejectFadeoff) and counts as open. 1 = unoccluded; the result goes to
// the level's pixel of the slice (global id * 4 + (slice mod 4, slice / 4)).
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std140) uniform CSUniforms
{
    vec4 gInvThicknessTable[3];
    vec4 gSampleWeightTable[3];
    vec4 gInvSliceDimension;
    float gRejectFadeoff;
    float gIntensity;
};

uniform sampler2DArray DepthTex;
// The format is that of the occlusion targets.
layout(binding = 0, r8) uniform image2D Occlusion;

const int TILE_DIM = 16;
shared float depthSamples[TILE_DIM * TILE_DIM];

float TestSamplePair(float frontDepth, float invRange, int centre, int offset)
{
    float disocclusion1 = depthSamples[centre + offset] * invRange - frontDepth;
    float disocclusion2 = depthSamples[centre - offset] * invRange - frontDepth;
    float pseudo1 = clamp(gRejectFadeoff * disocclusion1, 0.0, 1.0);
    float pseudo2 = clamp(gRejectFadeoff * disocclusion2, 0.0, 1.0);
    return clamp(disocclusion1, pseudo2, 1.0) + clamp(disocclusion2, pseudo1, 1.0) - pseudo1 * pseudo2;
}

// The pairs at distance (x, y) in the tile: axial and diagonal ones in two
// orientations, L-shaped ones in four.
float TestSamples(int centre, int x, int y, float invDepth, float invThickness)
{
    float invRange = invThickness * invDepth;
    float frontDepth = invThickness - 0.5;
    if (y == 0)
        return 0.5 * (TestSamplePair(frontDepth, invRange, centre, x) +
                      TestSamplePair(frontDepth, invRange, centre, x * TILE_DIM));
    if (x == y)
        return 0.5 * (TestSamplePair(frontDepth, invRange, centre, x * TILE_DIM - x) +
                      TestSamplePair(frontDepth, invRange, centre, x * TILE_DIM + x));
    return 0.25 * (TestSamplePair(frontDepth, invRange, centre, y * TILE_DIM + x) +
                   TestSamplePair(frontDepth, invRange, centre, y * TILE_DIM - x) +
                   TestSamplePair(frontDepth, invRange, centre, x * TILE_DIM + y) +
                   TestSamplePair(frontDepth, invRange, centre, x * TILE_DIM - y));
}

void main()
{
    ivec3 id = ivec3(gl_GlobalInvocationID);
    ivec2 local = ivec2(gl_LocalInvocationID.xy);
    // The corner shared by texels id + local - 4 and id + local - 3: the
    // gather returns those four (clamped to the slice's edge).
    vec2 corner = vec2(id.xy + local - 3) * gInvSliceDimension.xy;
    vec4 depths = textureGather(DepthTex, vec3(corner, float(id.z)));
    int dest = local.x * 2 + local.y * 2 * TILE_DIM;
    depthSamples[dest] = depths.w;
    depthSamples[dest + 1] = depths.z;
    depthSamples[dest + TILE_DIM] = depths.x;
    depthSamples[dest + TILE_DIM + 1] = depths.y;
    memoryBarrierShared();
    barrier();

    int centre = local.x + local.y * TILE_DIM + 4 * TILE_DIM + 4;
    float invDepth = 1.0 / depthSamples[centre];
    float ao = 0.0;
    ao += gSampleWeightTable[0].y * TestSamples(centre, 2, 0, invDepth, gInvThicknessTable[0].y);
    ao += gSampleWeightTable[0].w * TestSamples(centre, 4, 0, invDepth, gInvThicknessTable[0].w);
    ao += gSampleWeightTable[1].x * TestSamples(centre, 1, 1, invDepth, gInvThicknessTable[1].x);
    ao += gSampleWeightTable[2].x * TestSamples(centre, 2, 2, invDepth, gInvThicknessTable[2].x);
    ao += gSampleWeightTable[2].w * TestSamples(centre, 3, 3, invDepth, gInvThicknessTable[2].w);
    ao += gSampleWeightTable[1].z * TestSamples(centre, 1, 3, invDepth, gInvThicknessTable[1].z);
    ao += gSampleWeightTable[2].z * TestSamples(centre, 2, 4, invDepth, gInvThicknessTable[2].z);

    ivec2 outPixel = (id.xy << 2) | ivec2(id.z & 3, id.z >> 2);
    imageStore(Occlusion, outPixel, vec4(mix(1.0, ao, gIntensity)));
}
