// The fragment's world position rebuilt from its window position, and the
// camera's world position.

vec4 ConvertFragCoordTo_gl_Position()
{
    float w = 1.0 / gl_FragCoord.w;
    vec3 divisor;
    vec3 offset;
    if (u_ReversedZ == 1) {
        divisor = vec3(u_Viewport.zw * 0.5, 1.0);
        offset = vec3(u_Viewport.xy + u_Viewport.zw * 0.5, 0.0);
    } else {
        divisor = vec3(u_Viewport.zw * 0.5, u_DepthRange.z * 0.5);
        offset = vec3(u_Viewport.xy + u_Viewport.zw * 0.5, (u_DepthRange.x + u_DepthRange.y) * 0.5);
    }
    vec3 ndc = (gl_FragCoord.xyz - offset) / divisor;
    return vec4(ndc, 1.0) * w;
}

vec4 unproject()
{
    return u_InvViewMatrix * u_InvProjectionMatrix * ConvertFragCoordTo_gl_Position();
}

vec3 GetWorldPos()
{
    vec4 p = unproject();
    return p.xyz / p.w;
}

// -t R for the view matrix's translation t (a row vector) and rotation R.
vec3 GetCameraPos()
{
    return -(u_ViewMatrix[3].xyz * mat3(u_ViewMatrix));
}
