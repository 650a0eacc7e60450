// The depth pre-pass: only fully opaque fragments within the height range
// write their depth; no colour output is written.
void main()
{
    float opacity = u_FrontMaterialDiffuse.w * texture(u_TextureAtlas, vec3(inTexCoord, u_Material.z)).a;
    if (opacity < 1.0)
        discard;
    if (v_y < u_yMin || v_y > u_yMax)
        discard;
}
