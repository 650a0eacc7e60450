vec4 GetPixelColorNoShade()
{
    gx_Highlight = u_EmissiveColor * u_EmissivePower;
    vec4 texel = texture(u_Texture, GetTexCoords_Default());
    return vec4(v_Color.rgb * texel.rgb, texel.a * v_Color.a);
}
