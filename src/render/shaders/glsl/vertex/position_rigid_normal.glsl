vec4 ObjectPosition()
{
    nNormal = normalize(mat3(u_NormalMatrix) * a_Normal);
    return vec4(a_Pos, 1.0);
}
