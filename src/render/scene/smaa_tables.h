// The two look-up tables of the anti-aliasing pass, computed here at
// start-up (the same bytes on every run and every machine):
//
// Area table, 160 x 560 texels of two bytes (red, green). Seven blocks of 80
// rows, one per sub-sample offset (SmaaSubsampleOffset). In a block, the
// left 80 columns hold the straight runs: the 16 x 16 square at (16 a, 16 b)
// is the pair of end shapes (a at the run's start, b at its end: 0 plain, 1
// a step on the pixel's side, 3 a step on the neighbour's side, 4 both; 2 is
// left empty), and texel (i, j) of a square the pixel at distance i^2 from
// the start and j^2 from the end. Red is the share of the pixel covered by
// the neighbour's side, green the share of the neighbour covered by the
// pixel's side. The right 80 columns hold the diagonal staircases (runs of
// one-pixel steps at 45 degrees): the 16 x 16 square at (80 + 16 a, 16 b) is
// the pair of end shapes (a at the start, b at the end: 0 the staircase
// stops or goes on past the search, 1 it turns so that the outline there
// passes half a step towards the pixel's side, 2 half a step towards the
// neighbour's side; 3 and 4 are left empty), and texel (i, j) of a square
// the step at i steps from the start and j from the end (linear, 0 to 15).
// Red and green as in the left half.
//
// Search table, 64 x 16 bytes: texel (c + 16 f, r) is how many of the two
// pixels of the last fetched pair still belong to a run (times 127), for
// the walk backwards (f = 0) or forwards (f = 1), where r = 3 near + far of
// the run flags and c = 3 near + far of the crossing-edge counts (0 to 2
// each, both rows).
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kSmaaAreaWidth = 160;
constexpr int32_t kSmaaAreaHeight = 560;
constexpr int32_t kSmaaSearchWidth = 64;
constexpr int32_t kSmaaSearchHeight = 16;

// The vertical shift of the reconstructed edge line for sub-sample index
// 0 to 6.
double SmaaSubsampleOffset(int32_t index);

// The two shares of a pixel on a run: start and end shapes (0, 1, 3, 4 as
// above), distances from the start and to the end in pixels, and the offset.
struct SMAA_SHARES {
    double pixelTakes = 0.0;     // of the neighbour's side
    double neighbourTakes = 0.0; // of the pixel's side
};
SMAA_SHARES SmaaRunShares(int32_t startShape, int32_t endShape, double fromStart, double toEnd, double offset);

// The two shares of a pixel on a diagonal staircase: start and end shapes
// (0, 1, 2 as above), steps from the start and to the end, and the offset.
SMAA_SHARES SmaaDiagonalShares(int32_t startShape, int32_t endShape, double fromStart, double toEnd, double offset);

// Pixels of the last pair that belong to the run (0, 1 or 2).
int32_t SmaaSearchKept(bool forward, int32_t runCode, int32_t crossCode);

std::vector<uint8_t> BuildSmaaAreaTable();   // 160 * 560 * 2 bytes
std::vector<uint8_t> BuildSmaaSearchTable(); // 64 * 16 bytes
