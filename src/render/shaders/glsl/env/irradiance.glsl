// The cosine-weighted irradiance around the normal, summed on a regular grid
// of the hemisphere in steps of u_SampleDelta radians. The side vectors are
// left unnormalised: the sum is that of the reference tables.
layout(std140) uniform FSUniforms
{
    float u_SampleDelta;
};

const float kIrradiancePi = 3.14159265358979323846;

void main()
{
    vec3 N = normalize(TexCoords);
    vec3 up = vec3(0.0, 1.0, 0.0);
    vec3 right = cross(up, N);
    up = cross(N, right);
    vec3 sum = vec3(0.0);
    float count = 0.0;
    for (float phi = 0.0; phi < 2.0 * kIrradiancePi; phi += u_SampleDelta) {
        for (float theta = 0.0; theta < 0.5 * kIrradiancePi; theta += u_SampleDelta) {
            vec3 direction = sin(theta) * cos(phi) * right + sin(theta) * sin(phi) * up + cos(theta) * N;
            sum += texture(u_CubeMap, direction).rgb * cos(theta) * sin(theta);
            count += 1.0;
        }
    }
    FragColor = vec4(kIrradiancePi * sum / max(count, 1.0), 1.0);
}
