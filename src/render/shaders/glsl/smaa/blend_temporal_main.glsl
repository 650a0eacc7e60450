// With reprojection: the motion is blended like the colour, and the alpha
// carries sqrt(5 |motion|) for the temporal resolve.
uniform sampler2D u_VelocityTex;

void main()
{
    vec2 tapLow, tapHigh, mixes, portions;
    vec4 centre = texture(u_ColorTex, TexCoord);
    vec2 motion = texture(u_VelocityTex, TexCoord).rg;
    vec4 colour = centre;
    if (BlendTaps(TakenShares(), tapLow, tapHigh, mixes, portions)) {
        vec4 low = mix(centre, texture(u_ColorTex, tapLow), mixes.x);
        vec4 high = mix(centre, texture(u_ColorTex, tapHigh), mixes.y);
        colour = portions.x * low + portions.y * high;
        vec2 lowMotion = mix(motion, texture(u_VelocityTex, tapLow).rg, mixes.x);
        vec2 highMotion = mix(motion, texture(u_VelocityTex, tapHigh).rg, mixes.y);
        motion = portions.x * lowMotion + portions.y * highMotion;
    }
    FragColor = vec4(colour.rgb, sqrt(5.0 * length(motion)));
}
