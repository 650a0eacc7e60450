// The same with the blended normal, turned by the normal matrix.
vec3 SkinPointNormal(vec4 Pos, int poseBase, int invBindBase, out vec3 normal)
{
    mat3 NM = mat3(u_NormalMatrix);
    vec4 blended = vec4(0.0, 0.0, 0.0, 1.0);
    normal = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (a_BoneID[i] < 0)
            continue;
        mat4 M = BoneMatrix(i, poseBase, invBindBase);
        blended += M * Pos * a_BoneWeight[i];
        normal += NM * mat3(M) * a_Normal * a_BoneWeight[i];
    }
    vecResVertex = vec4(blended.xyz, 1.0);
    return blended.xyz;
}
