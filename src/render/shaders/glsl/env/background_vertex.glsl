// The background cube: large, and pinned to the far plane so that anything
// drawn in the scene stays in front of it.
void main()
{
    vec3 p = kCubeCorners[gl_VertexID] * 1000.0;
    TexCoords = p;
    gl_Position = u_ProjectionMatrix * u_ModelViewMatrix * vec4(p, 1.0);
    gl_Position.z = u_ReversedZ == 1 ? 0.0 : gl_Position.w;
}
