// Matrices and colours: the per-frame costs of the camera and scene passes
// (product, inverse, point transform) and of the element colours.
#include "core/colour.h"
#include "core/matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Chains two rotations, a translation and an unequal scale onto the identity, so the matrix
// benchmarks work on neither an identity nor a plain diagonal matrix.
MAT4D General()
{
    MAT4D m;
    m.Identity();
    m.RotateX(std::cos(0.3), std::sin(0.3));
    m.RotateY(std::cos(1.1), std::sin(1.1));
    m.Translate(1, 2, 3);
    m.Scale(2, 3, 4);
    return m;
}

void BM_Mat4dMultiply(benchmark::State& state)
{
    MAT4D a = General(), b = General(), out;
    for (auto _ : state) {
        MAT4D::Multiply(a, b, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4dMultiply);

void BM_Mat4dInvert(benchmark::State& state)
{
    MAT4D a = General(), out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Invert(out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4dInvert);

void BM_Mat4dTransformPoint(benchmark::State& state)
{
    MAT4D a = General();
    VEC3D p{1, 2, 3};
    for (auto _ : state) {
        // Each result is the next input, so the calls form a dependency chain and the time is that
        // of one call after another, not of overlapped ones.
        p = a.TransformPoint(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Mat4dTransformPoint);

void BM_ColourShiftHsv(benchmark::State& state)
{
    uint32_t colour = 0xFF3366CCu;
    for (auto _ : state) {
        // The shifted colour is fed back as the next input; only the first of the three shifts is
        // non-zero.
        colour = ColourShiftHsv(colour, 0.01f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(colour);
    }
}
BENCHMARK(BM_ColourShiftHsv);

} // namespace
