// The cube around the eye: each corner is also the direction sampled there.
void main()
{
    vec3 p = kCubeCorners[gl_VertexID];
    TexCoords = p;
    gl_Position = u_ProjectionMatrix * u_ModelViewMatrix * vec4(p, 1.0);
}
