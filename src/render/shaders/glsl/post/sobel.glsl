// Sobel edges of a colour image, or (pass 1) of a reversed depth image
// turned into linear depth; the alpha marks where there is an edge.
uniform sampler2D u_Texture;

layout(std140) uniform FSUniforms
{
    int u_Pass;
    float u_Near;
    float u_Far;
    float u_Width;
    float u_Height;
};

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

vec4 Sample(vec2 offset)
{
    vec4 s = texture(u_Texture, TexCoord + offset / vec2(u_Width, u_Height));
    if (u_Pass == 1) {
        float ndc = 1.0 - 2.0 * s.r;
        float L = sqrt(2.0 * u_Near / (u_Far + u_Near - ndc * (u_Far - u_Near)));
        s = vec4(L, L, L, min(100000.0 * (s.r + s.g + s.b), 1.0));
    }
    return s;
}

void main()
{
    vec4 s0 = Sample(vec2(-1.0, -1.0)), s1 = Sample(vec2(0.0, -1.0)), s2 = Sample(vec2(1.0, -1.0));
    vec4 s3 = Sample(vec2(-1.0, 0.0)), s5 = Sample(vec2(1.0, 0.0));
    vec4 s6 = Sample(vec2(-1.0, 1.0)), s7 = Sample(vec2(0.0, 1.0)), s8 = Sample(vec2(1.0, 1.0));
    vec4 gh = s2 + 2.0 * s5 + s8 - (s0 + 2.0 * s3 + s6);
    vec4 gv = s0 + 2.0 * s1 + s2 - (s6 + 2.0 * s7 + s8);
    vec4 g = sqrt(gh * gh + gv * gv);
    FragColor = vec4(g.rgb, min(100000.0 * (g.r + g.g + g.b), 1.0));
}
