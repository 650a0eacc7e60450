// The dual-filter blur, up pass.
layout(std140) uniform FSUniforms
{
    float u_BlurOffset;
};

void main()
{
    vec2 h = 0.5 / vec2(textureSize(u_Texture, 0)) * u_BlurOffset;
    vec4 sum = texture(u_Texture, texCoord + vec2(-2.0 * h.x, 0.0));
    sum += 2.0 * texture(u_Texture, texCoord + vec2(-h.x, h.y));
    sum += texture(u_Texture, texCoord + vec2(0.0, 2.0 * h.y));
    sum += 2.0 * texture(u_Texture, texCoord + vec2(h.x, h.y));
    sum += texture(u_Texture, texCoord + vec2(2.0 * h.x, 0.0));
    sum += 2.0 * texture(u_Texture, texCoord + vec2(h.x, -h.y));
    sum += texture(u_Texture, texCoord + vec2(0.0, -2.0 * h.y));
    sum += 2.0 * texture(u_Texture, texCoord + vec2(-h.x, -h.y));
    FragColor = sum / 12.0;
}
