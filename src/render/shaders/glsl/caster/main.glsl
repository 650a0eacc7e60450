// Depth only.
void CastShadow()
{
    gl_FragDepth = smooth_corrected_z;
}

void main()
{
    ApplyPlaneClip();
    CastShadow();
}
