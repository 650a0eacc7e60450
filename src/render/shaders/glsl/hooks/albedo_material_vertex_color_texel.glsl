vec3 GetAlbedo_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.rgb * v_Color.rgb * texture(u_Texture, uv).rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.a * v_Color.a * texture(u_Texture, uv).a;
}
