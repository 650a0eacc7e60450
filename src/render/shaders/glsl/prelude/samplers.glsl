// Texture units, set by the uniform upload: u_Texture 0, u_TextureAtlas 1,
// u_shadowMap 4, u_SkinningTexture 6, u_InvBindPose 8, u_SSAO 17,
// u_CubeMap 18, u_Irradiance 19, u_EnvMapPrefiltered 20, u_BRDFLut 21,
// u_MetallicRoughness 22, u_NormalMap 23 (u_PrevSkinningTexture: none).
uniform sampler2D u_shadowMap;
uniform sampler2D u_Texture;
uniform sampler2DArray u_TextureAtlas;
uniform samplerBuffer u_InvBindPose;
uniform samplerBuffer u_SkinningTexture;
uniform samplerBuffer u_PrevSkinningTexture;
uniform samplerCube u_CubeMap;
uniform samplerCube u_Irradiance;
uniform samplerCube u_EnvMapPrefiltered;
uniform sampler2D u_BRDFLut;
uniform sampler2D u_SSAO;
uniform sampler2D u_MetallicRoughness;
uniform sampler2D u_NormalMap;
