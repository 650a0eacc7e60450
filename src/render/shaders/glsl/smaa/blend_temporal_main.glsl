// With reprojection: the motion is blended like the colour, and the alpha
// carries sqrt(5 |motion|) for the temporal resolve.
uniform sampler2D u_VelocityTex;

void main()
{
    FragColor = SMAANeighborhoodBlendingPS(TexCoord, Offset, u_ColorTex, u_BlendTex, u_VelocityTex);
}
