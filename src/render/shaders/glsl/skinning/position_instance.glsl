// The instance's character and model matrix; the draw's matrices apply on
// top of the instance's Model.
vec4 ObjectPosition()
{
    INSTANCE_INFO info = InstanceInfo[gl_InstanceID];
    outInstanceID = gl_InstanceID;
    vec3 p = SkinPoint(vec4(a_Pos, 1.0), info.IndexInSkinningTexture * u_BoneCount * 4, 0);
    return info.Model * vec4(p, 1.0);
}
