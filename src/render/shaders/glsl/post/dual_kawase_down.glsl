// The dual-filter blur, down pass.
layout(std140) uniform FSUniforms
{
    float u_BlurOffset;
};

void main()
{
    vec2 h = 0.5 / vec2(textureSize(u_Texture, 0)) * u_BlurOffset;
    vec2 g = vec2(h.x, -h.y);
    FragColor = (4.0 * texture(u_Texture, texCoord) + texture(u_Texture, texCoord - h) + texture(u_Texture, texCoord + h) +
                 texture(u_Texture, texCoord + g) + texture(u_Texture, texCoord - g)) / 8.0;
}
