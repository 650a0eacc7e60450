// A watch window on a running target child: the fixture of the tests that
// copy, reload or draw. The window is built as DebugOtherProcess builds it
// (the target's MemProcInfo at its module's base plus this program's offset).
#pragma once

#include "debugger/memory_watch_window.h"
#include "platform/modules.h"
#include "target_process.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

// The offset of "MemProcInfo" from the base of this program's module: the
// target's, since it runs this same file.
inline uintptr_t OwnMemProcInfoOffset()
{
    platform::PROCESS_MODULE own;
    return platform::ModuleOfAddress(&MemProcInfo, &own) ? reinterpret_cast<uintptr_t>(&MemProcInfo) - own.base : 0;
}

// The current UI context made ready for frames that are built, not rendered:
// no settings file, a display of size, the mouse away and the font atlas built.
inline void PrepareUiFrames(ImVec2 size)
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = size;
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

class TARGET_WINDOW_TEST : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Started());
        ASSERT_EQ(process.Open(static_cast<uint32_t>(target.Pid())), platform::REMOTE_OPEN::Opened);
        window.reset(new MEMORY_WATCH_WINDOW(&process, OwnMemProcInfoOffset()));
    }
    void TearDown() override { window.reset(); }

    TARGET_PROCESS target;
    REMOTE_PROCESS process;
    std::unique_ptr<MEMORY_WATCH_WINDOW> window;
};
