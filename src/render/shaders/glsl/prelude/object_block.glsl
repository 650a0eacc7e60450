layout(std140) uniform InstancedUniforms
{
    mat4 u_ModelMatrix;
    mat4 u_PreviousModelMatrix;
    mat4 u_ModelViewMatrix;
    mat4 u_NormalMatrix;
    uvec4 ObjectColor;
    vec4 u_FrontMaterialDiffuse;
    vec4 u_Material;
    ivec4 u_SkinningInfo;
};
