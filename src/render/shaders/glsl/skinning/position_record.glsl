// The pose and inverse bind poses that the object's record points to.
vec4 ObjectPosition()
{
    int MainOffset = 4 * u_SkinningInfo.x;
    int OffsetInvBindPose = 4 * u_SkinningInfo.y;
    return vec4(SkinPoint(vec4(a_Pos, 1.0), MainOffset, OffsetInvBindPose), 1.0);
}
