// The emissive colour reaches the highlight only, never the colour.
BRDFOut BRDF(BRDFParams p)
{
    vec3 color = BRDFExposed(p);
    BRDFOut result;
    result.highlight = p.useBloom != 0 ? BloomPrefilter(color + p.emissive * u_EmissivePower * u_Exposure) : vec3(0.0);
    result.color = LinearToSRGB(ApplyToneMapping(color));
    return result;
}
