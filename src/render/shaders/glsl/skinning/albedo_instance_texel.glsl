// The instance's colour in place of the material's, times the texel.
vec3 GetAlbedo_Default(vec2 uv)
{
    return InstanceInfo[inInstanceID].Color.rgb * texture(u_Texture, uv).rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return InstanceInfo[inInstanceID].Color.a * texture(u_Texture, uv).a;
}
