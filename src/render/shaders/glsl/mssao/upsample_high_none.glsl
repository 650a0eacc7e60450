// Without a higher-resolution occlusion the upsampled result stands alone.
vec4 HighOcclusion(vec2 corner)
{
    return vec4(1.0);
}
