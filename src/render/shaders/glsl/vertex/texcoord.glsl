void WriteTexCoord()
{
    TexCoord = a_TexCoord;
}
