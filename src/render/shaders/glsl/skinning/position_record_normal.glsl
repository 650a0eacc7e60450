// The pose and inverse bind poses that the object's record points to.
vec4 ObjectPosition()
{
    int MainOffset = 4 * u_SkinningInfo.x;
    int OffsetInvBindPose = 4 * u_SkinningInfo.y;
    vec3 normal;
    vec3 p = SkinPointNormal(vec4(a_Pos, 1.0), MainOffset, OffsetInvBindPose, normal);
    nNormal = normalize(normal);
    return vec4(p, 1.0);
}
