// The bump-mapped surface: the light is fixed along the object's x axis,
// expressed in the vertex's tangent frame (tangent, normal, bitangent).
layout(std140) uniform Uniforms
{
    mat4 u_ProjectionMatrix;
    mat4 u_ViewMatrix;
    mat4 u_ModelMatrix;
};

in vec3 a_Pos;
in vec2 a_TexCoord;
in vec3 a_Normal;
in vec4 a_tangent; // xyz the tangent, w the handedness

layout(location = 0) out vec2 TexCoord;
layout(location = 1) out vec3 vertex_to_light_vector_0;

void main()
{
    gl_Position = u_ProjectionMatrix * u_ViewMatrix * u_ModelMatrix * vec4(a_Pos, 1.0);
    TexCoord = a_TexCoord;
    vec3 n = normalize(a_Normal);
    vec3 t = a_tangent.xyz;
    vec3 b = a_tangent.w * cross(t, n);
    vertex_to_light_vector_0 = normalize(vec3(t.x, n.x, b.x));
}
