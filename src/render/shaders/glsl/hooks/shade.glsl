// The lit colour of the fragment with as many lights as GetLights gives; it
// writes the bloom highlight.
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
    BRDFOut result = BRDF(p);
    gx_Highlight = vec4(result.highlight, 1.0);
    return vec4(result.color, GetAlpha_Default(uv));
}
