// A position in the shadow map's space taken through the trapezoid warp of
// the casters, its depth less the given bias and in the casters' encoding.
vec4 WarpShadowPosition(vec4 p, float bias)
{
    float f = u_TrapezoidFactor;
    float k = 1.0 - p.y * f;
    if (k > 0.00001) {
        p.x = p.x / k;
        p.y = (p.y - f) / k;
    }
    p.z = p.z - bias;
    if (u_ReversedZ == 1)
        p.z = 2.0 * p.z - 1.0;
    return p;
}
