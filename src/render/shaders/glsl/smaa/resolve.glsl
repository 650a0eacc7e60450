// Temporal resolve: the anti-aliased frame mixed with the previous one where
// the pixel was a frame ago; pixels whose motion changed much between the
// frames keep less of the previous one. The picture is opaque.
uniform sampler2D u_ColorTex;
uniform sampler2D u_PreviousColorTex;
uniform sampler2D u_VelocityTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

void main()
{
    FragColor = vec4(SMAAResolvePS(TexCoord, u_ColorTex, u_PreviousColorTex, u_VelocityTex).rgb, 1.0);
}
