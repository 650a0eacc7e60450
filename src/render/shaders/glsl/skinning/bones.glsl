// Skinning from buffer textures: a matrix is four consecutive texels, its
// columns in order. Up to four bones per vertex; a negative bone number marks
// an empty slot; the weights are used as they are (not normalised).
in ivec4 a_BoneID;
in vec4 a_BoneWeight;

layout(location = 0) out vec4 vecResVertex;

mat4 FetchMatrix(samplerBuffer matrices, int texel)
{
    return mat4(texelFetch(matrices, texel), texelFetch(matrices, texel + 1), texelFetch(matrices, texel + 2),
                texelFetch(matrices, texel + 3));
}

// The skinning matrix of slot i: pose times inverse bind pose, from the first
// texels of the pose and of the inverse bind poses.
mat4 BoneMatrix(int i, int poseBase, int invBindBase)
{
    int b = 4 * a_BoneID[i];
    return FetchMatrix(u_SkinningTexture, poseBase + b) * FetchMatrix(u_InvBindPose, invBindBase + b);
}

// The blended position (its w dropped); vecResVertex takes it.
vec3 SkinPoint(vec4 Pos, int poseBase, int invBindBase)
{
    vec4 blended = vec4(0.0, 0.0, 0.0, 1.0);
    for (int i = 0; i < 4; ++i) {
        if (a_BoneID[i] < 0)
            continue;
        blended += BoneMatrix(i, poseBase, invBindBase) * Pos * a_BoneWeight[i];
    }
    vecResVertex = vec4(blended.xyz, 1.0);
    return blended.xyz;
}
