vec3 GetAlbedo_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.rgb * v_Color.rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return u_FrontMaterialDiffuse.a * v_Color.a;
}
