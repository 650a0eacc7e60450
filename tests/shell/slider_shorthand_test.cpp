// The float and int slider shorthands fill the slider record as a caller of
// SliderFromDesc would.
#include "shell/ui/param_widgets.h"

#include <gtest/gtest.h>

namespace {

// The body is empty because only the address of the function matters: it is passed in as the
// callback and compared with frameCallback, and is not called here.
void Frame(uintptr_t, float, float, ImVec2, ImVec2, uint32_t, float) {}

TEST(SliderShorthand, RecordsOfBothForms)
{
    float f = 0.1f;
    const float fmin = 0.0f, fmax = 0.33f;
    SLIDER_DESC_t d;
    // Seeded so that the nullptr check on tooltip can fail: a fill that wrote only its own
    // arguments would leave "stale" behind.
    d.tooltip = "stale";
    // The value and both bounds go in by address and are compared by address, so the record refers
    // to these locals and copies none of them.
    FillSliderFloatDesc(d, "Dead Zoom Portion", &f, &fmin, &fmax, "%.3f", 2.0f, 120.0f, Frame, 7, SLIDER_TALL_GRAB);
    struct {
        const char* name;
        bool ok;
    } floatChecks[] = {
        {"label", std::string(d.label) == "Dead Zoom Portion"},
        {"value", d.value == &f},
        {"minimum", d.minimum == &fmin},
        {"maximum", d.maximum == &fmax},
        {"format", std::string(d.format) == "%.3f"},
        {"power", d.power == 2.0f},
        {"width", d.width == 120.0f},
        {"frame callback", d.frameCallback == Frame},
        {"frame user", d.frameUser == 7},
        {"flags", d.flags == SLIDER_TALL_GRAB},
        {"data type 4", d.dataType == 4},
        {"one component", d.componentCount == 1},
        {"the rest from Init", d.tooltip == nullptr && d.idText == nullptr},
    };
    // EXPECT rather than ASSERT, so one run names each field that is wrong.
    for (const auto& c : floatChecks)
        EXPECT_TRUE(c.ok) << "float form: " << c.name;

    int32_t i = 3;
    const int32_t imin = 1, imax = 10;
    SLIDER_DESC_t e;
    // The int form has no power argument. Starting from 5.0 shows that the fill itself writes 1.0
    // over whatever the record held.
    e.power = 5.0f;
    FillSliderIntDesc(e, "Smooth", &i, &imin, &imax, "%.0f", -1.0f, nullptr, 0, SLIDER_BEVEL);
    struct {
        const char* name;
        bool ok;
    } intChecks[] = {
        {"label", std::string(e.label) == "Smooth"},
        {"value", e.value == &i},
        {"minimum", e.minimum == &imin},
        {"maximum", e.maximum == &imax},
        {"format", std::string(e.format) == "%.0f"},
        {"power 1.0", e.power == 1.0f},
        {"width", e.width == -1.0f},
        {"no frame callback", e.frameCallback == nullptr},
        {"flags", e.flags == SLIDER_BEVEL},
        {"data type 0", e.dataType == 0},
        {"one component", e.componentCount == 1},
    };
    for (const auto& c : intChecks)
        EXPECT_TRUE(c.ok) << "int form: " << c.name;
}

} // namespace
