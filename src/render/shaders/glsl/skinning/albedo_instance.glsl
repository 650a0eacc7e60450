// The instance's colour in place of the material's.
vec3 GetAlbedo_Default(vec2 uv)
{
    return InstanceInfo[inInstanceID].Color.rgb;
}

float GetAlpha_Default(vec2 uv)
{
    return InstanceInfo[inInstanceID].Color.a;
}
