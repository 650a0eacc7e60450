// A watch window on a running target child: the fixture of the tests that
// copy, reload or draw. The window is built as DebugOtherProcess builds it
// (the target's MemProcInfo at its module's base plus this program's offset).
#pragma once

#include "debugger/memory_watch_window.h"
#include "platform/modules.h"
#include "target_process.h"
#include "../shell/ui_frames.h"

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
