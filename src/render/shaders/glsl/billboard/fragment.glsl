// The point's shape: 0 a square of the vertex colour, 1 a disc, 3 a
// hexagram, anything else an eye. A shape's texel of alpha exactly 0 is not
// drawn.
layout(std140) uniform FSUniforms
{
    int u_PointShape;
    float u_time;
};

layout(location = 0) smooth in vec4 v_Color;
layout(location = 1) in vec4 TexCoord;
layout(location = 0) out vec4 gx_FragColor;

float Smooth01(float t)
{
    return t * t * (3.0 - 2.0 * t);
}

// The exact signed distance to the ellipse of semi-axes ab (negative
// inside), through the roots of its cubic.
float sdEllipse(vec2 p, vec2 ab)
{
    p = abs(p);
    if (p.x > p.y) {
        p = p.yx;
        ab = ab.yx;
    }
    float l = ab.y * ab.y - ab.x * ab.x;
    float m = ab.x * p.x / l;
    float m2 = m * m;
    float n = ab.y * p.y / l;
    float n2 = n * n;
    float c = (m2 + n2 - 1.0) / 3.0;
    float c3 = c * c * c;
    float q = c3 + m2 * n2 * 2.0;
    float d = c3 + m2 * n2;
    float g = m + m * n2;
    float co;
    if (d < 0.0) {
        float h = acos(q / c3) / 3.0;
        float s = cos(h);
        float t = sin(h) * sqrt(3.0);
        float rx = sqrt(-c * (s + t + 2.0) + m2);
        float ry = sqrt(-c * (s - t + 2.0) + m2);
        co = (ry + sign(l) * rx + abs(g) / (rx * ry) - m) / 2.0;
    } else {
        float h = 2.0 * m * n * sqrt(d);
        float s = sign(q + h) * pow(abs(q + h), 1.0 / 3.0);
        float u = sign(q - h) * pow(abs(q - h), 1.0 / 3.0);
        float rx = -s - u - c * 4.0 + 2.0 * m2;
        float ry = (s - u) * sqrt(3.0);
        float rm = sqrt(rx * rx + ry * ry);
        co = (ry / sqrt(rm - rx) + 2.0 * g / rm - m) / 2.0;
    }
    vec2 r = ab * vec2(co, sqrt(1.0 - co * co));
    return length(r - p) * sign(p.y - r.y);
}

// The exact signed distance to a six-pointed star.
float sdHexagram(vec2 p, float r)
{
    const vec4 k = vec4(-0.5, 0.8660254038, 0.5773502692, 1.7320508076);
    p = abs(p);
    p -= 2.0 * min(dot(k.xy, p), 0.0) * k.xy;
    p -= 2.0 * min(dot(k.yx, p), 0.0) * k.yx;
    p -= vec2(clamp(p.x, r * k.z, r * k.w), r);
    return length(p) * sign(p.y);
}

float disk(vec2 p, vec2 centre, float r)
{
    return 1.0 - smoothstep(r - 0.007, r + 0.007, length(p - centre));
}

// White of the eye, an iris graded from top to bottom, a black pupil and two
// highlights; nothing outside the eye's outline.
vec4 Eye(vec2 p)
{
    const vec3 col1 = vec3(0.0), col2 = vec3(0.80, 0.100, 0.6), col4 = vec3(1.0), col6 = vec3(0.3);
    vec3 pix = col1;
    float s = sdEllipse(p, vec2(0.98, 0.78));
    pix = mix(col6, pix, s);
    float w = disk(p, vec2(0.0), 0.86);
    if (s - w > 0.0)
        discard;
    pix = mix(pix, vec3(0.85), w);
    pix = mix(pix, vec3(1.0), disk(p, vec2(0.0), 0.407));
    pix = mix(pix, col2 - 0.5 * p.y + (0.2 - p.y), disk(p, vec2(0.0), 0.4));
    pix = mix(pix, col4, disk(p, vec2(0.0), 0.214));
    pix = mix(pix, col1, disk(p, vec2(0.0), 0.2));
    pix = mix(pix, col4, disk(p, vec2(0.025, 0.042), 0.2 / 2.3));
    pix = mix(pix, col4, disk(p, vec2(0.04, 0.0), 0.2 / 5.5));
    return vec4(pix, 1.0);
}

void main()
{
    vec4 color = v_Color;
    if (u_PointShape != 0) {
        vec2 uv = 2.0 * (gl_PointCoord - 0.5);
        if (u_PointShape == 1) {
            float r = length(uv);
            float e = fwidth(r);
            color.a = Smooth01(clamp((r - (1.0 + e)) / (-2.0 * e), 0.0, 1.0));
        } else if (u_PointShape == 3) {
            float d = sdHexagram(uv, 0.5);
            color.a = Smooth01(clamp((d - (1.0 - d)) / ((1.0 + d) - (1.0 - d)), 0.0, 1.0));
        } else {
            color = Eye(uv);
        }
        if (color.a == 0.0)
            discard;
    }
    gx_FragColor = color;
}
