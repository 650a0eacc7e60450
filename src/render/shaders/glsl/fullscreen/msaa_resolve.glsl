// The multisample texture on unit 0 (it has no record); u_Operation 0
// averages the samples, 1 takes their minimum and 2 their maximum.
uniform sampler2DMS u_Texture;
uniform uint u_Operation = 0u;

void main()
{
    int n = textureSamples(u_Texture);
    ivec2 size = textureSize(u_Texture);
    ivec2 texel = clamp(ivec2(round(vec2(size) * texCoord)), ivec2(0), size - 1);
    vec4 c = texelFetch(u_Texture, texel, 0);
    if (u_Operation == 0u)
        c /= float(n);
    for (int i = 1; i < n; ++i) {
        vec4 s = texelFetch(u_Texture, texel, i);
        if (u_Operation == 1u)
            c = min(c, s);
        else if (u_Operation == 2u)
            c = max(c, s);
        else
            c += s / float(n);
    }
    FinishCopy(c);
}
