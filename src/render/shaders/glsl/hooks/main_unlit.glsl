// Unlit: the motion vector, then the unlit colour; a fragment of opacity
// below 0.0001 writes nothing.
void main()
{
    ApplyPlaneClip();
    gx_Velocity = ClipPos.xy / ClipPos.w - PrevClipPos.xy / PrevClipPos.w;
    vec4 color = GetPixelColorNoShade();
    if (color.a < 0.0001)
        discard;
    gx_FragColor = color;
}
