// The environment convolved with the GGX lobe of u_Roughness around the
// reflected direction (N = V = R). Each sample reads the mip level whose
// texels cover about its share of the lobe, so few samples do not alias.
layout(std140) uniform FSUniforms
{
    float u_Roughness;
    uint u_SampleCount;
};

void main()
{
    vec3 N = normalize(TexCoords);
    vec3 V = N;
    float a = u_Roughness * u_Roughness;
    float size = float(textureSize(u_CubeMap, 0).x);
    float texelAngle = 4.0 * kGgxPi / (6.0 * size * size);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (uint i = 0u; i < u_SampleCount; ++i) {
        vec3 H = ImportanceSampleGGX(Hammersley(i, u_SampleCount), N, u_Roughness);
        vec3 L = normalize(2.0 * dot(V, H) * H - V);
        float NdotL = max(dot(N, L), 0.0);
        if (NdotL > 0.0) {
            float NdotH = max(dot(N, H), 0.0);
            float HdotV = max(dot(H, V), 0.0);
            float d = NdotH * NdotH * (a * a - 1.0) + 1.0;
            float D = a * a / (kGgxPi * d * d);
            float pdf = D * NdotH / (4.0 * HdotV) + 0.0001;
            float sampleAngle = 1.0 / (float(u_SampleCount) * pdf + 0.0001);
            float level = u_Roughness == 0.0 ? 0.0 : 0.5 * log2(sampleAngle / texelAngle);
            sum += textureLod(u_CubeMap, L, level).rgb * NdotL;
            weight += NdotL;
        }
    }
    FragColor = vec4(sum / max(weight, 1e-6), 1.0);
}
