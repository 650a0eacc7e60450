// One pass of the circular depth of field: six samples on a circle whose
// radius grows with the depth's distance from the target's depth
// (DOF_RADIUS_SCALE and DOF_HASH_SHIFT are set per pass). The offset is
// scaled by the viewport's width and height in every pass.
uniform sampler2D u_Depth;
uniform float u_DeltaDepthScale = 1.0;
uniform vec2 u_Target = vec2(0.5, 0.5);

float Hash(vec2 q)
{
    q = fract(q * vec2(5.3987, 5.4421));
    q += dot(q.yx, q.xy + vec2(21.5351, 14.3137));
    return fract(q.x * q.y * 95.4307);
}

void main()
{
    vec2 viewport = u_Viewport.zw;
    float reference = texture(u_Depth, u_Target).r;
    float depth = texture(u_Depth, texCoord).r;
    vec2 f = texCoord * viewport;
    float r = 8.0 * abs(reference - depth) * u_DeltaDepthScale * DOF_RADIUS_SCALE;
    vec2 uv = f / viewport;
    const float step = 6.283 / 6.0;
    float angle = step * Hash(uv + fract(u_Time) + DOF_HASH_SHIFT);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 6; ++i, angle += step)
        sum += texture(u_Texture, uv + vec2(cos(angle), sin(angle)) * r / viewport, -10.0).rgb;
    FragColor = vec4(max(sum / 6.0, vec3(0.0)), 1.0);
}
