// One pass of the Kawase blur: the mean of four diagonal samples k + 0.5
// texels away, k the pass's kernel value (KAWASE_KERNEL, set per program).
layout(std140) uniform FSUniforms
{
    int u_ipass;
};

void main()
{
    float k = float(KAWASE_KERNEL[clamp(u_ipass, 0, KAWASE_KERNEL.length() - 1)]) + 0.5;
    vec2 d = k / vec2(textureSize(u_Texture, 0));
    FragColor = 0.25 * (textureLod(u_Texture, texCoord + vec2(d.x, d.y), 0.0) + textureLod(u_Texture, texCoord + vec2(-d.x, d.y), 0.0) +
                        textureLod(u_Texture, texCoord + vec2(d.x, -d.y), 0.0) + textureLod(u_Texture, texCoord + vec2(-d.x, -d.y), 0.0));
}
