// The screen-space coordinates turned by the stipple rotation (c, s): rows
// (c, s) and (-s, c).
vec2 GetTexCoords_Default()
{
    vec2 o = (gl_FragCoord.xy + u_Offset) / vec2(textureSize(u_Texture, 0));
    vec2 cs = u_TextureRotation;
    return vec2(o.x * cs.x + o.y * cs.y, o.y * cs.x - o.x * cs.y);
}
