void WriteVertexColor()
{
    v_Color = a_Color4;
}
