// A window position (x, y, depth, 1 / w) as a clip position.
vec4 WindowToClip(vec4 window)
{
    vec2 halfSize = u_Viewport.zw * 0.5;
    vec3 ndc;
    ndc.xy = (window.xy - (u_Viewport.xy + halfSize)) / halfSize;
    if (u_ReversedZ == 1)
        ndc.z = window.z;
    else
        ndc.z = (window.z - (u_DepthRange.x + u_DepthRange.y) * 0.5) / (u_DepthRange.z * 0.5);
    return vec4(ndc, 1.0) * (1.0 / window.w);
}
