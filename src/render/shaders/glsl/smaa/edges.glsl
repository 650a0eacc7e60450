// Colour edge detection. A pixel has an edge on its -x (red) or -y (green)
// side when the largest channel difference with that neighbour reaches the
// threshold, unless a difference around it is more than twice as large (the
// local contrast adaptation: the weaker of two parallel edges is dropped).
// Pixels without an edge are discarded, so the stencil marks the others.
uniform sampler2D u_ColorTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 3) in vec4 Offsets[3];
layout(location = 0) out vec4 FragColor;

const float kEdgeThreshold = 0.05;
const float kContrastAdaptation = 2.0;

float ChannelDelta(vec3 a, vec3 b)
{
    vec3 d = abs(a - b);
    return max(max(d.r, d.g), d.b);
}

void main()
{
    vec3 centre = texture(u_ColorTex, TexCoord).rgb;
    vec3 left = texture(u_ColorTex, Offsets[0].xy).rgb;
    vec3 top = texture(u_ColorTex, Offsets[0].zw).rgb;
    vec2 delta = vec2(ChannelDelta(centre, left), ChannelDelta(centre, top));
    vec2 edges = step(vec2(kEdgeThreshold), delta);
    if (edges.x + edges.y == 0.0)
        discard;
    vec3 right = texture(u_ColorTex, Offsets[1].xy).rgb;
    vec3 bottom = texture(u_ColorTex, Offsets[1].zw).rgb;
    vec3 leftLeft = texture(u_ColorTex, Offsets[2].xy).rgb;
    vec3 topTop = texture(u_ColorTex, Offsets[2].zw).rgb;
    vec2 across = vec2(ChannelDelta(centre, right), ChannelDelta(centre, bottom));
    vec2 beyond = vec2(ChannelDelta(left, leftLeft), ChannelDelta(top, topTop));
    vec2 largest = max(max(delta, across), beyond);
    float around = max(largest.x, largest.y);
    edges *= step(vec2(around), kContrastAdaptation * delta);
    FragColor = vec4(edges, 0.0, 1.0);
}
