// The environment seen in the pixel's direction, exposed, tone-mapped and
// gamma-corrected as the render state asks; it adds no bloom.
layout(location = 0) in vec3 TexCoords;
layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 gx_Highlight;

void main()
{
    vec3 color = texture(u_CubeMap, TexCoords).rgb * u_Exposure;
    FragColor = LinearToSRGB(vec4(ApplyToneMapping(color), 1.0));
    gx_Highlight = vec4(0.0);
}
