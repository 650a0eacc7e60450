void WriteVertexColor()
{
}
