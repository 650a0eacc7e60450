// The upsampled result multiplies the higher resolution's own occlusion.
uniform sampler2D HiResAO;

vec4 HighOcclusion(vec2 corner)
{
    return textureGather(HiResAO, corner);
}
