// Light 0 scattered towards the eye along each view ray: one invocation per
// 2 x 2 block of the depth and of the output. Eight steps from the near
// plane to the surface test the shadow map; the lit fraction, weighted by
// the Henyey-Greenstein phase of the angle between the ray and the light's
// direction, gives the colour (gamma 2.2, alpha 1).
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

uniform sampler2D u_Depth;
layout(binding = 0, rgba8) uniform image2D imgOut;

layout(std140) uniform CSUniforms
{
    float u_Scattering;
    int u_DebugCheck;
};

const float PI = 3.14159265358979;
const int STEPS = 8;

vec3 Unproject(vec2 window, float depth)
{
    vec4 world = u_InvViewMatrix * u_InvProjectionMatrix * WindowToClip(vec4(window, depth, 1.0));
    return world.xyz / world.w;
}

// 1 lit, 0 shadowed; a point beyond the map's depth range is lit, as the
// lit programs take it.
float ShadowTest(vec3 P)
{
    vec4 p = WarpShadowPosition(u_DepthShadowTextureMatrix * vec4(P, 1.0), 0.00001);
    float z = p.z * 0.5 + 0.5;
    if (z >= 1.0)
        return 1.0;
    float stored = textureLod(u_shadowMap, p.xy * 0.5 + 0.5, 0.0).r;
    return stored + 0.000001 < z ? 0.0 : 1.0;
}

float Phase(float g, float cosTheta)
{
    float g2 = g * g;
    return (1.0 - g2) / (4.0 * PI * pow(1.0 + g2 - 2.0 * g * cosTheta, 1.5));
}

// The dither fraction of a step by the parity of the invocation.
float Dither(ivec2 id)
{
    bool oddX = (id.x & 1) != 0, oddY = (id.y & 1) != 0;
    if (!oddX)
        return oddY ? 0.125 : 0.0;
    return oddY ? 0.0625 : 0.1875;
}

vec4 Scatter(vec2 window, float depth, ivec2 id)
{
    vec3 origin = Unproject(window, u_ReversedZ == 1 ? 1.0 : 0.0);
    vec3 end = Unproject(window, depth);
    vec3 ray = end - origin;
    float len = length(ray);
    vec3 r = len > 0.0 ? ray / len : vec3(0.0, 0.0, -1.0);
    float stepLength = len / float(STEPS);
    vec3 stepVector = r * stepLength;
    vec3 P = origin + stepVector * Dither(id);
    float sum = 0.0;
    float previous = 0.0;
    for (int i = 0; i < STEPS; ++i) {
        float lit = ShadowTest(P);
        if (i > 0 && lit != previous) {
            float fraction = 0.0;
            for (int j = 0; j < 8; ++j)
                fraction += ShadowTest(P - stepVector * (float(j) / 8.0));
            sum += fraction / 8.0;
        } else {
            sum += lit;
        }
        previous = lit;
        P += stepVector;
    }
    float phase = Phase(u_Scattering, dot(r, u_Light0.SpotDirection));
    vec3 colour = max(sum * phase * u_Light0.Diffuse.rgb / float(STEPS), vec3(0.0));
    return vec4(pow(colour, vec3(1.0 / 2.2)), 1.0);
}

void main()
{
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(imgOut);
    ivec2 base = 2 * id;
    if (base.x >= size.x || base.y >= size.y)
        return;
    const ivec2 offsets[4] = ivec2[4](ivec2(0, 0), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));
    ivec2 depthSize = textureSize(u_Depth, 0);
    float raw[4];
    float depth[4];
    for (int i = 0; i < 4; ++i) {
        raw[i] = texelFetch(u_Depth, min(base + offsets[i], depthSize - 1), 0).r;
        depth[i] = u_ReversedZ == 1 ? 1.0 - raw[i] : raw[i];
    }
    int farthest = 0, nearest = 0;
    float far = 0.0, near = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (depth[i] > far) {
            far = depth[i];
            farthest = i;
        }
        if (depth[i] < near) {
            near = depth[i];
            nearest = i;
        }
    }
    vec2 window = vec2(base);
    vec3 pFar = Unproject(window, raw[farthest]);
    vec3 pNear = Unproject(window, raw[nearest]);
    if (distance(pFar, pNear) < 5.0) {
        float total = 0.0;
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (i == farthest || i == nearest)
                continue;
            if (depth[i] == 1.0 && count > 0)
                continue;
            total += depth[i];
            ++count;
        }
        float reference = count > 0 ? total / float(count) : depth[farthest];
        vec4 value = Scatter(window, u_ReversedZ == 1 ? 1.0 - reference : reference, id);
        for (int i = 0; i < 4; ++i)
            if (all(lessThan(base + offsets[i], size)))
                imageStore(imgOut, base + offsets[i], value);
    } else {
        for (int i = 0; i < 4; ++i)
            if (all(lessThan(base + offsets[i], size)))
                imageStore(imgOut, base + offsets[i], Scatter(window + vec2(offsets[i]), raw[i], id));
    }
}
