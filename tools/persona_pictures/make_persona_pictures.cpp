// Draws the persona's four pictures from plain shapes: the face shown in the
// persona's window (77 x 100), its icon for the persona's toasts (64 x 64),
// and the two overlays laid on the face at (22, 18): eyes open and eyes
// closed (32 x 39 each). RGBA PNG, written with zlib at a fixed compression
// level, so that the same program writes the same bytes.
//
//     make_persona_pictures <output folder>
// writes Persona.png, PersonaIcon.png, EyesOpen.png and EyesClosed.png.
//
// Index of this file:
// [SECTION] Canvas and shapes
// [SECTION] The four pictures
// [SECTION] Entry
#include "../common/shape_canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Canvas and shapes
//-------------------------------------------------------------------------

// The lower half of an ellipse's ring of the given width: a smile or a lid.
bool InLowerArc(double x, double y, double cx, double cy, double rx, double ry, double width)
{
    if (y < cy)
        return false;
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    const double d = std::sqrt(u * u + v * v);
    return std::fabs(d - 1.0) * ry <= width * 0.5;
}

//-------------------------------------------------------------------------
// [SECTION] The four pictures
//-------------------------------------------------------------------------

const RGBA kOutline = {0.10, 0.08, 0.10, 1.0};
const RGBA kSkin = {0.96, 0.80, 0.66, 1.0};
const RGBA kHair = {0.35, 0.22, 0.14, 1.0};
const RGBA kShirt = {0.25, 0.45, 0.80, 1.0};
const RGBA kMouth = {0.70, 0.25, 0.25, 1.0};
const RGBA kWhite = {0.98, 0.98, 0.98, 1.0};
const RGBA kIris = {0.20, 0.45, 0.30, 1.0};
const RGBA kIconBack = {0.30, 0.55, 0.85, 1.0};

// The face's eyes, in the overlays' own coordinates: the overlays sit at
// (22, 18) on the face, so these are the face's points (30, 38) and (46, 38).
constexpr double kEyeLeftX = 8.0;
constexpr double kEyeRightX = 24.0;
constexpr double kEyeY = 20.0;
constexpr int kOverlayWidth = 32;
constexpr int kOverlayHeight = 39;

// A head with hair and shoulders, no eyes (the overlays hold them).
std::vector<uint8_t> Persona()
{
    SHAPE_CANVAS canvas(77, 100);
    canvas.Fill(kOutline, [](double x, double y) { return InEllipse(x, y, 38.5, 100.0, 36.0, 22.0); });
    canvas.Fill(kShirt, [](double x, double y) { return InEllipse(x, y, 38.5, 100.0, 34.0, 20.0); });
    canvas.Fill(kSkin, [](double x, double y) { return x > 32.0 && x < 45.0 && y > 64.0 && y < 82.0; });
    canvas.Fill(kOutline, [](double x, double y) { return InEllipse(x, y, 38.5, 42.0, 26.0, 31.0); });
    canvas.Fill(kSkin, [](double x, double y) { return InEllipse(x, y, 38.5, 42.0, 24.0, 29.0); });
    canvas.Fill(kHair, [](double x, double y) { return InEllipse(x, y, 38.5, 22.0, 26.0, 14.0) && y < 27.0; });
    canvas.Fill(kMouth, [](double x, double y) { return InLowerArc(x, y, 38.5, 52.0, 9.0, 7.0, 2.5); });
    return canvas.Bytes();
}

// The face alone on a round blue ground, for the toasts.
std::vector<uint8_t> PersonaIcon()
{
    SHAPE_CANVAS canvas(64, 64);
    canvas.Fill(kIconBack, [](double x, double y) { return InEllipse(x, y, 32.0, 32.0, 31.0, 31.0); });
    canvas.Fill(kOutline, [](double x, double y) { return InEllipse(x, y, 32.0, 34.0, 20.0, 24.0); });
    canvas.Fill(kSkin, [](double x, double y) { return InEllipse(x, y, 32.0, 34.0, 18.5, 22.5); });
    canvas.Fill(kHair, [](double x, double y) { return InEllipse(x, y, 32.0, 18.0, 20.0, 10.0) && y < 22.0; });
    for (double cx : {25.0, 39.0}) {
        canvas.Fill(kWhite, [cx](double x, double y) { return InEllipse(x, y, cx, 32.0, 4.0, 4.5); });
        canvas.Fill(kIris, [cx](double x, double y) { return InEllipse(x, y, cx, 33.0, 2.0, 2.5); });
    }
    canvas.Fill(kMouth, [](double x, double y) { return InLowerArc(x, y, 32.0, 42.0, 7.0, 5.0, 2.0); });
    return canvas.Bytes();
}

std::vector<uint8_t> EyesOpen()
{
    SHAPE_CANVAS canvas(kOverlayWidth, kOverlayHeight);
    for (double cx : {kEyeLeftX, kEyeRightX}) {
        canvas.Fill(kOutline, [cx](double x, double y) { return InEllipse(x, y, cx, kEyeY, 5.5, 6.5); });
        canvas.Fill(kWhite, [cx](double x, double y) { return InEllipse(x, y, cx, kEyeY, 4.5, 5.5); });
        canvas.Fill(kIris, [cx](double x, double y) { return InEllipse(x, y, cx, kEyeY + 1.0, 2.5, 3.0); });
        canvas.Fill(kOutline, [cx](double x, double y) { return InEllipse(x, y, cx, kEyeY + 1.0, 1.0, 1.2); });
    }
    return canvas.Bytes();
}

// Closed eyes: a lid's line where each eye was.
std::vector<uint8_t> EyesClosed()
{
    SHAPE_CANVAS canvas(kOverlayWidth, kOverlayHeight);
    for (double cx : {kEyeLeftX, kEyeRightX})
        canvas.Fill(kOutline, [cx](double x, double y) { return InSegment(x, y, cx - 5.0, kEyeY + 1.0, cx + 5.0, kEyeY + 1.0, 1.6); });
    return canvas.Bytes();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry
//-------------------------------------------------------------------------

int main(int argc, char** argv)
{
    const SHAPE_PICTURE pictures[] = {
        {"Persona.png", 77, 100, Persona},
        {"PersonaIcon.png", 64, 64, PersonaIcon},
        {"EyesOpen.png", kOverlayWidth, kOverlayHeight, EyesOpen},
        {"EyesClosed.png", kOverlayWidth, kOverlayHeight, EyesClosed},
    };
    return WriteShapePictures(argc, argv, "make_persona_pictures", pictures);
}
