// The minimum (of the non-zero depths) and the maximum of a depth texture:
// each 16 x 16 group reduces a 64 x 64 block in shared memory and merges the
// pair into the output once. Groups are visited in tiles 16 groups wide, so
// that neighbouring groups read neighbouring texels.
//
// An invocation first reduces its own 4 x 4 texels, 16 apart (neighbouring
// invocations read neighbouring texels), in registers: the result is the
// same as with one texel per invocation, for a sixteenth of the groups and
// of their barriers, which are what costs on a software rasteriser.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

const uint kTexelsAcross = 4u;

uniform sampler2D u_Depth;

// Bit patterns of non-negative floats, ordered as the values.
struct DEPTH_STATS
{
    uint MinDepth;
    uint MaxDepth;
};

layout(std430, binding = 0) buffer OUTPUT_STATS
{
    DEPTH_STATS Stats;
};

shared uint groupMin;
shared uint groupMax;
shared uvec2 groupOrigin;

// The first texel of this group taken in tiles maxTileWidth groups wide (the
// last tile as wide as what is left); the same for every invocation of the
// group, so one invocation works it out.
uvec2 ThreadGroupTilingX(uvec2 grid, uvec2 groupSize, uint maxTileWidth, uvec2 group)
{
    uint perTile = maxTileWidth * grid.y;
    uint fullTiles = grid.x / maxTileWidth;
    uint flattened = grid.x * group.y + group.x;
    uint tile = flattened / perTile;
    uint inTile = flattened % perTile;
    uint width = maxTileWidth;
    if (flattened >= fullTiles * maxTileWidth * grid.y)
        width = max(1u, grid.x % maxTileWidth);
    uint lx = inTile % width;
    uint ly = inTile / width;
    uint swizzled = tile * maxTileWidth + ly * grid.x + lx;
    uvec2 swizzledGroup = uvec2(swizzled % grid.x, swizzled / grid.x);
    return groupSize * swizzledGroup;
}

void main()
{
    if (gl_LocalInvocationIndex == 0u) {
        groupMin = floatBitsToUint(100.0);
        groupMax = floatBitsToUint(0.0);
        groupOrigin = ThreadGroupTilingX(gl_NumWorkGroups.xy, gl_WorkGroupSize.xy * kTexelsAcross, 16u,
                                         gl_WorkGroupID.xy);
    }
    memoryBarrierShared();
    barrier();
    ivec2 size = textureSize(u_Depth, 0);
    uint ownMin = 0xFFFFFFFFu;
    uint ownMax = 0u;
    for (uint j = 0u; j < kTexelsAcross; ++j) {
        for (uint i = 0u; i < kTexelsAcross; ++i) {
            ivec2 texel = ivec2(groupOrigin + gl_LocalInvocationID.xy + gl_WorkGroupSize.xy * uvec2(i, j));
            if (all(lessThan(texel, size))) {
                uint u = floatBitsToUint(texelFetch(u_Depth, texel, 0).r);
                if (u != 0u)
                    ownMin = min(ownMin, u);
                ownMax = max(ownMax, u);
            }
        }
    }
    // A value that cannot change the shared one skips its atomic (the shared
    // values only move towards the result, so a stale read costs an atomic
    // at worst).
    if (ownMin < groupMin)
        atomicMin(groupMin, ownMin);
    if (ownMax > groupMax)
        atomicMax(groupMax, ownMax);
    memoryBarrierShared();
    barrier();
    if (gl_LocalInvocationIndex == 0u) {
        atomicMin(Stats.MinDepth, groupMin);
        atomicMax(Stats.MaxDepth, groupMax);
    }
}
