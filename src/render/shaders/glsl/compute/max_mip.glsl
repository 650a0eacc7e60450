// One level of the maximum-depth pyramid (the minimum in the reversed
// convention, where near is 1): each output texel takes the 2 x 2 input
// texels under it, and the extra texels of odd input sizes.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std140) uniform FSUniforms
{
    int u_ReversedZ;
};

layout(r32f, binding = 6) coherent uniform image2D u_InputImage;
layout(r32f, binding = 7) coherent uniform image2D u_OutputImage;

// Outside the input image a texel reads 0.
float ReadInput(ivec2 texel, ivec2 size)
{
    if (any(lessThan(texel, ivec2(0))) || any(greaterThanEqual(texel, size)))
        return 0.0;
    return imageLoad(u_InputImage, texel).r;
}

float Merge(float a, float b)
{
    return u_ReversedZ == 0 ? max(a, b) : min(a, b);
}

void main()
{
    ivec2 xy = ivec2(gl_GlobalInvocationID.xy);
    ivec2 O = imageSize(u_OutputImage);
    ivec2 I = imageSize(u_InputImage);
    if (any(greaterThanEqual(xy, O)))
        return;
    vec2 base = vec2(xy) / vec2(O) * vec2(I);
    float depth = ReadInput(ivec2(ceil(base)), I);
    depth = Merge(depth, ReadInput(ivec2(ceil(base + vec2(0.0, 1.0))), I));
    depth = Merge(depth, ReadInput(ivec2(ceil(base + vec2(1.0, 0.0))), I));
    depth = Merge(depth, ReadInput(ivec2(ceil(base + vec2(1.0, 1.0))), I));
    ivec2 q = ivec2(round(base));
    bool oddX = (I.x & 1) == 1;
    bool oddY = (I.y & 1) == 1;
    if (oddX && xy.x == I.x - 3) {
        depth = Merge(depth, ReadInput(q + ivec2(1, 0), I));
        depth = Merge(depth, ReadInput(q + ivec2(1, -1), I));
        if (oddY && xy.y == I.y - 3)
            depth = Merge(depth, ReadInput(q + ivec2(1, 1), I));
    } else if (oddY && xy.y == I.y - 3) {
        depth = Merge(depth, ReadInput(q + ivec2(0, 1), I));
        depth = Merge(depth, ReadInput(q + ivec2(-1, 1), I));
    }
    imageStore(u_OutputImage, xy, vec4(depth));
}
