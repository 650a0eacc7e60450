vec4 GetPixelColorNoShade()
{
    gx_Highlight = u_EmissiveColor * u_EmissivePower;
    return v_Color;
}
