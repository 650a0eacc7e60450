// Without reprojection.
void main()
{
    FragColor = SMAANeighborhoodBlendingPS(TexCoord, Offset, u_ColorTex, u_BlendTex);
}
