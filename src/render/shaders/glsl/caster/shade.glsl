// The casters' form of Shade, without the highlight; they never call it.
vec4 Shade()
{
    float alpha;
    BRDFOut result = ShadeBRDF(alpha);
    return vec4(result.color, alpha);
}
