// Screen-space coordinates scaled by the size of the texture on u_Texture.
vec2 GetTexCoords_Default()
{
    return (gl_FragCoord.xy + u_Offset) / vec2(textureSize(u_Texture, 0));
}
