// The tools' canvas of plain shapes: straight (not premultiplied) RGBA
// pixels painted shape after shape with "over", each edge anti-aliased by the
// share of a pixel's samples inside the shape; the shapes the pictures are
// made of; and the entry that writes a tool's pictures as PNG files. Plain
// arithmetic in a fixed order: the same shapes give the same bytes.
#pragma once

#include "png_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RGBA {
    double r, g, b, a;
};

struct SHAPE_CANVAS {
    // Samples per pixel along each axis.
    static constexpr int kSamples = 4;

    int width;
    int height;
    std::vector<RGBA> pixels;

    SHAPE_CANVAS(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), RGBA{0.0, 0.0, 0.0, 0.0}) {}

    // Paints colour over every pixel by the share of its samples inside.
    template <typename INSIDE>
    void Fill(const RGBA& colour, INSIDE inside)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        covered += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
                if (covered == 0)
                    continue;
                const double alpha = colour.a * covered / (kSamples * kSamples);
                RGBA& p = pixels[static_cast<size_t>(y * width + x)];
                const double out = alpha + p.a * (1.0 - alpha);
                p.r = (colour.r * alpha + p.r * p.a * (1.0 - alpha)) / out;
                p.g = (colour.g * alpha + p.g * p.a * (1.0 - alpha)) / out;
                p.b = (colour.b * alpha + p.b * p.a * (1.0 - alpha)) / out;
                p.a = out;
            }
    }

    // 8-bit RGBA, rows top to bottom.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(pixels.size() * 4);
        for (const RGBA& p : pixels)
            for (double v : {p.r, p.g, p.b, p.a})
                bytes.push_back(static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)));
        return bytes;
    }
};

inline bool InDisc(double x, double y, double cx, double cy, double radius)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

inline bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
}

// The segment from (x0, y0) to (x1, y1) drawn with the given width.
inline bool InSegment(double x, double y, double x0, double y0, double x1, double y1, double width)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::fmin(1.0, std::fmax(0.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)));
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= width * width * 0.25;
}

// One picture a tool writes: its file name, its size and what paints it.
struct SHAPE_PICTURE {
    const char* name;
    int width;
    int height;
    std::vector<uint8_t> (*draw)();
};

// The entry of a picture tool: "<tool> <output folder>" writes each picture
// into the folder. 0 when all are written, 1 when one cannot be, 2 for
// another command line.
template <size_t Count>
int WriteShapePictures(int argc, char** argv, const char* tool, const SHAPE_PICTURE (&pictures)[Count])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const SHAPE_PICTURE& picture : pictures) {
        std::vector<uint8_t> png;
        const std::string path = folder + "/" + picture.name;
        if (!EncodePng(picture.draw(), picture.width, picture.height, &png) || !WriteFile(path, png)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
            return 1;
        }
    }
    return 0;
}
