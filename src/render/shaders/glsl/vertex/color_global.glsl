// One colour for the whole draw; the colour attribute is declared, not read.
void WriteVertexColor()
{
    v_Color = u_GlobalColor;
}
