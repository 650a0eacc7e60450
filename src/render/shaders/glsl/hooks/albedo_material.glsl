vec3 GetAlbedo_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.a;
}
