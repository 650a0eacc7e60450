// The per-object values of many objects: one record each, 320 bytes apart,
// laid out as the block InstancedUniforms.
struct UNIFORMS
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

layout(std430, binding = 5) buffer UNIFORM_BUFFER
{
    UNIFORMS Uniforms[];
};
