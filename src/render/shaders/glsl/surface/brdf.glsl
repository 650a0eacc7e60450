// The lit colour of a surface point: Cook-Torrance (GGX distribution, Smith
// geometry with the Schlick-GGX term, Schlick Fresnel) for the direct lights,
// split-sum image-based light for the ambient term, screen-space ambient
// occlusion, exposure, the bloom highlight, tone mapping and gamma.

struct BRDFParams
{
    vec3 albedo;
    vec3 V;
    vec3 N;
    float metallic;
    float roughness;
    vec4 ssaoViewport;
    int useSSAO;
    vec3 emissive;
    int useBloom;
    LIGHT lights[4];
    int lightCount;
    float shadow;
};

struct BRDFOut
{
    vec3 color;
    vec3 highlight;
};

BRDFOut BRDF(BRDFParams p)
{
    vec3 albedo = SRGBToLinear(p.albedo);
    vec3 N = normalize(p.N);
    vec3 V = p.V;
    vec3 R = reflect(-V, N);
    vec3 F0 = mix(vec3(0.04), albedo, p.metallic);
    float NdotV = max(dot(N, V), 0.0);

    vec3 Lo = vec3(0.0);
    for (int i = 0; i < p.lightCount; ++i) {
        vec3 L = normalize(p.lights[i].SpotDirection);
        vec3 H = normalize(V + L);
        vec3 radiance = p.lights[i].Diffuse.xyz;
        float NdotL = max(dot(N, L), 0.0);
        float D = DistributionGGX(N, H, p.roughness);
        float G = GeometrySmith(N, V, L, p.roughness);
        vec3 F = fresnelSchlick(max(dot(H, V), 0.0), F0);
        vec3 specular = D * G * F / (4.0 * NdotV * NdotL + 0.001);
        vec3 kD = (vec3(1.0) - F) * (1.0 - p.metallic);
        Lo += (kD * albedo / PI + specular) * radiance * NdotL;
    }

    vec3 Fa = fresnelSchlickRoughness(NdotV, F0, p.roughness);
    vec3 kDa = (vec3(1.0) - Fa) * (1.0 - p.metallic);
    vec3 diffuse = texture(u_Irradiance, N).rgb * albedo;
    vec3 prefiltered = textureLod(u_EnvMapPrefiltered, R, p.roughness * 8.0).rgb;
    vec2 scaleBias = texture(u_BRDFLut, vec2(NdotV, p.roughness)).rg;
    vec3 specularA = prefiltered * (Fa * scaleBias.x + scaleBias.y);

    float ao = 1.0;
    if (p.useSSAO != 0)
        ao = texture(u_SSAO, (gl_FragCoord.xy - p.ssaoViewport.xy) / p.ssaoViewport.zw).r;

    BRDFOut result;
    vec3 color = (kDa * diffuse + specularA) * ao + Lo * p.shadow * (0.5 + 0.5 * ao);
    color *= u_Exposure;
    result.highlight = p.useBloom != 0 ? BloomPrefilter(color + p.emissive * u_EmissivePower * u_Exposure) : vec3(0.0);
    result.color = LinearToSRGB(ApplyToneMapping(color));
    return result;
}
