// The colour attribute is declared and not read: one colour for the draw.
void main()
{
    v_Color = u_GlobalColor;
    WriteRigidPosition(vec4(a_Pos, 1.0));
}
