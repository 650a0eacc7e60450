void main()
{
    vec2 tapLow, tapHigh, mixes, portions;
    vec4 centre = texture(u_ColorTex, TexCoord);
    if (!BlendTaps(TakenShares(), tapLow, tapHigh, mixes, portions)) {
        FragColor = centre;
        return;
    }
    vec4 low = mix(centre, texture(u_ColorTex, tapLow), mixes.x);
    vec4 high = mix(centre, texture(u_ColorTex, tapHigh), mixes.y);
    FragColor = portions.x * low + portions.y * high;
}
