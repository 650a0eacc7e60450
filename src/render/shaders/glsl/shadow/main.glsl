// Lit, drawn in the shadow map's space: the depth is the one the vertex
// stage corrected.
void main()
{
    ApplyPlaneClip();
    gx_Velocity = ClipPos.xy / ClipPos.w - PrevClipPos.xy / PrevClipPos.w;
    vec4 color = u_Unlighted == 0 ? Shade() : GetPixelColorNoShade();
    if (color.a < 0.0001)
        discard;
    gx_FragColor = color;
    gl_FragDepth = transform_corrected_z;
}
