// The rigid vertex path: clip positions of this and the previous frame (x and
// y premultiplied by 0.5 and -0.5 for the motion vectors), the world position
// and gl_Position.
layout(location = 7) out vec4 vPos;
layout(location = 8) out vec4 ClipPos;
layout(location = 9) out vec4 PrevClipPos;

void WriteRigidPosition(vec4 Pos)
{
    vec4 previous = u_ProjectionMatrix * u_PreviousViewMatrix * u_PreviousModelMatrix * Pos;
    vec4 current = u_ProjectionMatrix * u_ModelViewMatrix * Pos;
    ClipPos = current * vec4(0.5, -0.5, 1.0, 1.0);
    PrevClipPos = previous * vec4(0.5, -0.5, 1.0, 1.0);
    vPos = u_ModelMatrix * Pos;
    gl_Position = current;
}
