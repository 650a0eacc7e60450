// Draws the viewer's corner logo: a 450 x 112 RGBA PNG, a rounded translucent
// panel with the program's name in a built-in 5 x 7 pixel font (no font file)
// and a soft shadow under the letters. The same program writes the same bytes.
//
//     make_logo <output file>
//
// Index of this file:
// [SECTION] Font
// [SECTION] Picture
// [SECTION] Entry
#include "../common/png_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 112;
constexpr int kCell = 8;      // pixels per font cell
constexpr int kRadius = 16;   // the panel's corner radius

//-------------------------------------------------------------------------
// [SECTION] Font
//-------------------------------------------------------------------------

struct GLYPH {
    // Rows run from top to bottom, five characters each, where '1' is ink.
    char letter;
    const char* rows[7];
};

// Only the letters the name needs.
const GLYPH kGlyphs[] = {
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'N', {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
};

// Null for a letter without a glyph; DrawText then leaves its place blank.
const GLYPH* FindGlyph(char letter)
{
    for (const GLYPH& g : kGlyphs)
        if (g.letter == letter)
            return &g;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Picture
//-------------------------------------------------------------------------

struct PICTURE {
    // One plane per channel, stored row by row with values from 0 to 1. All start at zero, so the
    // picture is fully transparent until drawn on.
    std::vector<double> r, g, b, a;
    PICTURE() : r(kWidth * kHeight), g(kWidth * kHeight), b(kWidth * kHeight), a(kWidth * kHeight) {}

    // Straight-alpha "over".
    void Over(int x, int y, double cr, double cg, double cb, double alpha)
    {
        // Dropping a zero alpha also keeps out above zero for the divisions below.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0.0)
            return;
        const size_t i = static_cast<size_t>(y * kWidth + x);
        // The shadow's 0.45 over the panel's 0.85 gives 0.45 + 0.85 * 0.55 = 0.9175.
        const double out = alpha + a[i] * (1.0 - alpha);
        r[i] = (cr * alpha + r[i] * a[i] * (1.0 - alpha)) / out;
        g[i] = (cg * alpha + g[i] * a[i] * (1.0 - alpha)) / out;
        b[i] = (cb * alpha + b[i] * a[i] * (1.0 - alpha)) / out;
        // Stored last, because the three colours above still need the old alpha.
        a[i] = out;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
        // Clamps before scaling, then rounds to nearest: 0.85 becomes 216.75 and is stored as 217.
        auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
        for (size_t i = 0; i < r.size(); ++i) {
            out.push_back(byte(r[i]));
            out.push_back(byte(g[i]));
            out.push_back(byte(b[i]));
            out.push_back(byte(a[i]));
        }
        return out;
    }
};

// Inside the rounded panel that fills the picture.
bool InPanel(int x, int y)
{
    // Moves the point to the nearest spot of the rectangle inset by the radius, then measures the
    // distance to it. Along the edges one difference is 0 and the other at most 16, so the point
    // is inside; at the corner (0, 0) both are 16, and 512 exceeds 256, so it is outside.
    const int cx = x < kRadius ? kRadius : (x >= kWidth - kRadius ? kWidth - kRadius - 1 : x);
    const int cy = y < kRadius ? kRadius : (y >= kHeight - kRadius ? kHeight - kRadius - 1 : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= kRadius * kRadius;
}

void DrawText(PICTURE& p, const char* text, int left, int top, int offset, double cr, double cg, double cb,
              double alpha)
{
    const int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i < n; ++i) {
        const GLYPH* glyph = FindGlyph(text[i]);
        if (!glyph)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (glyph->rows[row][col] != '1')
                    continue;
                // A letter advances six columns, five of glyph and one blank, so with left at 37
                // the second letter starts at 37 + 6 * 8 = 85. The offset moves the text right and
                // down alike.
                const int x0 = left + (i * 6 + col) * kCell + offset, y0 = top + row * kCell + offset;
                // Cells do not overlap, so one call blends a pixel at most once and a translucent
                // text keeps an even tone.
                for (int y = y0; y < y0 + kCell; ++y)
                    for (int x = x0; x < x0 + kCell; ++x)
                        p.Over(x, y, cr, cg, cb, alpha);
            }
    }
}

std::vector<uint8_t> DrawLogo()
{
    PICTURE p;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (InPanel(x, y))
                p.Over(x, y, 0.12, 0.22, 0.38, 0.85);
    const char* name = "BREVANTA";
    // The last letter needs no blank column after it: (8 * 6 - 1) * 8 = 376 pixels, which leaves
    // 37 at the left, and the 56 pixels of height leave 28 at the top.
    const int textWidth = (static_cast<int>(std::strlen(name)) * 6 - 1) * kCell;
    const int left = (kWidth - textWidth) / 2, top = (kHeight - 7 * kCell) / 2;
    // The shadow goes between panel and letters: the opaque white drawn next replaces whatever it
    // covers, so the shadow shows only where it sticks out.
    DrawText(p, name, left, top, 3, 0.0, 0.0, 0.0, 0.45);
    DrawText(p, name, left, top, 0, 1.0, 1.0, 1.0, 1.0);
    return p.Bytes();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry
//-------------------------------------------------------------------------

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> png;
    // The file is written only if the encoding succeeded. Either failure gives the same message
    // and exit code 1, while wrong usage gives 2.
    if (!EncodePng(DrawLogo(), kWidth, kHeight, &png) || !WriteFile(argv[1], png)) {
        std::fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
