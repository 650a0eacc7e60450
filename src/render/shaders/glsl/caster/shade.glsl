// The casters' form of Shade, without the highlight; they never call it.
vec4 Shade()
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
    return vec4(BRDF(p).color, GetAlpha_Default(uv));
}
