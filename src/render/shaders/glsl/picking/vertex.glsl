// The identifier programs' position: the product of the three matrices.
void main()
{
    HandOnInstance();
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * u_ModelMatrix * vec4(a_Pos, 1.0);
}
