// White streaks carried by the alpha alone, their opacity limit growing
// towards the top of the viewport, moving with time and repeating every 10
// time units. The scene texture is declared for the chain and not read.
uniform sampler2D u_Scene;

layout(location = 0) out vec4 FragColor;

float Hash(float m)
{
    return fract(sin(m) * 687.3123);
}

float ValueNoise(vec2 x)
{
    vec2 i = floor(x);
    vec2 u = fract(x);
    u = u * u * (3.0 - 2.0 * u);
    float m = i.x + 157.0 * i.y;
    return mix(mix(Hash(m), Hash(m + 1.0), u.x), mix(Hash(m + 157.0), Hash(m + 158.0), u.x), u.y);
}

void main()
{
    vec2 q = gl_FragCoord.xy / u_Viewport.zw;
    vec2 p = 2.0 * q - 1.0;
    float time = mod(u_Time, 10.0);
    vec2 st = 256.0 * (p * vec2(0.5, 0.01) + vec2(0.13 * time - 0.6 * q.y, 0.13 * time));
    float f = ValueNoise(st) * ValueNoise(0.773 * st) * 1.55;
    f = clamp(pow(abs(f), 13.0) * 13.0, 0.0, 0.14 * q.y);
    FragColor = vec4(1.0, 1.0, 1.0, f);
}
