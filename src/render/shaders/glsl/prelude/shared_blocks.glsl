layout(std140) uniform CommonUniforms
{
    mat4 u_ProjectionMatrix;
    mat4 u_ViewMatrix;
    mat4 u_PreviousViewMatrix;
    mat4 u_InvViewMatrix;
    mat4 u_InvProjectionMatrix;
    int u_ReversedZ;
};

layout(std140) uniform ShadowUniforms
{
    mat4 u_DepthShadowTextureMatrix;
    mat4 u_DepthShadowTexture_InvView_InvPro_Matrix;
    float u_TrapezoidFactor;
    int u_ShadowmapDepthPrePass;
};

layout(std140) uniform StdUniforms
{
    vec2 u_Offset;
    vec2 u_TextureRotation;
    float u_yMin;
    float u_yMax;
    float u_Exposure;
    float u_xTexelSize;
    float u_yTexelSize;
    vec4 u_Viewport;
    vec4 u_SSAOViewport;
    vec4 u_DepthLimits;
    vec3 u_DepthRange;
    float u_ShadowPower;
    int u_BoneCount;
    int u_characterIdx;
    vec4 u_GlobalColor;
    vec4 u_ModelAmbient;
    vec4 u_FrontMaterialAmbient;
    vec4 u_EmissiveColor;
    float u_EmissivePower;
    LIGHT u_Light0;
    LIGHT u_Light1;
    LIGHT u_Light2;
    LIGHT u_Light3;
    int u_UseToneMapping;
    int u_UseGammaCorrection;
    int u_UseBloom;
    int u_UseSSAO;
    int u_Unlighted;
    int u_UseNormalMapping;
    int u_UseTextureAtlas;
    float u_BloomThreshold;
    float u_BloomSoftThreshold;
    float u_BloomIntensity;
    float u_Time;
};
