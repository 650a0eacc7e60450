// The lit textured programs of the buffer form: the albedo follows the atlas
// switch, the opacity always reads the atlas layer u_Material.z.
vec3 GetAlbedo_Default(vec2 uv)
{
    if (u_UseTextureAtlas == 1)
        return u_FrontMaterialDiffuse.rgb * texture(u_TextureAtlas, vec3(uv, u_Material.z)).rgb;
    return u_FrontMaterialDiffuse.rgb * texture(u_Texture, uv).rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.w * texture(u_TextureAtlas, vec3(uv, u_Material.z)).a;
}
