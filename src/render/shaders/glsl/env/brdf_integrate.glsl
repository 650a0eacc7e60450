// The split-sum table of the GGX specular term: for N.V across and the
// roughness up, the scale (red) and bias (green) of the Fresnel F0.
layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec2 FragColor;

float BrdfSchlickG1(float NdotX, float k)
{
    return NdotX / (NdotX * (1.0 - k) + k);
}

void main()
{
    float NdotV = texCoord.x;
    float roughness = texCoord.y;
    vec3 V = vec3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
    vec3 N = vec3(0.0, 0.0, 1.0);
    float k = roughness * roughness / 2.0;
    const uint kSamples = 1024u;
    float A = 0.0, B = 0.0;
    for (uint i = 0u; i < kSamples; ++i) {
        vec3 H = ImportanceSampleGGX(Hammersley(i, kSamples), N, roughness);
        vec3 L = normalize(2.0 * dot(V, H) * H - V);
        float NdotL = max(L.z, 0.0);
        float NdotH = max(H.z, 0.0);
        float VdotH = max(dot(V, H), 0.0);
        if (NdotL > 0.0) {
            float G = BrdfSchlickG1(NdotV, k) * BrdfSchlickG1(NdotL, k);
            float visibility = G * VdotH / (NdotH * NdotV);
            float Fc = pow(1.0 - VdotH, 5.0);
            A += (1.0 - Fc) * visibility;
            B += Fc * visibility;
        }
    }
    FragColor = vec2(A, B) / float(kSamples);
}
