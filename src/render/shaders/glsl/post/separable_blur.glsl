// One direction of a blur whose kernel the caller fills (storage binding
// 3); the kernel is centred at trunc((n - 1) / 2).
layout(std140) uniform FSUniforms
{
    bool u_Horizontal;
    int u_KernelSize;
};

layout(std430, binding = 3) buffer KERNEL_BUFFER
{
    float Kernel[];
};

uniform sampler2D u_Texture;

void main()
{
    int n = Kernel.length();
    vec2 direction = u_Horizontal ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 texel = 1.0 / vec2(textureSize(u_Texture, 0));
    int centre = (n - 1) / 2;
    vec4 sum = vec4(0.0);
    for (int s = 0; s < n; ++s)
        sum += texture(u_Texture, texCoord + direction * texel * float(s - centre), 0.0) * Kernel[s];
    FragColor = sum;
}
