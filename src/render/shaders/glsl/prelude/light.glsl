struct LIGHT
{
    vec3 SourcePos;
    vec3 SpotDirection;
    vec4 Diffuse;
    vec4 Ambient;
};
