// Depth 0 red at full brightness; towards 1 the hue turns through yellow and
// green towards cyan while the brightness falls to one half. Depth 1 (or
// more) is not drawn.
uniform sampler2D u_shadowMap;

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 gx_FragColor;

vec3 hsv2rgb_smooth(float h, float b)
{
    vec3 rgb = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    rgb = rgb * rgb * (3.0 - 2.0 * rgb);
    return b * rgb;
}

void main()
{
    float z = texture(u_shadowMap, TexCoord).r;
    if (z >= 1.0)
        discard;
    gx_FragColor = vec4(hsv2rgb_smooth(z / 2.0, 1.0 - z / 2.0), 1.0);
}
