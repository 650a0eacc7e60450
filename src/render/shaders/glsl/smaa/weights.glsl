// Blending weights. For each edge of the pixel (the -y edge in the green
// channel of the edge texture, the -x edge in the red one) the run of edge
// pixels through it is walked both ways, two pixels per bilinear fetch: the
// fetch mixes the near and the far pixel of a pair 3:1, so that the search
// table turns the mixed value back into how many of the two pixels still
// belong to the run. The crossing edges found at both ends name the shape
// (none, a step on this pixel's side, a step on the neighbour's side, both),
// and the area table gives, for the two shapes and the two distances to the
// ends, the share of this pixel covered by the neighbour (x) and of the
// neighbour covered by this pixel (y). A step that continues past the next
// row is the corner of a shape rather than a stair: its blending is kept to
// a quarter.
//
// A pixel on a diagonal staircase (two or more one-pixel steps in a row at
// 45 degrees) takes its weights from the diagonal half of the area table
// instead: the staircase is walked both ways step by step, and the way it
// turns at each end (into a longer horizontal or vertical step) names the
// end's shape. Falling staircases have both edges on the step's pixel;
// rising ones the -y edge on it and the -x edge on its +x neighbour, whose
// weights are then the same shares seen from the other side.
//
// Output: (this pixel takes from -y, the -y neighbour takes from this
// pixel, this pixel takes from -x, the -x neighbour takes from this pixel).
uniform sampler2D u_EdgesTex;
uniform sampler2D u_AreaTex;
uniform sampler2D u_SearchTex;

layout(location = 0) in vec2 TexCoord;
layout(location = 1) in vec2 Pixcoord;
layout(location = 0) out vec4 FragColor;

const int kSearchSteps = 32;      // pairs of pixels walked each way
const float kCornerKept = 0.25;   // share of the blending a sharp corner keeps
const float kAreaBlock = 16.0;    // texels per distance axis of one shape pair
const float kAreaSubsampleRows = 80.0;
const vec2 kAreaSize = vec2(160.0, 560.0);
const vec2 kSearchSize = vec2(64.0, 16.0);
const int kDiagonalSteps = 16;     // steps walked each way
const float kDiagonalColumn = 80.0; // first column of the diagonal half

vec2 EdgesAt(ivec2 p)
{
    return texelFetch(u_EdgesTex, clamp(p, ivec2(0), textureSize(u_EdgesTex, 0) - 1), 0).rg;
}

// Walks the run from p in direction `along` (run flags in channel `run`, the
// crossing edges in the other one, on this pixel's row and on the row at
// -across). x: pixels of the run beyond p; y: 1 when the walk found the end,
// 0 when it stopped at the search limit.
vec2 WalkRun(ivec2 p, ivec2 along, ivec2 across, int run)
{
    vec2 size = vec2(textureSize(u_EdgesTex, 0));
    bool backward = along.x + along.y < 0;
    ivec2 near = backward ? p : p + along;
    for (int i = 0; i < kSearchSteps; ++i) {
        vec2 at = vec2(near) + 0.5 + 0.25 * vec2(along);
        float runMix = textureLod(u_EdgesTex, at / size, 0.0)[run];
        float crossMix = textureLod(u_EdgesTex, (at - 0.5 * vec2(across)) / size, 0.0)[1 - run];
        int runCode = int(round(runMix * 4.0));     // 3 near + far
        int crossCode = int(round(crossMix * 8.0)); // 3 (near crossings) + far crossings
        if (runCode == 4 && crossCode == 0) {
            near += 2 * along;
            continue;
        }
        vec2 texel = vec2(float(crossCode + (backward ? 0 : 16)) + 0.5, float(runCode) + 0.5);
        float kept = round(textureLod(u_SearchTex, texel / kSearchSize, 0.0).r * 255.0 / 127.0);
        return vec2(float(2 * i) + kept - (backward ? 1.0 : 0.0), 1.0);
    }
    return vec2(float(2 * kSearchSteps) - (backward ? 1.0 : 0.0), 0.0);
}

// The shape code of the crossing edges at the boundary in front of pixel q
// (flag pixel f): 1 a step on this side, 3 on the neighbour's side, 4 both.
float CrossingCode(ivec2 f, ivec2 across, int run)
{
    float here = EdgesAt(f)[1 - run];
    float there = EdgesAt(f - across)[1 - run];
    return round(here) + 3.0 * round(there);
}

int SubsampleIndex()
{
    return u_FrameIndice < 0 ? 0 : u_FrameIndice + 1;
}

// The weights of one edge of p: the run along `along`, the neighbour at -across.
vec2 EdgeWeights(ivec2 p, ivec2 along, ivec2 across, int run)
{
    vec2 back = WalkRun(p, -along, across, run);
    vec2 front = WalkRun(p, along, across, run);
    ivec2 first = p - int(back.x) * along;
    ivec2 last = p + int(front.x) * along;
    float shapeBack = back.y * CrossingCode(first, across, run);
    float shapeFront = front.y * CrossingCode(last + along, across, run);
    vec2 texel = kAreaBlock * vec2(shapeBack, shapeFront) + sqrt(vec2(back.x, front.x)) + 0.5;
    texel.y += kAreaSubsampleRows * float(SubsampleIndex());
    vec2 weights = textureLod(u_AreaTex, texel / kAreaSize, 0.0).rg;

    // Sharp corners at the nearer end (both when equally near).
    vec2 nearer = step(vec2(back.x, front.x), vec2(front.x, back.x));
    nearer /= nearer.x + nearer.y;
    ivec2 beyond = last + along;
    float stepHereBack = back.y * EdgesAt(first)[1 - run], stepThereBack = back.y * EdgesAt(first - across)[1 - run];
    float stepHereFront = front.y * EdgesAt(beyond)[1 - run], stepThereFront = front.y * EdgesAt(beyond - across)[1 - run];
    vec2 factor = vec2(1.0);
    factor.x -= (1.0 - kCornerKept) * (nearer.x * stepHereBack * EdgesAt(first + across)[1 - run] +
                                      nearer.y * stepHereFront * EdgesAt(beyond + across)[1 - run]);
    factor.y -= (1.0 - kCornerKept) * (nearer.x * stepThereBack * EdgesAt(first - 2 * across)[1 - run] +
                                      nearer.y * stepThereFront * EdgesAt(beyond - 2 * across)[1 - run]);
    return weights * clamp(factor, 0.0, 1.0);
}

bool EdgeAt(ivec2 q, int channel)
{
    return EdgesAt(q)[channel] > 0.5;
}

// A step of the staircase at q: falling, both edges on q; rising, the -y
// edge on q and the -x edge on q + (1, 0).
bool DiagonalStep(ivec2 q, bool rising)
{
    return EdgeAt(q, 1) && EdgeAt(rising ? q + ivec2(1, 0) : q, 0);
}

// Steps of the staircase beyond q along d: x the count, y 1 when the
// staircase ended within the search.
vec2 WalkDiagonal(ivec2 q, ivec2 d, bool rising)
{
    for (int i = 1; i <= kDiagonalSteps; ++i)
        if (!DiagonalStep(q + i * d, rising))
            return vec2(float(i - 1), 1.0);
    return vec2(float(kDiagonalSteps), 0.0);
}

// The shape at the last step e of a walk along d: 1 when the staircase
// turns so that the line passes towards the step's pixel side (the pixel
// on the -y edge), 2 towards the other side, 0 neither or both.
float DiagonalEnd(ivec2 e, ivec2 d, bool rising)
{
    bool flatTurn, steepTurn;
    bool forward = d.x > 0;
    if (!rising) {
        flatTurn = forward ? EdgeAt(e + ivec2(1, 0), 1) : EdgeAt(e + d, 1);
        steepTurn = forward ? EdgeAt(e + ivec2(0, -1), 0) : EdgeAt(e + d + ivec2(1, 0), 0);
    } else {
        flatTurn = forward ? EdgeAt(e + d, 1) : EdgeAt(e + ivec2(-1, 0), 1);
        steepTurn = forward ? EdgeAt(e + d, 0) : EdgeAt(e + ivec2(0, -1), 0);
    }
    if (flatTurn == steepTurn)
        return 0.0;
    // Falling: a flat turn at the forward end or a steep one at the
    // backward end pulls the line towards the step's pixel; rising: a
    // steep turn at the forward end or a flat one at the backward end.
    bool towardsPixel = rising ? (forward ? steepTurn : flatTurn) : (forward ? flatTurn : steepTurn);
    return towardsPixel ? 1.0 : 2.0;
}

// The shares of the staircase step q (this pixel takes, the neighbour
// takes, for the step's pixel); false when q is not on a staircase of two
// steps or more.
bool DiagonalWeights(ivec2 q, bool rising, out vec2 shares)
{
    shares = vec2(0.0);
    if (!DiagonalStep(q, rising))
        return false;
    ivec2 d = rising ? ivec2(1, 1) : ivec2(1, -1);
    vec2 back = WalkDiagonal(q, -d, rising);
    vec2 front = WalkDiagonal(q, d, rising);
    if (back.x + front.x < 1.0)
        return false;
    float shapeBack = back.y * DiagonalEnd(q - int(back.x) * d, -d, rising);
    float shapeFront = front.y * DiagonalEnd(q + int(front.x) * d, d, rising);
    vec2 texel = vec2(kDiagonalColumn, 0.0) + kAreaBlock * vec2(shapeBack, shapeFront) +
                 min(vec2(back.x, front.x), vec2(kAreaBlock - 1.0)) + 0.5;
    texel.y += kAreaSubsampleRows * float(SubsampleIndex());
    shares = textureLod(u_AreaTex, texel / kAreaSize, 0.0).rg;
    return true;
}

void main()
{
    ivec2 p = ivec2(floor(Pixcoord));
    vec2 edges = texture(u_EdgesTex, TexCoord).rg;
    vec4 weights = vec4(0.0);
    vec2 diagonal;
    if (edges.g > 0.5) {
        if (DiagonalWeights(p, false, diagonal) || DiagonalWeights(p, true, diagonal))
            weights.xy = diagonal;
        else
            weights.xy = EdgeWeights(p, ivec2(1, 0), ivec2(0, 1), 1);
    }
    if (edges.r > 0.5) {
        if (DiagonalWeights(p, false, diagonal))
            weights.zw = diagonal;
        else if (DiagonalWeights(p - ivec2(1, 0), true, diagonal))
            weights.zw = diagonal.yx; // this pixel is on the other side
        else
            weights.zw = EdgeWeights(p, ivec2(0, 1), ivec2(1, 0), 0);
    }
    FragColor = weights;
}
