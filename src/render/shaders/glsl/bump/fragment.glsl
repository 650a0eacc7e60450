// The bump map's normal against the fixed light: a white light without
// ambient on a white material, so the light factor is the clamped cosine.
layout(location = 0) in vec2 TexCoord;
layout(location = 1) in vec3 vertex_to_light_vector_0;

layout(location = 0) out vec4 gx_FragColor;

uniform sampler2D BumpTex;
uniform sampler2D u_Texture;

const vec4 kLightDiffuse = vec4(1.0);
const vec4 kLightAmbient = vec4(0.0);
const vec4 kMaterialDiffuse = vec4(1.0);
const vec4 kMaterialAmbient = vec4(0.0);

void main()
{
    vec3 bump = texture(BumpTex, TexCoord).rgb * 2.0 - 1.0;
    bump = vec3(-bump.y, bump.z, bump.x);
    float d = clamp(dot(bump, vertex_to_light_vector_0), 0.0, 1.0);
    vec4 light = clamp(kLightAmbient * kMaterialAmbient + kLightDiffuse * kMaterialDiffuse * d, 0.0, 1.0);
    vec4 texel = texture(u_Texture, TexCoord);
    gx_FragColor = vec4(texel.rgb * light.rgb, 1.0 - (1.0 - texel.a) * (1.0 - light.a));
}
