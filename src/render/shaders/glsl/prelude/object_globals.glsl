// The record of this draw under the names of the block form.
mat4 u_ModelMatrix = Uniforms[InstanceID].u_ModelMatrix;
mat4 u_PreviousModelMatrix = Uniforms[InstanceID].u_PreviousModelMatrix;
mat4 u_ModelViewMatrix = Uniforms[InstanceID].u_ModelViewMatrix;
mat4 u_NormalMatrix = Uniforms[InstanceID].u_NormalMatrix;
uvec4 ObjectColor = Uniforms[InstanceID].ObjectColor;
vec4 u_FrontMaterialDiffuse = Uniforms[InstanceID].u_FrontMaterialDiffuse;
vec4 u_Material = Uniforms[InstanceID].u_Material;
ivec4 u_SkinningInfo = Uniforms[InstanceID].u_SkinningInfo;
