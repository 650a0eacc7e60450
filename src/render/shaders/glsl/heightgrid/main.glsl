// Ambient and image-based light only; no highlight, no motion, no discard.
void main()
{
    ApplyPlaneClip();
    gx_FragColor = Shade();
    gx_Highlight = vec4(0.0);
    gx_Velocity = vec2(0.0);
}
