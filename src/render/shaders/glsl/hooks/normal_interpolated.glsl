// The interpolated normal (not renormalised here), perturbed by the normal
// map when normal mapping is on.
vec3 GetNormal_Default(vec3 wsViewDir, vec2 uv)
{
    return PerturbNormal(nNormal, wsViewDir, uv);
}
