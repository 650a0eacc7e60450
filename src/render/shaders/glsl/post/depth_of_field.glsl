// The blurred image, its alpha the depth's distance from the screen
// centre's. The target and depth scale of the circular passes are declared
// and not read; without initial values the linker drops them, as the class,
// which carries no record for them, expects.
uniform sampler2D u_Depth;
uniform sampler2D u_BlurredBackbuffer;
uniform float u_DeltaDepthScale;
uniform vec2 u_Target;

void main()
{
    float delta = abs(texture(u_Depth, vec2(0.5, 0.5)).r - texture(u_Depth, texCoord).r);
    FragColor = vec4(texture(u_BlurredBackbuffer, texCoord).rgb, clamp(smoothstep(0.0, 1.0, delta), 0.0, 1.0));
}
