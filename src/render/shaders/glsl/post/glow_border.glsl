// Pass 0 dilates the glow source by its alpha; any other pass blurs it.
// Where the 25 taps of the dilation carry no alpha the pass writes
// transparent black.
uniform sampler2D u_Texture;

layout(std140) uniform FSUniforms
{
    int u_Pass;
    int u_DilateRadius;
};

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

vec4 Dilate(vec2 texel)
{
    vec4 sum = texture(u_Texture, TexCoord);
    float weight = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            if (abs(i) == 2 && abs(j) == 2)
                continue;
            vec4 c = texture(u_Texture, TexCoord + vec2(float(i) * texel.x, float(j) * texel.y) * float(u_DilateRadius));
            sum += c;
            weight += c.a;
        }
    if (weight == 0.0)
        return vec4(0.0);
    return clamp(sum / weight, 0.0, 1.0);
}

vec4 Blur(vec2 texel)
{
    // Weights by offset (x first), the centre 1.
    const float w[3][3] = float[3][3](float[3](1.0, 0.884, 0.513), float[3](0.884, 0.7828, 0.542),
                                      float[3](0.6128, 0.5422, 0.37));
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            float weight = w[abs(i)][abs(j)];
            sum += texture(u_Texture, TexCoord + vec2(float(i), float(j)) * texel) * weight;
            total += weight;
        }
    return sum / total;
}

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(u_Texture, 0));
    FragColor = u_Pass == 0 ? Dilate(texel) : Blur(texel);
}
