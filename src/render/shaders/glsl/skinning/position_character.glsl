// The pose of character u_characterIdx: a run of u_BoneCount matrices.
vec4 ObjectPosition()
{
    return vec4(SkinPoint(vec4(a_Pos, 1.0), u_characterIdx * u_BoneCount * 4, 0), 1.0);
}
