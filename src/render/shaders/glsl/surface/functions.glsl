// Shared functions of the surface programs: tone mapping, gamma, the bloom
// prefilter, tangent frames, the microfacet terms of the BRDF and the terms of
// the principled BRDF.

vec3 ComputeNormalFromViewPos(vec3 viewPos)
{
    return normalize(cross(dFdx(viewPos), dFdy(viewPos)));
}

float LinearizeDepth(float depth, float zNear, float zFar)
{
    return 2.0 * zNear * zFar / (zFar + zNear - (2.0 * depth - 1.0) * (zFar - zNear));
}

// Hable's filmic curve, divided by its value at the white point 11.2.
vec3 Uncharted2ToneMapping(vec3 color)
{
    const float A = 0.15;
    const float B = 0.50;
    const float C = 0.10;
    const float D = 0.20;
    const float E = 0.02;
    const float F = 0.30;
    const float W = 11.2;
    vec3 curve = (color * (A * color + C * B) + D * E) / (color * (A * color + B) + D * F) - E / F;
    float white = (W * (A * W + C * B) + D * E) / (W * (A * W + B) + D * F) - E / F;
    return curve / white;
}

mat3 CotangentFrame(vec3 N, vec3 p, vec2 uv)
{
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, N);
    vec3 dp1perp = cross(N, dp1);
    vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
    float invmax = inversesqrt(max(dot(T, T), dot(B, B)));
    return mat3(T * invmax, B * invmax, N);
}

vec3 PerturbNormal(vec3 N, vec3 V, vec2 texcoord)
{
    if (u_UseNormalMapping == 0)
        return N;
    vec3 m = texture(u_NormalMap, texcoord).xyz * (255.0 / 127.0) - 128.0 / 127.0;
    mat3 TBN = CotangentFrame(N, -V, texcoord);
    return normalize(TBN * m);
}

vec3 LinearToSRGB(vec3 color)
{
    return u_UseGammaCorrection == 0 ? color : pow(color, vec3(1.0 / 2.2));
}

vec4 LinearToSRGB(vec4 color)
{
    return vec4(LinearToSRGB(color.rgb), color.a);
}

vec3 SRGBToLinear(vec3 color)
{
    return u_UseGammaCorrection == 0 ? color : pow(color, vec3(2.2));
}

vec4 SRGBToLinear(vec4 color)
{
    return vec4(SRGBToLinear(color.rgb), color.a);
}

vec3 ApplyToneMapping(vec3 color)
{
    return u_UseToneMapping == 0 ? color : Uncharted2ToneMapping(color);
}

vec3 BloomPrefilter(vec3 color)
{
    color = clamp(color, 0.0, 16.0);
    float brightness = max(color.r, max(color.g, color.b));
    float knee = u_BloomThreshold * u_BloomSoftThreshold;
    float soft = clamp(brightness - u_BloomThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 0.00001);
    return color * (max(soft, brightness - u_BloomThreshold) / max(brightness, 0.00001));
}

struct MATERIAL
{
    vec3 baseColor;
    float metallic;
    float subsurface;
    float specular;
    float roughness;
    float specularTint;
    float anisotropic;
    float sheen;
    float sheenTint;
    float clearcoat;
    float clearcoatGloss;
};

const float PI = 3.14159265358979323846;

float sqr(float x)
{
    return x * x;
}

float DistributionGGX(vec3 N, vec3 H, float roughness)
{
    float a = roughness * roughness;
    float a2 = a * a;
    float NdotH = max(dot(N, H), 0.0);
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

float GeometrySchlickGGX(float NdotV, float roughness)
{
    float r = roughness + 1.0;
    float k = r * r / 8.0;
    return NdotV / (NdotV * (1.0 - k) + k);
}

float GeometrySmith(vec3 N, vec3 V, vec3 L, float roughness)
{
    return GeometrySchlickGGX(max(dot(N, V), 0.0), roughness) * GeometrySchlickGGX(max(dot(N, L), 0.0), roughness);
}

vec3 fresnelSchlick(float cosTheta, vec3 F0)
{
    return F0 + (1.0 - F0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}

vec3 fresnelSchlickRoughness(float cosTheta, vec3 F0, float roughness)
{
    return F0 + (max(vec3(1.0 - roughness), F0) - F0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}

float SchlickFresnel(float u)
{
    float m = clamp(1.0 - u, 0.0, 1.0);
    float m2 = m * m;
    return m2 * m2 * m;
}

float GTR1(float NdotH, float a)
{
    if (a >= 1.0)
        return 1.0 / PI;
    float a2 = a * a;
    float t = 1.0 + (a2 - 1.0) * NdotH * NdotH;
    return (a2 - 1.0) / (PI * log(a2) * t);
}

float GTR2(float NdotH, float a)
{
    float a2 = a * a;
    float t = 1.0 + (a2 - 1.0) * NdotH * NdotH;
    return a2 / (PI * t * t);
}

float GTR2_aniso(float NdotH, float HdotX, float HdotY, float ax, float ay)
{
    return 1.0 / (PI * ax * ay * sqr(sqr(HdotX / ax) + sqr(HdotY / ay) + NdotH * NdotH));
}

float smithG_GGX(float NdotV, float alphaG)
{
    float a = alphaG * alphaG;
    float b = NdotV * NdotV;
    return 1.0 / (NdotV + sqrt(a + b - a * b));
}

float smithG_GGX_aniso(float NdotV, float VdotX, float VdotY, float ax, float ay)
{
    return 1.0 / (NdotV + sqrt(sqr(VdotX * ax) + sqr(VdotY * ay) + sqr(NdotV)));
}

vec3 mon2lin(vec3 x)
{
    return vec3(pow(x.r, 2.2), pow(x.g, 2.2), pow(x.b, 2.2));
}
