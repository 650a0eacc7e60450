uniform sampler2D u_Texture;

// Flip, then the sub-rectangle (which replaces the flipped coordinates).
void main()
{
    vec2 flip = vec2(u_FlipIt);
    vec2 uv = (1.0 - flip) * texCoord + flip * (1.0 - texCoord);
    if (u_TexCoordOverrideMinMax != vec4(0.0))
        uv = texCoord * (u_TexCoordOverrideMinMax.zw - u_TexCoordOverrideMinMax.xy) + u_TexCoordOverrideMinMax.xy;
    FinishCopy(texture(u_Texture, uv));
}
