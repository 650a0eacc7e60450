// Temporal resolve: the anti-aliased frame mixed with the previous one,
// fetched where the pixel was a frame ago. The motion the 3D programs write
// is a difference of normalised device coordinates: half of it in texture
// coordinates. Pixels whose motion changed much between the frames (the
// alphas carry sqrt(5 |motion|)) keep less of the previous frame.
uniform sampler2D u_ColorTex;
uniform sampler2D u_PreviousColorTex;
uniform sampler2D u_VelocityTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

void main()
{
    vec4 current = texture(u_ColorTex, TexCoord);
    vec2 back = -0.5 * texture(u_VelocityTex, TexCoord).rg;
    vec4 previous = texture(u_PreviousColorTex, TexCoord + back);
    float delta = abs(current.a * current.a - previous.a * previous.a) / 5.0;
    float weight = 0.5 * clamp(1.0 - sqrt(delta) * 30.0, 0.0, 1.0);
    FragColor = vec4(mix(current.rgb, previous.rgb, weight), 1.0);
}
