// The clip positions of this and the previous frame (x and y premultiplied by
// 0.5 and -0.5 for the motion vectors; the previous one with this frame's
// projection), the world position and gl_Position.
void WriteRigidPosition(vec4 Pos)
{
    vec4 previous = u_ProjectionMatrix * u_PreviousViewMatrix * u_PreviousModelMatrix * Pos;
    vec4 current = u_ProjectionMatrix * u_ModelViewMatrix * Pos;
    ClipPos = current * vec4(0.5, -0.5, 1.0, 1.0);
    PrevClipPos = previous * vec4(0.5, -0.5, 1.0, 1.0);
    vPos = u_ModelMatrix * Pos;
    gl_Position = current;
}
