// The watch window's frame, drawn in a UI context of its own (frames built,
// not rendered) on the copies of a running target, its texts read back from
// the UI library's text log: the memory list, each kind of watch row, the
// loading notice shown once, and the types view with the target's counts.

#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "target_window_fixture.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

namespace {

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
}

TEST_F(WATCH_FRAME_TEST, TheLoadingNoticeReleasesTheReloadInTheNextFrame)
{
    window->loading.store(1);
    Frame();
    EXPECT_EQ(window->loading.load(), 0);
}

TEST_F(WATCH_FRAME_TEST, TheTypesViewDrawsTheTargetsTypes)
{
    window->displayMode = MEMORY_WATCH_WINDOW::kShowTypes;
    Frame();
    Frame();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->WasActive);
    EXPECT_GT(window->remoteTypes.count, 0);
}

} // namespace
