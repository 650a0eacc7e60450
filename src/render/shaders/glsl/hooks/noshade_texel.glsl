vec4 GetPixelColorNoShade()
{
    gx_Highlight = u_EmissiveColor * u_EmissivePower;
    return texture(u_Texture, GetTexCoords_Default());
}
