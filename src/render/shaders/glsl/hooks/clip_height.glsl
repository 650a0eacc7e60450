// Heights equal to a bound are kept.
void ApplyPlaneClip()
{
    if (v_y < u_yMin || v_y > u_yMax)
        discard;
}
