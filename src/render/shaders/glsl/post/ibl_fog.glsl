// Fog by distance and height; its colour is the environment seen through
// the pixel when u_FOGColor is (-1, -1, -1).
uniform sampler2D u_Depth;

layout(std140) uniform FogUniforms
{
    vec3 u_FOGColor;
    vec3 u_FOGRange;
    float u_FOGPower;
    float u_FOGDensity;
    float u_FOGRoughness;
};

void main()
{
    float d = texture(u_Depth, texCoord).r;
    float z = u_ReversedZ == 1 ? 1.0 - d : d;
    float w = LinearizeDepth(z, u_DepthLimits.x, u_DepthLimits.y);
    float fz = smoothstep(u_FOGRange.x, u_FOGRange.y, w);
    vec4 world = u_InvViewMatrix * u_InvProjectionMatrix * WindowToClip(vec4(texCoord * u_Viewport.zw, d, 1.0));
    vec3 P = world.xyz / world.w;
    float fa = 1.0 - smoothstep(0.0, u_FOGRange.z, P.y);
    vec3 E = -(u_ViewMatrix[3].xyz * mat3(u_ViewMatrix));
    vec3 V = normalize(P - E);
    vec3 color = u_FOGColor;
    if (u_FOGColor == vec3(-1.0))
        color = LinearToSRGB(ApplyToneMapping(textureLod(u_EnvMapPrefiltered, V, u_FOGRoughness * 8.0).rgb));
    float a = (1.0 - exp(-fz * u_FOGPower * fa)) * u_FOGDensity;
    FragColor = vec4(color, a);
}
