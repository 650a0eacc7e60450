// The scattered light box-filtered over the 4 x 4 texels around the pixel.
layout(location = 0) out vec4 FragColor;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(u_Texture, 0));
    vec2 uv = gl_FragCoord.xy / u_Viewport.zw;
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 1; ++y)
        for (int x = -2; x <= 1; ++x)
            sum += texture(u_Texture, uv + (vec2(x, y) + 0.5) * texel);
    FragColor = sum / 16.0;
}
