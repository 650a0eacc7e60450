// The picture darkened by the ambient occlusion, with the multi-bounce fit
// of ground-truth occlusion: lighter albedos lose less light.
uniform sampler2D u_Source;
uniform sampler2D u_SSAO;

vec3 MultiBounce(float visibility, vec3 albedo)
{
    vec3 a = 2.0404 * albedo - 0.3324;
    vec3 b = -4.7951 * albedo + 0.6417;
    vec3 c = 2.7552 * albedo + 0.6903;
    float x = visibility;
    return max(vec3(x), ((x * a + b) * x + c) * x);
}

void main()
{
    vec4 base = texture(u_Source, texCoord);
    float occlusion = texture(u_SSAO, texCoord).r;
    FragColor = vec4(base.rgb * MultiBounce(occlusion, base.rgb), base.a);
}
