// The shadow casters' form, without the highlight (they draw no colour).
BRDFOut BRDF(BRDFParams p)
{
    BRDFOut result;
    result.color = LinearToSRGB(ApplyToneMapping(BRDFExposed(p)));
    result.highlight = vec3(0.0);
    return result;
}
