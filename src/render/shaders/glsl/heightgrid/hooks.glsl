// The grid's colour and face normal (no normal map).
vec3 GetNormal_Default(vec3 wsViewDir, vec2 uv)
{
    return Normal;
}

vec3 GetAlbedo_Default(vec2 uv)
{
    return Color.rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.a;
}
