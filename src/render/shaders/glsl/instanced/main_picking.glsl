// The skinned picking colour: every fragment is written, as by the other
// picking programs (an identity below 2^24 has an alpha of 0).
void main()
{
    ApplyPlaneClip();
    gx_Velocity = ClipPos.xy / ClipPos.w - PrevClipPos.xy / PrevClipPos.w;
    gx_FragColor = GetPixelColorNoShade();
}
