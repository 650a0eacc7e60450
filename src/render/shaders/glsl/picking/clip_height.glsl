// Heights equal to a bound are kept.
layout(location = 0) in float v_y;

void ApplyPlaneClip()
{
    if (v_y < u_yMin || v_y > u_yMax)
        discard;
}
