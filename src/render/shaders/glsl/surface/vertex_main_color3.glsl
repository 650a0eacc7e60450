void main()
{
    v_Color = a_Color3;
    WriteRigidPosition(vec4(a_Pos, 1.0));
}
