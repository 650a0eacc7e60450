// The casters draw no colour; this form is never called.
vec4 GetPixelColorNoShade()
{
    gx_Highlight = vec4(0.0);
    return vec4(0.0);
}
