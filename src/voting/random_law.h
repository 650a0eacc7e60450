// RANDOM_LAW_t: the truncated symmetric trapezoid law from which the vote
// workbench draws everything that varies among voters (grade curves, ranking
// orders, show orders, research amounts), the process-wide random state that
// every draw advances, and the permutations and cumulative curves built on
// the laws.
//
// Index of this file:
// [SECTION] Shared random state
// [SECTION] RANDOM_LAW_t
// [SECTION] Permutations and cumulative curves
//
// Single-threaded: the laws and the shared state are used on the viewer
// thread, under the memory lock.
#pragma once

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Shared random state
//-------------------------------------------------------------------------

// The float32 with bits 0x33800001: one step of a 24-bit draw, and the scale
// of the law's horizontal and vertical draws.
constexpr float kLawScale = 5.9604652e-8f;
constexpr uint32_t kLawRandomSeed = 0x5EED5EEDu;

// The state shared by every law draw of the process: 0x5EED5EED at start and
// never reseeded by the program, so that a run's data sets and simulations
// follow from start-up. Tests save and restore it around their draws.
extern uint32_t g_RandomLawState;

// Advances the shared state (s = s * 214013 + 2531011) and answers
// ((s >> 8) % 16777215) * kLawScale, a value in [0, 1).
float NextLawUniform();

//-------------------------------------------------------------------------
// [SECTION] RANDOM_LAW_t
//-------------------------------------------------------------------------

struct RANDOM_LAW_t;
using RANDOM_LAW_DRAW = float (*)(RANDOM_LAW_t* law);

// The density is a plateau of height `height` on (innerLeft, innerRight)
// with linear slopes down to 0 at outerLeft and outerRight; draws are cut to
// [lower, upper] by the callers, who draw again until a value lies inside.
struct RANDOM_LAW_t {
    float lower = 0.0f;
    float upper = 0.0f;
    float outerLeft = 0.0f;
    float innerLeft = 0.0f;
    float centre = 0.0f;
    float innerRight = 0.0f;
    float outerRight = 0.0f;
    float height = 0.0f;
    float horizontalScale = 0.0f;
    float verticalScale = 0.0f;
    float slope = 0.0f;
    float plateauHalfWidth = 0.0f;
    float leftProbability = 0.0f;
    float leftReach = 0.0f;
    float rightReach = 0.0f;
    RANDOM_LAW_DRAW draw = nullptr; // null: an all-zero law that nobody draws from

    // Derives every field but the bounds from the centre, the inner bound
    // (end of the plateau) and the outer bound (end of the slope). The law is
    // degenerate when outer equals centre: its draws return the centre.
    void Set(float centreValue, float inner, float outer);
    // Bounds, then Set(centre, centre + spread * 0.33333334, centre + spread * 2.5).
    void SetCentred(float centreValue, float spread, float lowerBound, float upperBound);
    float Density(float x) const;
    // One value through the draw function; the centre for a law without one.
    float Draw();
    // Draws again until lowerBound <= value <= upperBound. The retries are
    // bounded: a law that cannot reach the bounds gives the nearest bound.
    float DrawWithin(float lowerBound, float upperBound);
    // Centres the law on the highest of count (x, y) points (2 * count floats).
    void FitPeak(const float* points, int32_t count);
    bool IsDegenerate() const { return draw == &RANDOM_LAW_t::DrawCentre; }

    // The draw functions: rejection sampling on the shared state, and the
    // degenerate law's constant.
    static float DrawTrapezoid(RANDOM_LAW_t* law);
    static float DrawCentre(RANDOM_LAW_t* law);
};

// Upper bound on the tries of one rejection loop (a draw, or a draw within
// bounds): far above what a sound law needs, it keeps a law with broken
// fields from hanging the program.
constexpr int32_t kLawMaxTries = 100000;

//-------------------------------------------------------------------------
// [SECTION] Permutations and cumulative curves
//-------------------------------------------------------------------------

// Permutes length pointers in place: position k takes the pool entry at
// index x * (pool size), x drawn from a copy of the law cut to [0, 0.999];
// the taken entry is replaced by the pool's last. A law whose draws are
// always 0 gives first, last, last-but-one, ...
void DrawPermutation(const RANDOM_LAW_t& law, void** array, int32_t length);
template <typename T>
void DrawPermutation(const RANDOM_LAW_t& law, T** array, int32_t length)
{
    DrawPermutation(law, reinterpret_cast<void**>(array), length);
}

// The cumulative density of the law from the top, at a position: the table
// t[n-1] = 0, t[i] = Density(i) + t[i+1] (all 1.0 for a law without
// plateau), read at x (the mean of two neighbours for a fractional x; past
// the last entry the table keeps its last step). 0 for count < 1 or a
// position outside [0, count].
float CurveValueAt(int32_t count, const RANDOM_LAW_t& law, float position);
