// One record per instance of the draw, indexed by gl_InstanceID.
struct INSTANCE_INFO
{
    mat4 Model;
    vec4 Color;
    int IndexInSkinningTexture;
    int PaddingTo16Align[3];
};

layout(std430, binding = 0) buffer SKINING_INSTANCE_INFO
{
    INSTANCE_INFO InstanceInfo[];
};
