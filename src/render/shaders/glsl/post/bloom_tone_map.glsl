// The bloom image scaled by its intensity, black when bloom is off; the
// alpha is the bloom's.
uniform sampler2D u_Bloom;

void main()
{
    vec4 bloom = texture(u_Bloom, texCoord);
    vec3 color = u_UseBloom != 0 ? bloom.rgb * u_BloomIntensity : vec3(0.0);
    FragColor = vec4(color, max(0.0, bloom.a));
}
