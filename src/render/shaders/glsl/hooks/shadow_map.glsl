// The received shadow: the fragment's world position in the shadow map's
// space (in double precision), the trapezoid warp and the depth encoding of
// the casters less a bias of 0.0001 (hooks/shadow_position.glsl), then 16
// taps of a Poisson disk.

const int gShadowMode = 1;
const float ShadowBias = 0.0005;

const vec2 poissonDisk[16] = vec2[16](
    vec2(-0.94201624, -0.39906216), vec2(0.94558609, -0.76890725), vec2(-0.094184101, -0.92938870),
    vec2(0.34495938, 0.29387760), vec2(-0.91588581, 0.45771432), vec2(-0.81544232, -0.87912464),
    vec2(-0.38277543, 0.27676845), vec2(0.97484398, 0.75648379), vec2(0.44323325, -0.97511554),
    vec2(0.53742981, -0.47373420), vec2(-0.26496911, -0.41893023), vec2(0.79197514, 0.19090188),
    vec2(-0.24188840, 0.99706507), vec2(-0.81409955, 0.91437590), vec2(0.19984126, 0.78641367),
    vec2(0.14383161, -0.14100790));

// The fraction of the taps around uv that the shadow map does not hide.
float PCF_Filter(vec2 uv, float z, float radius)
{
    float lit = 0.0;
    for (int i = 0; i < 16; ++i) {
        float depth = textureLod(u_shadowMap, uv + poissonDisk[i] * radius, 0.0).r;
        lit += z - ShadowBias < depth ? 1.0 : 0.0;
    }
    return lit / 16.0;
}

// A depth of 1 or more lies beyond the shadow map, whose border is lit: the
// point is lit (factor 1), not put in full shadow.
float computeShadow(vec4 p)
{
    float z = p.z * 0.5 + 0.5;
    if (z >= 1.0)
        return 1.0;
    return PCF_Filter(p.xy * 0.5 + 0.5, z, 0.0005);
}

float GetShadow_Default()
{
    vec4 p = vec4(dmat4(u_DepthShadowTextureMatrix) * dvec4(unproject()));
    return computeShadow(WarpShadowPosition(p, 0.0001));
}
