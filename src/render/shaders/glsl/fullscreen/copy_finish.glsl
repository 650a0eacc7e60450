// The copies' end: nearly transparent texels discarded unless asked not to,
// then the inversion, which keeps the alpha.
void FinishCopy(vec4 c)
{
    if (u_NoLowAlphaDiscard == 0 && c.a < 0.1)
        discard;
    FragColor = u_ReverseColor == 1 ? vec4(1.0 - c.rgb, c.a) : c;
}
