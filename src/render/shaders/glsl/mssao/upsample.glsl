// Blur and upsample of one level: each 8 x 8 group prefetches a 16 x 16 tile
// of low-resolution occlusion and inverse depth, blurs it horizontally and
// then vertically with a 5-tap filter that stops at depth discontinuities
// (two neighbouring depth steps that disagree), and upsamples it onto 2 x 2
// high-resolution texels per invocation with weights that fall with the
// depth difference. Low texel j stands at high texel 2 j.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std140) uniform CSUniforms
{
    vec4 InvLowResolution;
    vec4 InvHighResolution;
    float NoiseFilterStrength;
    float StepSize;
    float kBlurTolerance;
    float kUpsampleTolerance;
};

uniform sampler2D LoResDB;
uniform sampler2D HiResDB;
uniform sampler2D LoResAO1;
// The format is that of the occlusion targets.
layout(binding = 0, r8) uniform image2D AoResult;

shared float depthCache[256];
shared float aoCache1[256];
shared float aoCache2[256];

// Tile index k stands for low texel group origin - 3 + k.
void PrefetchData(int index, vec2 corner)
{
    vec4 ao1 = textureGather(LoResAO1, corner);
    aoCache1[index] = ao1.w;
    aoCache1[index + 1] = ao1.z;
    aoCache1[index + 16] = ao1.x;
    aoCache1[index + 17] = ao1.y;
    vec4 inverseDepth = 1.0 / textureGather(LoResDB, corner);
    depthCache[index] = inverseDepth.w;
    depthCache[index + 1] = inverseDepth.z;
    depthCache[index + 16] = inverseDepth.x;
    depthCache[index + 17] = inverseDepth.y;
}

// Five values around c; b and a (d and e) fall back towards c when the
// depth steps on their side break.
float SmartBlur(float a, float b, float c, float d, float e, bool left, bool middle, bool right)
{
    b = left || middle ? b : c;
    a = left ? a : b;
    d = right || middle ? d : c;
    e = right ? e : d;
    return ((a + e) / 2.0 + b + c + d) / 4.0;
}

// Two neighbouring depth steps continue one surface when their normalised
// product stays within the tolerance.
bool CompareDeltas(float d1, float d2, float l1, float l2)
{
    float temp = d1 * d2 + StepSize;
    return temp * temp > l1 * l2 * kBlurTolerance;
}

// Whether the two depth steps between three neighbours continue.
bool Continues(float d0, float d1, float d2)
{
    float step01 = d1 - d0, step12 = d2 - d1;
    return CompareDeltas(step01, step12, step01 * step01 + StepSize, step12 * step12 + StepSize);
}

// Three results from seven values of a row, centred two to the right.
void BlurHorizontally(int leftMost)
{
    float a[7], d[7];
    for (int i = 0; i < 7; ++i) {
        a[i] = aoCache1[leftMost + i];
        d[i] = depthCache[leftMost + i];
    }
    bool c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = Continues(d[i], d[i + 1], d[i + 2]);
    aoCache2[leftMost] = SmartBlur(a[0], a[1], a[2], a[3], a[4], c[0], c[1], c[2]);
    aoCache2[leftMost + 1] = SmartBlur(a[1], a[2], a[3], a[4], a[5], c[1], c[2], c[3]);
    aoCache2[leftMost + 2] = SmartBlur(a[2], a[3], a[4], a[5], a[6], c[2], c[3], c[4]);
}

// Two results from six values of a column, centred two down, with the
// depths of the column the horizontal pass centred on.
void BlurVertically(int topMost)
{
    float a[6], d[6];
    for (int i = 0; i < 6; ++i) {
        a[i] = aoCache2[topMost + 16 * i];
        d[i] = depthCache[topMost + 2 + 16 * i];
    }
    bool c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = Continues(d[i], d[i + 1], d[i + 2]);
    aoCache1[topMost] = SmartBlur(a[0], a[1], a[2], a[3], a[4], c[0], c[1], c[2]);
    aoCache1[topMost + 16] = SmartBlur(a[1], a[2], a[3], a[4], a[5], c[1], c[2], c[3]);
}

// Weights 9, 3, 1, 3 for the enclosing, the two side and the diagonal low
// texels, each over the depth difference; the noise filter blends towards 1
// when no low depth matches.
float BilateralUpsample(float hiDepth, float hiAO, vec4 lowDepths, vec4 lowAO)
{
    vec4 weights = vec4(9.0, 3.0, 1.0, 3.0) / (abs(hiDepth - lowDepths) + kUpsampleTolerance);
    float totalWeight = dot(weights, vec4(1.0)) + NoiseFilterStrength;
    float weightedSum = dot(lowAO, weights) + NoiseFilterStrength;
    return hiAO * weightedSum / totalWeight;
}

void main()
{
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    ivec2 local = ivec2(gl_LocalInvocationID.xy);
    int index = int(gl_LocalInvocationIndex);
    PrefetchData(local.x * 2 + local.y * 32, vec2(id + local - 2) * InvLowResolution.xy);
    memoryBarrierShared();
    barrier();

    // 13 x 13 -> 9 x 13
    if (index < 39)
        BlurHorizontally((index / 3) * 16 + (index % 3) * 3);
    memoryBarrierShared();
    barrier();

    // 9 x 13 -> 9 x 9
    if (index < 45)
        BlurVertically((index / 9) * 32 + index % 9);
    memoryBarrierShared();
    barrier();

    int i0 = local.x + local.y * 16;
    vec4 lowAO = vec4(aoCache1[i0 + 16], aoCache1[i0 + 17], aoCache1[i0 + 1], aoCache1[i0]);
    vec2 lowCorner = vec2(id) * InvLowResolution.xy;
    vec2 highCorner = vec2(id * 2) * InvHighResolution.xy;
    vec4 highAO = HighOcclusion(highCorner);
    vec4 lowDepths = textureGather(LoResDB, lowCorner);
    vec4 highDepths = textureGather(HiResDB, highCorner);

    ivec2 out0 = id * 2;
    imageStore(AoResult, out0 + ivec2(-1, 0), vec4(BilateralUpsample(highDepths.x, highAO.x, lowDepths.xyzw, lowAO.xyzw)));
    imageStore(AoResult, out0 + ivec2(0, 0), vec4(BilateralUpsample(highDepths.y, highAO.y, lowDepths.yzwx, lowAO.yzwx)));
    imageStore(AoResult, out0 + ivec2(0, -1), vec4(BilateralUpsample(highDepths.z, highAO.z, lowDepths.zwxy, lowAO.zwxy)));
    imageStore(AoResult, out0 + ivec2(-1, -1), vec4(BilateralUpsample(highDepths.w, highAO.w, lowDepths.wxyz, lowAO.wxyz)));
}
