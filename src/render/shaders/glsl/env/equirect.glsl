// An equirectangular picture (longitude across, latitude up) seen from the
// centre of the cube.
uniform sampler2D u_EnvMap;

void main()
{
    vec3 v = normalize(TexCoords);
    vec2 uv = vec2(atan(v.z, v.x), asin(v.y)) * vec2(0.1591, 0.3183) + 0.5;
    FragColor = vec4(texture(u_EnvMap, uv).rgb, 1.0);
}
