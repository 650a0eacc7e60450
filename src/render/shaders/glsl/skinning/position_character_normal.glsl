// The pose of character u_characterIdx: a run of u_BoneCount matrices.
vec4 ObjectPosition()
{
    vec3 normal;
    vec3 p = SkinPointNormal(vec4(a_Pos, 1.0), u_characterIdx * u_BoneCount * 4, 0, normal);
    nNormal = normalize(normal);
    return vec4(p, 1.0);
}
