// A CPU evaluation of the ambient-occlusion pass on a whole depth buffer,
// written per texel from the pass's rules rather than per work group: the
// linear depth and its levels (texels past a level's edge take the clamped
// source the dispatch reads), the occlusion of each level from the
// deinterleaved atlas (reads clamped to a slice's edge), and the blur and bilateral
// upsample with clamped reads. Each stored occlusion is rounded to 8 bits
// as the R8 targets store it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mssao_model {

struct PLANE {
    int32_t w = 0, h = 0;
    std::vector<float> v;
    PLANE() = default;
    PLANE(int32_t width, int32_t height, float fill = 0.0f) : w(width), h(height), v(size_t(width) * size_t(height), fill) {}
    float& at(int32_t x, int32_t y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
    // Clamped to the edge.
    float clamped(int32_t x, int32_t y) const
    {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return v[size_t(y) * size_t(w) + size_t(x)];
    }
};

struct SETTINGS {
    double nearPlane = 0.5, farPlane = 100.0;
    int32_t reversed = 0;
    float tanHalfFov = 0.57735f;
    float rejectionFalloff = 10.0f, intensity = 0.5f;
    float blurTolerance = -7.76f, upsampleTolerance = -12.0f, noiseFilterTolerance = 0.0f;
};

inline int32_t Extent(int32_t size, int32_t shift)
{
    return (size + (1 << shift) - 1) >> shift;
}

inline float Unorm8(float v)
{
    return float(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) / 255.0f;
}

inline float Linear(float raw, const SETTINGS& s)
{
    double d = raw;
    if (s.reversed)
        d = 1.0 - d;
    if (d > 0.9999999)
        return 100000.0f;
    return float(s.nearPlane * s.farPlane / (s.farPlane + d * (s.nearPlane - s.farPlane)));
}

// One level of depth: the value at any non-negative texel, as the dispatch
// writes it (also past the level's size, where the atlas still has room).
struct LEVELS {
    PLANE linear;     // full resolution
    int32_t quarterW = 0, quarterH = 0;
    float Value(int32_t level, int32_t x, int32_t y) const
    {
        switch (level) {
        case 1: return linear.clamped(2 * x, 2 * y);
        case 2: return linear.clamped(4 * x, 4 * y);
        case 3: return Value(2, std::min(2 * x, quarterW - 1), std::min(2 * y, quarterH - 1));
        default: return Value(2, std::min(4 * x, quarterW - 1), std::min(4 * y, quarterH - 1));
        }
    }
    PLANE Level(int32_t level) const
    {
        PLANE p(Extent(linear.w, level), Extent(linear.h, level));
        for (int32_t y = 0; y < p.h; ++y)
            for (int32_t x = 0; x < p.w; ++x)
                p.at(x, y) = Value(level, x, y);
        return p;
    }
};

inline float TestSamplePair(float front, float invRange, float rejectFadeoff, float a, float b)
{
    const float d1 = a * invRange - front, d2 = b * invRange - front;
    const float p1 = std::clamp(rejectFadeoff * d1, 0.0f, 1.0f), p2 = std::clamp(rejectFadeoff * d2, 0.0f, 1.0f);
    return std::clamp(d1, p2, 1.0f) + std::clamp(d2, p1, 1.0f) - p1 * p2;
}

// The occlusion of level `level` (1 = 1/2 ... 4 = 1/16), stored as 8 bits.
inline PLANE Occlusion(const LEVELS& levels, int32_t level, const SETTINGS& s, const float thickness[12],
                       const float weights[12])
{
    const int32_t aw = Extent(levels.linear.w, level + 2), ah = Extent(levels.linear.h, level + 2);
    const int32_t ow = Extent(levels.linear.w, level), oh = Extent(levels.linear.h, level);
    const float invRangeFactor = 1.0f / (s.tanHalfFov * 20.0f / float(aw));
    const float reject = -1.0f / s.rejectionFalloff;
    PLANE out(ow, oh);
    for (int32_t y = 0; y < oh; ++y)
        for (int32_t x = 0; x < ow; ++x) {
            const int32_t ax = x >> 2, ay = y >> 2, sx = x & 3, sy = y & 3;
            // Atlas texel (ax + dx, ay + dy) of this slice, clamped to the
            // atlas: level texel 4 (ax + dx) + sx.
            auto depth = [&](int32_t dx, int32_t dy) {
                const int32_t tx = std::clamp(ax + dx, 0, aw - 1), ty = std::clamp(ay + dy, 0, ah - 1);
                return levels.Value(level, 4 * tx + sx, 4 * ty + sy);
            };
            const float invDepth = 1.0f / depth(0, 0);
            auto samples = [&](int32_t px, int32_t py, int32_t entry) {
                const float invThickness = invRangeFactor / thickness[entry];
                const float invRange = invThickness * invDepth, front = invThickness - 0.5f;
                auto pair = [&](int32_t ox, int32_t oy) {
                    return TestSamplePair(front, invRange, reject, depth(ox, oy), depth(-ox, -oy));
                };
                if (py == 0)
                    return 0.5f * (pair(px, 0) + pair(0, px));
                if (px == py)
                    return 0.5f * (pair(-px, px) + pair(px, px));
                return 0.25f * (pair(px, py) + pair(-px, py) + pair(py, px) + pair(-py, px));
            };
            const struct { int32_t x, y, entry; } kSamples[7] = {{2, 0, 1}, {4, 0, 3}, {1, 1, 4}, {2, 2, 8},
                                                                  {3, 3, 11}, {1, 3, 6}, {2, 4, 10}};
            float ao = 0.0f;
            for (const auto& k : kSamples)
                ao += weights[k.entry] * samples(k.x, k.y, k.entry);
            out.at(x, y) = Unorm8((1.0f - s.intensity) + ao * s.intensity);
        }
    return out;
}

inline float SmartBlur(float a, float b, float c, float d, float e, bool left, bool middle, bool right)
{
    b = left || middle ? b : c;
    a = left ? a : b;
    d = right || middle ? d : c;
    e = right ? e : d;
    return ((a + e) / 2.0f + b + c + d) / 4.0f;
}

// The low occlusion blurred, then upsampled onto the high depth (times the
// high occlusion when given), stored as 8 bits.
inline PLANE Upsample(const PLANE& lowDepth, const PLANE& lowAO, const PLANE& highDepth, const PLANE* highAO,
                      const SETTINGS& s)
{
    const float L = float(lowDepth.w);
    const float b = 1.0f - std::pow(10.0f, s.blurTolerance) * 1920.0f / L;
    const float kBlur = b * b, step = 1920.0f / L;
    const float kUp = std::pow(10.0f, s.upsampleTolerance);
    const float kNoise = 1.0f / (std::pow(10.0f, s.noiseFilterTolerance) + kUp);
    auto inverse = [&](int32_t x, int32_t y) { return 1.0f / lowDepth.clamped(x, y); };
    auto compare = [&](float d1, float d2) {
        const float t = d1 * d2 + step;
        return t * t > (d1 * d1 + step) * (d2 * d2 + step) * kBlur;
    };
    // Five values along a line through (x, y) and the three flags of their
    // depth steps.
    auto blurLine = [&](auto value, auto depthAt) {
        float a[5], d[5];
        for (int i = 0; i < 5; ++i) {
            a[i] = value(i - 2);
            d[i] = depthAt(i - 2);
        }
        return SmartBlur(a[0], a[1], a[2], a[3], a[4], compare(d[1] - d[0], d[2] - d[1]),
                         compare(d[2] - d[1], d[3] - d[2]), compare(d[3] - d[2], d[4] - d[3]));
    };
    auto hAt = [&](int32_t x, int32_t y) {
        return blurLine([&](int i) { return lowAO.clamped(x + i, y); }, [&](int i) { return inverse(x + i, y); });
    };
    auto blurred = [&](int32_t x, int32_t y) {
        return blurLine([&](int i) { return hAt(x, y + i); }, [&](int i) { return inverse(x, y + i); });
    };
    // Centred on every texel the upsample reads, one past each edge too
    // (whose reads are clamped).
    PLANE lowBlurred(lowDepth.w + 2, lowDepth.h + 2);
    for (int32_t y = -1; y <= lowDepth.h; ++y)
        for (int32_t x = -1; x <= lowDepth.w; ++x)
            lowBlurred.at(x + 1, y + 1) = blurred(x, y);
    PLANE out(highDepth.w, highDepth.h);
    for (int32_t Y = 0; Y < out.h; ++Y)
        for (int32_t X = 0; X < out.w; ++X) {
            const int32_t dx = (X + 1) >> 1, dy = (Y + 1) >> 1;
            const int32_t ownX = X >> 1, ownY = Y >> 1;
            const float hiDepth = highDepth.clamped(X, Y);
            const float hiAO = highAO ? highAO->clamped(X, Y) : 1.0f;
            // The own texel weighs 9, the diagonal one 1, the others 3.
            float weights[4], values[4];
            int n = 0;
            const int32_t order[4][2] = {{ownX, ownY}, {ownX == dx ? dx - 1 : dx, ownY},
                                         {ownX == dx ? dx - 1 : dx, ownY == dy ? dy - 1 : dy},
                                         {ownX, ownY == dy ? dy - 1 : dy}};
            const float base[4] = {9.0f, 3.0f, 1.0f, 3.0f};
            for (const auto& o : order) {
                const float lowD = lowDepth.clamped(o[0], o[1]);
                weights[n] = base[n] / (std::fabs(hiDepth - lowD) + kUp);
                values[n] = lowBlurred.at(std::clamp(o[0], -1, lowDepth.w) + 1, std::clamp(o[1], -1, lowDepth.h) + 1);
                ++n;
            }
            const float total = weights[0] + weights[1] + weights[2] + weights[3] + kNoise;
            const float sum = values[0] * weights[0] + values[1] * weights[1] + values[2] * weights[2] +
                              values[3] * weights[3] + kNoise;
            out.at(X, Y) = Unorm8(hiAO * sum / total);
        }
    return out;
}

// "ResultSSAO" of a depth buffer (bottom row first).
inline PLANE ResultSSAO(const PLANE& depthBuffer, const SETTINGS& s, const float thickness[12], const float weights[12])
{
    LEVELS levels;
    levels.linear = PLANE(depthBuffer.w, depthBuffer.h);
    for (size_t i = 0; i < depthBuffer.v.size(); ++i)
        levels.linear.v[i] = Linear(depthBuffer.v[i], s);
    levels.quarterW = Extent(depthBuffer.w, 2);
    levels.quarterH = Extent(depthBuffer.h, 2);
    PLANE depth[5], ao[5];
    depth[0] = levels.linear;
    for (int32_t level = 1; level <= 4; ++level) {
        depth[level] = levels.Level(level);
        ao[level] = Occlusion(levels, level, s, thickness, weights);
    }
    PLANE merged8 = Upsample(depth[4], ao[4], depth[3], &ao[3], s);
    PLANE merged4 = Upsample(depth[3], merged8, depth[2], &ao[2], s);
    PLANE merged2 = Upsample(depth[2], merged4, depth[1], &ao[1], s);
    return Upsample(depth[1], merged2, depth[0], nullptr, s);
}

} // namespace mssao_model
