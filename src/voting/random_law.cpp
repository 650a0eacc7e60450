// RANDOM_LAW_t, the shared law state, permutations and cumulative curves.
//
// Every field and every intermediate value is float32 on purpose: the draws
// compare a density against a drawn height, and a wider type would take the
// other branch now and then and lose step with the random stream.
#include "voting/random_law.h"

#include "core/frame_array.h"

#include <cmath>

uint32_t g_RandomLawState = kLawRandomSeed;

namespace {

constexpr float kDegenerateHeight = 100000.0f;
constexpr float kLawThird = 0.33333334f;
constexpr float kLawOuterFactor = 2.5f;

// One step of the shared state, as a 24-bit count (exact in a float32).
float NextLawCount()
{
    g_RandomLawState = g_RandomLawState * 214013u + 2531011u;
    return static_cast<float>((g_RandomLawState >> 8) % 16777215u);
}

} // namespace

float NextLawUniform()
{
    return NextLawCount() * kLawScale;
}

//-------------------------------------------------------------------------
// [SECTION] RANDOM_LAW_t
//-------------------------------------------------------------------------

void RANDOM_LAW_t::Set(float a, float b, float c)
{
    const float w = b - a;
    const float v = c - a;
    innerLeft = a - w;
    outerLeft = a - v;
    centre = a;
    innerRight = b;
    outerRight = c;
    // (b + c) - (outerLeft + innerLeft) is 2 * (w + v): a law whose plateau
    // and slope cancel out has no area either and is treated as degenerate.
    const float span = (b + c) - (outerLeft + innerLeft);
    const bool degenerate = c == a || span == 0.0f;
    height = degenerate ? kDegenerateHeight : 2.0f / span;
    // A slope of no width (inner == outer) is a vertical edge: the density
    // never reads it, and the field keeps a finite value.
    slope = (degenerate || c == b) ? -kDegenerateHeight : -height / (c - b);
    horizontalScale = v * kLawScale;
    verticalScale = kLawScale * height;
    plateauHalfWidth = w;
    draw = degenerate ? &RANDOM_LAW_t::DrawCentre : &RANDOM_LAW_t::DrawTrapezoid;

    const float plateauArea = degenerate ? 1.0f : 2.0f * w * height;
    const float slopeArea = degenerate ? 0.0f : 0.5f * height * (c - b);
    const float leftMass = slopeArea - 0.5f * Density(lower) * (lower - outerLeft);
    const float rightMass = slopeArea - 0.5f * Density(upper) * (c - upper);
    const float total = plateauArea + leftMass + rightMass;
    // Bounds that leave the law no mass (both at the centre of a law without
    // plateau) give no side the advantage.
    leftProbability = (total > 0.0f && std::isfinite(total)) ? (0.5f * plateauArea + leftMass) / total : 0.5f;

    rightReach = (upper < c && v != 0.0f) ? (upper - a) / v : 1.0f;
    leftReach = (lower > outerLeft && v != 0.0f) ? (a - lower) / v : 1.0f;
}

void RANDOM_LAW_t::SetCentred(float centreValue, float spread, float lowerBound, float upperBound)
{
    lower = lowerBound;
    upper = upperBound;
    Set(centreValue, centreValue + spread * kLawThird, centreValue + spread * kLawOuterFactor);
}

float RANDOM_LAW_t::Density(float x) const
{
    if (innerLeft < x && x < innerRight)
        return height;
    if (x >= outerRight || x <= outerLeft)
        return 0.0f;
    const float d = height + slope * (std::fabs(x - centre) - plateauHalfWidth);
    return d > 0.0f ? d : 0.0f;
}

float RANDOM_LAW_t::Draw()
{
    return draw ? draw(this) : centre;
}

float RANDOM_LAW_t::DrawWithin(float lowerBound, float upperBound)
{
    float x = centre;
    for (int32_t tries = 0; tries < kLawMaxTries; ++tries) {
        x = Draw();
        if (lowerBound <= x && x <= upperBound)
            return x;
    }
    // Unreachable bounds (or a broken law): the nearest bound, never a value outside.
    if (!(x >= lowerBound))
        return lowerBound;
    return upperBound;
}

float RANDOM_LAW_t::DrawTrapezoid(RANDOM_LAW_t* law)
{
    // The side is drawn once: the rejection loop below stays on it.
    const bool left = NextLawUniform() <= law->leftProbability;
    const float reach = left ? law->leftReach : law->rightReach;
    float x = law->centre;
    for (int32_t tries = 0; tries < kLawMaxTries; ++tries) {
        const float offset = reach * NextLawCount() * law->horizontalScale;
        x = left ? law->centre - offset : law->centre + offset;
        const float v = NextLawCount() * law->verticalScale;
        if (!(law->Density(x) < v))
            return x;
    }
    return x;
}

float RANDOM_LAW_t::DrawCentre(RANDOM_LAW_t* law)
{
    return law->centre;
}

void RANDOM_LAW_t::FitPeak(const float* points, int32_t count)
{
    if (count <= 0 || !points)
        return;
    int32_t peak = 0;
    for (int32_t i = 1; i < count; ++i)
        if (points[2 * i + 1] > points[2 * peak + 1])
            peak = i;
    const float peakX = points[2 * peak];
    float d0 = 0.0f;
    if (count >= 2) {
        const bool hasLeft = peak > 0;
        const bool hasRight = peak < count - 1;
        const float leftY = hasLeft ? points[2 * (peak - 1) + 1] : -1.0f;
        const float rightY = hasRight ? points[2 * (peak + 1) + 1] : -1.0f;
        // The missing neighbour's -1.0 can only win against a value below -1:
        // the existing neighbour is taken then, never a point outside the list.
        if ((leftY > rightY && hasLeft) || !hasRight)
            d0 = peakX - points[2 * (peak - 1)];
        else
            d0 = points[2 * (peak + 1)] - peakX;
    }
    const float spread = (peakX + d0) * 3.0f - peakX;
    Set(peakX, peakX + spread * kLawThird, peakX + spread * kLawOuterFactor);
}

//-------------------------------------------------------------------------
// [SECTION] Permutations and cumulative curves
//-------------------------------------------------------------------------

void DrawPermutation(const RANDOM_LAW_t& law, void** array, int32_t length)
{
    if (!array || length <= 0)
        return;
    // Only the bounds change: the side probability and the reaches stay those
    // computed with the law's own bounds.
    RANDOM_LAW_t cut = law;
    cut.lower = 0.0f;
    cut.upper = 0.999f;
    FRAME_ARRAY<void*> pool = FRAME_ARRAY<void*>::CreateReserved(length);
    for (int32_t k = 0; k < length; ++k)
        *pool.Push() = array[k];
    int32_t size = length;
    for (int32_t k = 0; k < length; ++k) {
        const float x = cut.DrawWithin(0.0f, 0.999f);
        int32_t i = static_cast<int32_t>(x * static_cast<float>(size));
        if (i >= size)
            i = size - 1;
        if (i < 0)
            i = 0;
        array[k] = pool[i];
        pool[i] = pool[size - 1];
        --size;
    }
}

float CurveValueAt(int32_t count, const RANDOM_LAW_t& law, float position)
{
    if (count < 1 || !(position >= 0.0f) || position > static_cast<float>(count))
        return 0.0f;
    const bool flat = law.plateauHalfWidth == 0.0f;
    FRAME_ARRAY<float> table = FRAME_ARRAY<float>::CreateReserved(count);
    table.Grow(count);
    table[count - 1] = flat ? 1.0f : 0.0f;
    for (int32_t i = count - 2; i >= 0; --i)
        table[i] = flat ? 1.0f : law.Density(static_cast<float>(i)) + table[i + 1];
    const int32_t i = static_cast<int32_t>(position);
    // Past the table the cumulative value keeps its last step: 1.0 for a law
    // without plateau, 0 otherwise (a single option read at 0.5 gives 1.0).
    const float beyond = flat ? 1.0f : 0.0f;
    const float at = i < count ? table[i] : beyond;
    if (position == static_cast<float>(i))
        return at;
    const float next = i + 1 < count ? table[i + 1] : beyond;
    return (at + next) * 0.5f;
}
