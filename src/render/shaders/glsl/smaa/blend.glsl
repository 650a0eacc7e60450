// Neighbourhood blending: each pixel takes from its neighbours the shares
// the weights give it (its own -x/-y weights, and the +x/+y neighbours'
// weights of their shared edge), along the axis where the larger share is;
// the two sides are mixed in proportion to their shares.
uniform sampler2D u_ColorTex;
uniform sampler2D u_BlendTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 2) in vec4 Offset;
layout(location = 0) out vec4 FragColor;

// (from -y, from +y, from -x, from +x)
vec4 TakenShares()
{
    vec4 own = texture(u_BlendTex, TexCoord);
    float fromRight = texture(u_BlendTex, Offset.xy).a;
    float fromTop = texture(u_BlendTex, Offset.zw).g;
    return vec4(own.r, fromTop, own.b, fromRight);
}

// The two neighbours along the chosen axis and their normalised shares.
// Returns false when the pixel takes nothing.
bool BlendTaps(vec4 shares, out vec2 tapLow, out vec2 tapHigh, out vec2 mixes, out vec2 portions)
{
    vec2 texel = 1.0 / vec2(textureSize(u_ColorTex, 0));
    if (max(max(shares.x, shares.y), max(shares.z, shares.w)) < 1e-5)
        return false;
    bool alongX = max(shares.z, shares.w) > max(shares.x, shares.y);
    mixes = alongX ? shares.zw : shares.xy;
    vec2 step1 = alongX ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    tapLow = TexCoord - step1;
    tapHigh = TexCoord + step1;
    portions = mixes / (mixes.x + mixes.y);
    return true;
}
