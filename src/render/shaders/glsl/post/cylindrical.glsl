// A 360-degree panorama of the cube map around the look direction.
layout(std140) uniform CylindricalTransformUniforms
{
    vec4 u_LookDir;
    float u_UVRatio;
};

void main()
{
    vec3 w = normalize(u_LookDir.xyz);
    vec3 u = normalize(cross(w, vec3(0.0, 1.0, 0.0)));
    vec3 v = normalize(cross(u, w));
    float theta = texCoord.x * 2.0 * 3.14159265 - 3.14159265 / 2.0;
    vec3 direction = vec3(cos(theta), (2.0 * texCoord.y - 1.0) / u_UVRatio, sin(theta));
    FragColor = texture(u_CubeMap, mat3(u, v, w) * direction);
}
