vec3 GetAlbedo_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.rgb * texture(u_Texture, uv).rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.a * texture(u_Texture, uv).a;
}
