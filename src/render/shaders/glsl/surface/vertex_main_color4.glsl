void main()
{
    v_Color = a_Color4;
    WriteRigidPosition(vec4(a_Pos, 1.0));
}
