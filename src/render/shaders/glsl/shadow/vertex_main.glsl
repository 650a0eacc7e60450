// Drawn in the trapezoidal shadow map's space: the point in shadow-map space,
// warped as the casters warp their triangles, its corrected depth for the
// fragment stage. Both clip positions are the same point, so that the motion
// vector is (0, 0) rather than undefined.
void main()
{
    HandOnInstance();
    vec4 Pos = vec4(a_Pos, 1.0);
    vec4 p = u_DepthShadowTextureMatrix * u_ModelMatrix * Pos;
    float k = 1.0 - p.y * u_TrapezoidFactor;
    if (k > 0.00001) {
        p.z = p.z * k;
        p.y = p.y - u_TrapezoidFactor;
        p.w = k;
    } else {
        p.w = 1.0;
    }
    vec4 current = u_ProjectionMatrix * p;
    transform_corrected_z = current.z / current.w * 0.5 + 0.5;
    vPos = p;
    nNormal = normalize(mat3(u_NormalMatrix) * a_Normal);
    WriteTexCoord();
    WriteHeight(Pos);
    ClipPos = current * vec4(0.5, -0.5, 1.0, 1.0);
    PrevClipPos = ClipPos;
    gl_Position = current;
}
