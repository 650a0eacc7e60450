vec3 GetEmissiveColor_Default()
{
    return u_EmissiveColor.rgb;
}

float GetRoughness_Default()
{
    return u_Material.x;
}
