// The memory viewer's font: loaded beside the program at 9 and 13 points
// with real glyphs for the Windows-1252 characters above 0x7F, and pushed for
// the viewer's frame.
#include "memory_ui_fixture.h"

#include "core/text_encoding.h"
#include "memory_ui/memory_font.h"
#include "shell/ui/gui_font.h"

namespace {

TEST_F(MEMORY_UI_TEST, TheFontHasRealGlyphsForTheCodePage)
{
    viewer->LoadMemoryFont();
    ASSERT_NE(viewer->smallFont, nullptr) << "Res/MemoryFont.ttf beside the test program";
    ASSERT_NE(viewer->largeFont, nullptr);
    EXPECT_NE(viewer->smallFont, viewer->largeFont);
    EXPECT_LT(viewer->smallFont->FontSize, viewer->largeFont->FontSize);
    struct {
        uint8_t byte;
        const char* what;
    } cases[] = {{0x95, "bullet"}, {0x80, "euro sign"}, {0x9C, "oe ligature"}, {0xE9, "e acute"}, {'M', "M"}};
    for (const auto& c : cases) {
        // The font is indexed by Unicode, not by byte: byte 0x80, the euro sign, becomes U+20AC
        // before the lookup.
        const ImWchar cp = static_cast<ImWchar>(kWindows1252CodePoints[c.byte]);
        for (ImFont* font : {viewer->smallFont, viewer->largeFont}) {
            // This lookup returns null for a missing character, where the ordinary one would
            // return the substitute glyph and hide the gap.
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(cp);
            ASSERT_NE(glyph, nullptr) << c.what;
            EXPECT_NE(glyph, font->FallbackGlyph) << c.what;
            EXPECT_GT(glyph->X1 - glyph->X0, 0.0f) << c.what << " has ink";
        }
    }
    // Loaded once per UI context: a second load finds the same fonts.
    ImFont* small = viewer->smallFont;
    viewer->LoadMemoryFont();
    EXPECT_EQ(viewer->smallFont, small);
}

TEST_F(MEMORY_UI_TEST, TheScopePushesTheSmallFontOrTheGivenOne)
{
    // Loaded before the frame begins, because the library locks its font atlas while a frame is
    // being built.
    viewer->LoadMemoryFont();
    Frame([&] {
        ImFont* before = ImGui::GetFont();
        {
            // The scopes nest: each one pushes its font when constructed and pops it when
            // destroyed, so leaving a block brings back the font that was current before it.
            MEMORY_FONT_SCOPE scope(viewer);
            EXPECT_EQ(ImGui::GetFont(), viewer->smallFont);
            {
                MEMORY_FONT_SCOPE large(viewer, viewer->largeFont);
                EXPECT_EQ(ImGui::GetFont(), viewer->largeFont);
            }
            EXPECT_EQ(ImGui::GetFont(), viewer->smallFont);
        }
        EXPECT_EQ(ImGui::GetFont(), before);
    });
    viewer->ReleaseMemoryFont();
    EXPECT_EQ(viewer->smallFont, nullptr);
    EXPECT_EQ(viewer->context.ui, nullptr);
}

TEST(MemoryFontRanges, EveryPrintableByteOfTheCodePage)
{
    const uint16_t* ranges = Windows1252GlyphRanges();
    // The table is a list of pairs, first and last code point, both inclusive, and a zero ends it.
    auto covered = [&](uint16_t cp) {
        for (const uint16_t* r = ranges; r[0] && r[1]; r += 2)
            if (cp >= r[0] && cp <= r[1])
                return true;
        return false;
    };
    for (int b = 0x20; b <= 0xFF; ++b) {
        const uint16_t cp = kWindows1252CodePoints[b];
        // The test looks at the code point, not the byte. Byte 0x80 maps to U+20AC and must be
        // covered, while a byte mapped into 0x80 to 0x9F has no printable character and must not
        // be.
        const bool control = cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        EXPECT_EQ(covered(cp), !control) << "byte " << b;
    }
    EXPECT_FALSE(covered(0x1F));
}

} // namespace
