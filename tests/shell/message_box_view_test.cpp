// The message box's look: its layout rules (by cell metrics, so that the
// numbers are exact), the button labels without mnemonic marks, and what its
// drawing puts into a UI draw list (text glyphs, button labels, the focus
// ring, the icon).
#include "shell/viewer/message_box.h"
#include "shell/viewer/message_box_view.h"

#include "ui_widget_test_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes the buttons and the icon from the style, then measures with fixed cells instead of a font,
// so the expected numbers do not change with the font.
MESSAGE_BOX_LAYOUT CellLayout(const char* text, uint32_t style, int32_t screenWidth)
{
    int32_t buttons[5] = {}, def = 0;
    const int32_t n = MessageBoxButtons(style, buttons, &def);
    return LayoutMessageBox(text, buttons, n, MessageBoxIconKind(style) != 0, screenWidth, MeasureWithCells, nullptr);
}

TEST(MessageBoxLayout, RulesByCellMetrics)
{
    static const std::string fifty(50, 'a');
    const char* kFiftyA = fifty.c_str();
    // Cells are 7 x 15 pixels; buttons at least 75 x 23, 6 apart.
    struct {
        // In the first row, "Hello" is 35 pixels wide, so the 75 pixel button decides: 75 plus two
        // margins of 12 is 99. The height is 12 + 15 + 16 + 23 + 12 = 78. In the wrapped row, 4/5
        // of 200 is 160, which holds 22 cells, so 50 characters take three lines of 15, 45 in all.
        // Three buttons need 3 x 75 + 2 x 6 = 237, or 261 with the margins.
        const char* name;
        const char* text;
        uint32_t style;
        int32_t screenWidth;
        int32_t width, height, textLeft, textTop, textHeight, buttonY, button0X, button1X;
    } cases[] = {
        {"short text, one button", "Hello", MB_OK, 1280, 99, 78, 12, 12, 15, 43, 12, 0},
        {"icon: text beside it, row under it", "Hello", MB_OK | MB_ICONERROR, 1280, 109, 95, 60, 21, 15, 60, 17, 0},
        {"empty text, no buttons: 1 x 1 text", "", MB_NO_BUTTONS, 1280, 26, 29, 12, 12, 1, 29, 0, 0},
        {"wraps at 4/5 of the screen, buttons centred", kFiftyA, MB_OK, 200, 180, 108, 12, 12,
         45, 73, 53, 0},
        {"three buttons wider than the text", "x", MB_ABORTRETRYIGNORE, 1280, 261, 78, 12, 12, 15, 43, 12, 93},
    };
    for (const auto& c : cases) {
        const MESSAGE_BOX_LAYOUT l = CellLayout(c.text, c.style, c.screenWidth);
        EXPECT_EQ(l.width, c.width) << c.name;
        EXPECT_EQ(l.height, c.height) << c.name;
        EXPECT_EQ(l.textLeft, c.textLeft) << c.name;
        EXPECT_EQ(l.textTop, c.textTop) << c.name;
        EXPECT_EQ(l.textHeight, c.textHeight) << c.name;
        EXPECT_EQ(l.buttonY, c.buttonY) << c.name;
        EXPECT_EQ(l.textWidth, l.width - 12 - l.textLeft) << c.name << ": the text item spans to the right margin";
        // The table holds 0 for buttons a row does not have, so positions are compared only for
        // those that exist.
        if (l.buttonCount > 0) {
            EXPECT_EQ(l.buttonW, 75) << c.name;
            EXPECT_EQ(l.buttonH, 23) << c.name;
            EXPECT_EQ(l.buttonX[0], c.button0X) << c.name;
        }
        if (l.buttonCount > 1) {
            EXPECT_EQ(l.buttonX[1], c.button1X) << c.name;
        }
    }
}

TEST(MessageBoxLayout, WidthLimitAndWideLabels)
{
    // 4/5 of 1000 is 800. The icon and its gap take 48 of it, which leaves 752. A screen width of
    // 0 is treated as 1280, and 4/5 of that is 1024.
    struct { const char* name; uint32_t style; int32_t screenWidth; int32_t wrapWidth; } cases[] = {
        {"no icon: 4/5 of the screen", MB_OK, 1000, 800},
        {"icon: less the icon and its gap", MB_OK | MB_ICONQUESTION, 1000, 752},
        {"unknown screen: as on 1280 pixels", MB_OK, 0, 1024},
        {"user icon is drawn as none", MB_OK | MB_USERICON, 1000, 800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellLayout("text", c.style, c.screenWidth).wrapWidth, c.wrapWidth) << c.name;

    // A label wider than 75 pixels widens every button.
    const int32_t buttons[1] = {IDTRYAGAIN};
    // Measures 10 pixels a character and 30 high, ignoring the wrap width. Both exceed the 75 x 23
    // minimum, so the label decides the button's size. Measured with its mark, the label would
    // come to 100 instead of 90.
    auto wide = [](const char* text, float, float* w, float* h, void*) {
        *w = static_cast<float>(std::strlen(text)) * 10.0f;
        *h = 30.0f;
    };
    const MESSAGE_BOX_LAYOUT l = LayoutMessageBox("x", buttons, 1, false, 1280, wide, nullptr);
    EXPECT_EQ(l.buttonW, 90) << "\"Try Again\" without its mark is 9 characters of 10 pixels";
    EXPECT_EQ(l.buttonH, 30);
}

// The size includes the terminator: "Cancel" into 3 bytes leaves "Ca", and a size of 1 leaves an
// empty string. A doubled mark becomes one '&', a lone one at the end vanishes, and null text
// gives an empty label.
TEST(MessageBoxLabel, MnemonicMarksRemoved)
{
    struct { const char* text; int32_t size; const char* expected; } cases[] = {
        {"&Yes", 32, "Yes"}, {"&Try Again", 32, "Try Again"}, {"a&&b", 32, "a&b"}, {"&", 32, ""},
        {nullptr, 32, ""},   {"Cancel", 3, "Ca"},             {"OK", 1, ""},
    };
    for (const auto& c : cases) {
        char out[32];
        // Filled with a letter first, so that the terminator must come from the call and not from
        // a buffer that happened to be zero.
        std::memset(out, 'z', sizeof(out));
        MessageBoxLabel(c.text, out, c.size);
        EXPECT_STREQ(out, c.expected) << (c.text ? c.text : "(null)") << " in " << c.size;
    }
}

// Draws boxes into the background list of a bare UI context and reads the
// vertices back: glyph quads are the vertices off the atlas's white pixel.
class MessageBoxDrawing : public UI_WIDGET_TEST {
protected:
    struct RECT_I {
        float x0, y0, x1, y1;
        // Edges count as inside, so the corners of a shape that fills the rectangle exactly are
        // found.
        bool Holds(const ImVec2& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    };

    // Lays out and paints one box in a frame of its own. The font is fetched after NewFrame, and
    // the same font serves for measuring and drawing, so the positions in layout match the glyphs
    // drawn.
    void Draw(const char* text, uint32_t style, int32_t focus, int32_t screenWidth)
    {
        n = MessageBoxButtons(style, buttons, &defaultIndex);
        ImGui::NewFrame();
        ImFont* font = ImGui::GetFont();
        layout = LayoutMessageBox(text, buttons, n, MessageBoxIconKind(style) != 0, screenWidth, MeasureWithFont, font);
        MESSAGE_BOX_PAINT paint;
        paint.text = text;
        paint.buttons = buttons;
        paint.focus = focus;
        paint.iconKind = MessageBoxIconKind(style);
        DrawMessageBox(ImGui::GetBackgroundDrawList(), font, layout, paint);
        ImGui::Render();
        // Copied after Render, so the counting helpers work on the vertices of the finished frame
        // and do not need the draw list any more.
        vertices.assign(ImGui::GetBackgroundDrawList()->VtxBuffer.begin(), ImGui::GetBackgroundDrawList()->VtxBuffer.end());
    }

    // Filled shapes take their colour from the white pixel, while glyphs have texture coordinates
    // of their own. A glyph is a quad of four vertices, so the 12 found for "Yes" make 3. A glyph
    // with corners outside the rectangle lowers the count, which is how misplaced text shows up.
    int GlyphQuads(const RECT_I& r) const
    {
        const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        int count = 0;
        for (const ImDrawVert& v : vertices)
            if ((v.uv.x != white.x || v.uv.y != white.y) && r.Holds(v.pos))
                ++count;
        return count / 4;
    }

    // Compares the whole colour including alpha, so anti-aliased edge vertices that fade to
    // transparent are not counted.
    int WithColour(const RECT_I& r, ImU32 colour) const
    {
        int count = 0;
        for (const ImDrawVert& v : vertices)
            if (v.col == colour && r.Holds(v.pos))
                ++count;
        return count;
    }

    // grow widens the rectangle on all four sides, to take in what is drawn just outside the
    // button's face.
    RECT_I Button(int32_t i, float grow = 0) const
    {
        return {layout.buttonX[i] - grow, layout.buttonY - grow, layout.buttonX[i] + layout.buttonW + grow,
                layout.buttonY + layout.buttonH + grow};
    }

    // Counts the bytes that should produce a quad. Spaces and line breaks produce none: "Save the
    // changes?" has 17 characters and 15 quads. It expects one byte per character, so the texts
    // here are plain ASCII.
    static int Visible(const char* s)
    {
        int count = 0;
        for (; *s; ++s)
            count += (*s != ' ' && *s != '&' && *s != '\n') ? 1 : 0;
        return count;
    }

    // A member because Draw passes it to the paint by pointer and the test reads the ids again
    // afterwards to find the labels.
    int32_t buttons[5] = {};
    int32_t n = 0, defaultIndex = 0;
    MESSAGE_BOX_LAYOUT layout;
    std::vector<ImDrawVert> vertices;
};

// The focus is passed separately from the style's default button, so the ring is seen to follow
// the focus.
TEST_F(MessageBoxDrawing, TextButtonsFocusAndIcon)
{
    struct {
        const char* name;
        const char* text;
        uint32_t style;
        int32_t focus;
        int32_t screenWidth;
    } cases[] = {
        {"question, three buttons, second focused", "Save the changes?", MB_YESNOCANCEL | MB_ICONQUESTION, 1, 1280},
        {"error, OK", "You are not the owner of the viewer ! Destroy call not allowed...", MB_OK | MB_ICONERROR, 0,
         1280},
        {"no icon, wrapped on a narrow screen", "one two three four five six seven eight nine ten eleven twelve",
         MB_RETRYCANCEL, 1, 300},
        {"exclamation, try again focused", "Missing dll", MB_CANCELTRYCONTINUE | MB_ICONEXCLAMATION, 2, 1280},
    };
    for (const auto& c : cases) {
        Draw(c.text, c.style, c.focus, c.screenWidth);
        const RECT_I textRect = {float(layout.textLeft), float(layout.textTop), float(layout.textLeft + layout.textWidth),
                                 // descenders may pass the line by a pixel or two
                                 float(layout.textTop + layout.textHeight) + 3.0f};
        EXPECT_EQ(GlyphQuads(textRect), Visible(c.text)) << c.name << ": every visible character of the text";
        const ImU32 ring = ImGui::GetColorU32(ImGuiCol_NavHighlight);
        for (int32_t i = 0; i < n; ++i) {
            char label[32];
            MessageBoxLabel(MessageBoxButtonText(buttons[i]), label, sizeof(label));
            // Face and ring are drawn with the white pixel and do not count, so exactly the
            // label's letters are left.
            EXPECT_EQ(GlyphQuads(Button(i)), Visible(label)) << c.name << ": label of button " << i;
            EXPECT_GT(WithColour(Button(i), ImGui::GetColorU32(ImGuiCol_Button)), 0) << c.name << ": face of button " << i;
            // Checked in both directions: the focused button has the ring and the others have none
            // of it. Growing by 2 takes in a ring around the face and still stops short of the
            // next button, 6 pixels away.
            EXPECT_EQ(WithColour(Button(i, 2), ring) > 0, i == c.focus) << c.name << ": focus ring on button " << i;
        }
        const RECT_I iconRect = {float(layout.iconX), float(layout.iconY), float(layout.iconX + layout.iconSize),
                                 float(layout.iconY + layout.iconSize)};
        if (MessageBoxIconKind(c.style)) {
            // The sign is a single glyph; the shape behind it adds no quad to the count.
            EXPECT_EQ(GlyphQuads(iconRect), 1) << c.name << ": the icon's sign";
        } else {
            EXPECT_EQ(layout.iconSize, 0) << c.name;
            EXPECT_LT(layout.textLeft, 32) << c.name << ": the text starts at the margin";
        }
        // Picks the 300 pixel row, where the text may be 240 wide. A height above two font sizes
        // means that it took more than two lines.
        if (c.screenWidth < 400) {
            EXPECT_GT(layout.textHeight, 2 * static_cast<int32_t>(MESSAGE_BOX_FONT_PIXELS)) << c.name << ": wrapped";
        }
    }
}

// Each call lacks one of the two things it needs, and the background list has to stay empty after
// both. The frame is opened first because the list and the font are asked for inside it.
TEST_F(MessageBoxDrawing, NothingWithoutListOrFont)
{
    ImGui::NewFrame();
    MESSAGE_BOX_PAINT paint;
    DrawMessageBox(ImGui::GetBackgroundDrawList(), nullptr, layout, paint);
    DrawMessageBox(nullptr, ImGui::GetFont(), layout, paint);
    ImGui::Render();
    EXPECT_EQ(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0);
}

} // namespace
