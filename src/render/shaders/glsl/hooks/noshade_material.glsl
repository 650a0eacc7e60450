// The material colour: the larger of the ambient colour lit by the scene's
// ambient light and the diffuse colour, per component.
vec4 GetPixelColorNoShade()
{
    gx_Highlight = u_EmissiveColor * u_EmissivePower;
    return vec4(max(u_FrontMaterialAmbient * u_ModelAmbient, u_FrontMaterialDiffuse).rgb, u_FrontMaterialDiffuse.a);
}
