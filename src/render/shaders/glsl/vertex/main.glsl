// The object-space position (rigid or skinned, with the normal where the
// program shades), the per-vertex values the program passes on, then the
// rigid path from that position.
void main()
{
    HandOnInstance();
    vec4 Pos = ObjectPosition();
    WriteVertexColor();
    WriteTexCoord();
    WriteHeight(Pos);
    WriteRigidPosition(Pos);
}
