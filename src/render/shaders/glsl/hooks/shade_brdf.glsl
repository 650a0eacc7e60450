// The fragment's shading inputs through the BRDF, with as many lights as
// GetLights gives; the opacity goes to alpha.
BRDFOut ShadeBRDF(out float alpha)
{
    BRDFParams p;
    p.shadow = GetShadow_Default();
    p.lightCount = GetLights(p.lights);
    vec3 wsViewDir = normalize(GetCameraPos() - GetWorldPos());
    vec2 uv = GetTexCoords_Default();
    vec4 metallicRoughness = texture(u_MetallicRoughness, uv);
    p.albedo = GetAlbedo_Default(uv);
    p.V = wsViewDir;
    p.N = GetNormal_Default(wsViewDir, uv);
    p.metallic = (u_Material.y + u_Material.w) * metallicRoughness.r;
    p.roughness = GetRoughness_Default() * metallicRoughness.g;
    p.ssaoViewport = u_SSAOViewport;
    p.useSSAO = u_UseSSAO;
    p.emissive = GetEmissiveColor_Default();
    p.useBloom = u_UseBloom;
    alpha = GetAlpha_Default(uv);
    return BRDF(p);
}
