// The programs that never shade have no normal of their own.
vec3 GetNormal_Default(vec3 wsViewDir, vec2 uv)
{
    return vec3(0.0, 1.0, 0.0);
}
