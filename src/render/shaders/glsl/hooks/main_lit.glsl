// Lit: the motion vector, then the lit colour unless the unlit one is asked
// for; a fragment of opacity below 0.0001 writes nothing.
void main()
{
    ApplyPlaneClip();
    gx_Velocity = ClipPos.xy / ClipPos.w - PrevClipPos.xy / PrevClipPos.w;
    vec4 color = u_Unlighted == 0 ? Shade() : GetPixelColorNoShade();
    if (color.a < 0.0001)
        discard;
    gx_FragColor = color;
}
