// The atmosphere's parameters (u_ComputeAtmo is part of the block and read
// by nothing).
layout(std140) uniform FSUniforms
{
    int u_ComputeAtmo;
    float u_SunIntensity;
    float u_PlanetRadius;
    float u_AtmoSphereRadius;
    vec3 u_RayleighScatteringCoeffs;
    float u_MieScatteringCoefficient;
    float u_RayleighScaleHeight;
    float u_MieScaleHeight;
    float u_MiePreferredScaterringDirection;
    vec3 u_GroundColor;
};
