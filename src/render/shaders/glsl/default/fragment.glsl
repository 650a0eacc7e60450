// An animated pattern of eyes drawn from the window position and u_Time
// alone, at a fixed reference resolution of 800 x 600: cells of side 0.5,
// each an eye whose gaze turns in quarter turns and which blinks for 0.2 units
// of 2 u_Time out of every 40.
uniform float u_Time;

layout(location = 0) out vec4 gx_FragColor;

const float PI = 3.14159265358979323846;

float disk(vec2 q, vec2 centre, float radius)
{
    return 1.0 - smoothstep(radius - 0.007, radius + 0.007, length(q - centre));
}

float rand(vec2 v)
{
    return fract(sin(mod(dot(v, vec2(12.9898, 78.233)), 3.14)) * 43758.5453);
}

void main()
{
    float time = u_Time;
    vec2 r = (2.0 * gl_FragCoord.xy - vec2(800.0, 600.0)) / 600.0;
    r *= 1.0 + 0.05 * sin(5.0 * r.x + time) + 0.05 * sin(3.0 * r.y + time);
    r *= 1.0 + 0.2 * length(r);
    vec2 r2 = mod(r, 0.5);
    vec2 r3 = r2 - 0.25;
    float i = floor(r.x / 0.5) + 2.0;
    float j = floor(r.y / 0.5) + 4.0;
    float ii = r.x / 0.5 + 2.0;
    float jj = r.y / 0.5 + 4.0;

    float t = 2.0 * time;
    float wave = sin(t + ii * jj);
    float tt = 2.0 * time + 0.1 * i + 0.08 * j;
    float angle = (floor(tt) + smoothstep(0.0, 0.3, fract(tt))) * PI / 2.0;
    vec2 gaze = vec2(-0.035 * sin(angle + j), 0.0275 * cos(angle + i));
    float R = 0.22 + 0.03 * sin(t * (1.0 + 0.01 * i));
    float blink = floor(mod(t + 40.0 * rand(vec2(i, j)), 40.0) / 40.0 + 0.01 * 20.0 / 40.0) + 1.0;
    vec2 r3b = vec2(r3.x, r3.y * blink);
    vec2 q = vec2(r3.x, 1.25 * r3.y);

    vec3 col = vec3(0.9);
    float white = disk(r3, vec2(0.0), R - 0.02);
    col = mix(col, vec3(0.85 + pow(r2.y, 1.5)), white);
    float outline = disk(q, vec2(0.0), R - 0.005) - disk(1.3 * q, vec2(0.0, 0.01), R - 0.005);
    col -= min(outline, 1.0 - white);
    float Ri = (0.13 + 0.02 * wave) / 1.3;
    col = mix(col, vec3(1.0), disk(r3b, gaze, Ri + 0.007));
    col = mix(col, vec3(0.80, 0.100, 0.6) - 0.5 * r2.y + (0.2 - r2.y), disk(r3b, gaze, Ri));
    float Rp = 0.05 + 0.005 * wave;
    col = mix(col, vec3(1.0), disk(r3b, gaze, Rp + 0.014));
    col = mix(col, vec3(0.0), disk(r3b, gaze, Rp));
    col = mix(col, vec3(1.0), disk(r3b, gaze + vec2(0.025, 0.042), Rp / 2.3));
    col = mix(col, vec3(1.0), disk(r3b, gaze + vec2(0.04, 0.0), Rp / 5.5 + 0.001 * sin(angle + j)));
    col = mix(col, vec3(0.95), disk(r3, vec2(0.0), (0.14 + 0.5 * wave) / 1.3) * (1.0 - max(disk(q, vec2(0.0), R - 0.005), white)));
    gx_FragColor = vec4(col, 1.0);
}
