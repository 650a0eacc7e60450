// The watch window's frame, drawn in a UI context of its own (frames built,
// not rendered) on the copies of a running target, its texts read back from
// the glyphs of the frame's draw lists: the memory list, each kind of watch
// row, the loading notice shown once, and the types view with the target's
// counts.

#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "target_window_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The text the last rendered frame drew, read back from its glyph quads in
// drawing order: each quad whose corners carry one glyph's texture
// coordinates is that glyph's character. Blanks draw nothing and are absent
// ("- Loading... - " reads "-Loading...-").
std::string DrawnText()
{
    std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (ImFont* font : atlas->Fonts)
        for (const ImFontGlyph& glyph : font->Glyphs)
            if (glyph.Visible)
                glyphs.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);
    std::string text;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return text;
    for (int32_t l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        for (int32_t i = 0; i + 3 < v.Size; ++i) {
            auto found = glyphs.find(std::make_pair(v[i].uv.x, v[i].uv.y));
            if (found == glyphs.end())
                continue;
            const ImFontGlyph* g = found->second;
            if (v[i + 1].uv.x == g->U1 && v[i + 1].uv.y == g->V0 && v[i + 2].uv.x == g->U1 &&
                v[i + 2].uv.y == g->V1 && v[i + 3].uv.x == g->U0 && v[i + 3].uv.y == g->V1) {
                text += static_cast<char>(g->Codepoint);
                i += 3;
            }
        }
    }
    return text;
}

class WATCH_FRAME_TEST : public TARGET_WINDOW_TEST {
protected:
    void SetUp() override
    {
        TARGET_WINDOW_TEST::SetUp();
        // The window's own UI context, as its frames run in it.
        ImGuiContext* ctx = GetViewerUiContext(window.get());
        ASSERT_NE(ctx, nullptr);
        ImGui::SetCurrentContext(ctx);
        PrepareUiFrames(ImVec2(1024.0f, 768.0f));
    }
    void TearDown() override
    {
        ImGui::SetCurrentContext(nullptr);
        TARGET_WINDOW_TEST::TearDown();
    }

    // One frame of the window.
    void Frame()
    {
        ImGui::NewFrame();
        window->DrawFrame();
        ImGui::Render();
    }

    // The window's panel as the last frame left it.
    ImGuiWindow* Panel() { return ImGui::FindWindowByName("TaviMemory Watch"); }

};

TEST_F(WATCH_FRAME_TEST, TheObjectsViewDrawsEachKindOfRow)
{
    window->AddWatchRow(target.At("table"));
    window->AddWatchRow(target.At("array"));
    window->AddWatchRow(target.At("longArray"));
    window->AddWatchRow(target.At("core"));
    window->AddWatchRow(target.At("memory"));
    struct {
        int32_t row;
        bool known;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, true}};
    for (const auto& c : cases)
        EXPECT_EQ(window->watchRows[c.row].type != nullptr, c.known) << "row " << c.row;
    Frame();
    Frame();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->WasActive);
    EXPECT_EQ(window->watchRows.count, 5);
    EXPECT_EQ(window->loading.load(), 0);
    // The list of memories with the copy's button, and the concept's row:
    // its address, its button and its type.
    const std::string text = DrawnText();
    EXPECT_NE(text.find("Memoires:DebuggerTarget"), std::string::npos) << text;
    // The first row: its "X", its address (clipped by the column: a prefix
    // of it), then the concept's button and its type in the second column.
    const size_t rows = text.find("DatasX");
    ASSERT_NE(rows, std::string::npos) << text;
    const size_t first = rows + 6;
    const size_t next = text.find("X0x", first);
    ASSERT_NE(next, std::string::npos) << text;
    const std::string row = text.substr(first, next - first);
    const std::string shown = "table[CONCEPT]";
    ASSERT_GT(row.size(), shown.size() + 2) << row;
    EXPECT_EQ(row.substr(row.size() - shown.size()), shown) << row;
    char address[32];
    std::snprintf(address, sizeof address, "0x%016zx", target.At("table"));
    const std::string visibleAddress = row.substr(0, row.size() - shown.size());
    EXPECT_EQ(std::string(address).rfind(visibleAddress, 0), 0u) << visibleAddress << " is not the start of " << address;
    // The other kinds: an array's count and capacity, an unreadable one, a
    // relation and the memory itself.
    for (const char* piece : {"2/3", "]Objets\xE9mantiqueinconnu", "[RELATION]", "MEMORY:DebuggerTarget"})
        EXPECT_NE(text.find(piece, next), std::string::npos) << piece << " in " << text;
    EXPECT_EQ(text.find("-Loading...-"), std::string::npos) << text;
}

TEST_F(WATCH_FRAME_TEST, TheLoadingNoticeReleasesTheReloadInTheNextFrame)
{
    window->loading.store(1);
    Frame();
    EXPECT_EQ(window->loading.load(), 0);
    const std::string shown = DrawnText();
    EXPECT_NE(shown.find("-Loading...-"), std::string::npos) << shown;
    Frame();
    const std::string next = DrawnText();
    EXPECT_EQ(next.find("-Loading...-"), std::string::npos) << "the notice shows once: " << next;
}

TEST_F(WATCH_FRAME_TEST, TheTypesViewDrawsTheTargetsTypes)
{
    window->displayMode = MEMORY_WATCH_WINDOW::kShowTypes;
    Frame();
    Frame();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->WasActive);
    EXPECT_GT(window->remoteTypes.count, 0);
    // Each pooled type with the target's live count (read when the window
    // opens): one concept more there shows one more in a window opened then.
    auto conceptCount = [] {
        const std::string text = DrawnText();
        const size_t at = text.find("CONCEPT:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
    };
    const int32_t before = conceptCount();
    EXPECT_GE(before, 3) << DrawnText();
    EXPECT_NE(DrawnText().find("RELATION:1Elems("), std::string::npos) << DrawnText();
    ASSERT_FALSE(target.Command("concept armoire").empty());
    ImGui::SetCurrentContext(nullptr);
    window.reset(new MEMORY_WATCH_WINDOW(&process, OwnMemProcInfoOffset()));
    ImGui::SetCurrentContext(GetViewerUiContext(window.get()));
    PrepareUiFrames(ImVec2(1024.0f, 768.0f));
    window->displayMode = MEMORY_WATCH_WINDOW::kShowTypes;
    Frame();
    Frame();
    EXPECT_EQ(conceptCount(), before + 1) << DrawnText();
}

} // namespace
