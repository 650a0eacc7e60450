void WriteTexCoord()
{
}
