// The lit colour of the fragment; it writes the bloom highlight.
vec4 Shade()
{
    float alpha;
    BRDFOut result = ShadeBRDF(alpha);
    gx_Highlight = vec4(result.highlight, 1.0);
    return vec4(result.color, alpha);
}
