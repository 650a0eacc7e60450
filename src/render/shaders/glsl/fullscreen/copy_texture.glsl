layout(std140) uniform FSUniforms
{
    vec4 u_TexCoordOverrideMinMax;
    int u_ReverseColor;
    int u_NoLowAlphaDiscard;
    uvec2 u_FlipIt;
};

uniform sampler2D u_Texture;

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 FragColor;

// Flip, then the sub-rectangle (which replaces the flipped coordinates), the
// discard of nearly transparent texels and the inversion.
void main()
{
    vec2 flip = vec2(u_FlipIt);
    vec2 uv = (1.0 - flip) * texCoord + flip * (1.0 - texCoord);
    if (u_TexCoordOverrideMinMax != vec4(0.0))
        uv = texCoord * (u_TexCoordOverrideMinMax.zw - u_TexCoordOverrideMinMax.xy) + u_TexCoordOverrideMinMax.xy;
    vec4 c = texture(u_Texture, uv);
    if (u_NoLowAlphaDiscard == 0 && c.a < 0.1)
        discard;
    FragColor = u_ReverseColor == 1 ? vec4(1.0 - c.rgb, c.a) : c;
}
