// The memory viewer in a real viewer window (run under Xvfb), for the tests
// of the graph editing and the behaviour editor: an 800 x 600 window that
// draws every memory viewer bound to it, the test's memory with its viewer
// attached on the window's thread, a settings file of the test's own and the
// graph editing hooks the program installs.
#pragma once

#include "../memory_ui/memory_ui_object_access.h"
#include "../memory_ui/private_config_path.h"
#include "../shell/viewer_test_helpers.h"

#include "behaviour/graph_editing.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/toasts.h"

#include <gtest/gtest.h>

#include <functional>

class MEMORY_VIEWER_TEST_WINDOW : public viewer_test::TEST_VIEWER {
public:
    void DrawUI() override
    {
        TEST_VIEWER::DrawUI();
        Ui()->DrawAll(this);
    }
};

class MemoryViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.Made());
        SetMemConfigPath(config.Path());
        ClearToasts();
        InstallGraphEditingHooks();
    }
    void TearDown() override
    {
        g_DrawGraphActionToolbar = nullptr;
        g_DrawGraphOptionsMenu = nullptr;
        SetMemConfigPath(nullptr);
        ClearToasts();
    }

    // Starts the window, gives it the focus and attaches the memory's
    // viewer; then, before any frame draws the viewer, runs then (when given)
    // on the window's thread.
    void StartWindow(const char* title, const std::function<void()>& then = nullptr)
    {
        window.placeWidth = 800;
        window.placeHeight = 600;
        ASSERT_TRUE(run.Start(&window, title));
        ASSERT_TRUE(run.Focus());
        ASSERT_TRUE(run.RunOnViewer([&] {
            Ui()->AttachWindow(&memory, run.viewer);
            viewer = FindMemoryGui(&memory);
            if (viewer && then)
                then();
        }));
        ASSERT_NE(viewer, nullptr);
    }

    // Closes the window and waits for its thread (nothing when not started).
    void StopWindow()
    {
        if (run.thread) {
            run.viewer->Close(0, 1);
            run.Join();
        }
    }

    PRIVATE_CONFIG_PATH config;
    MEMORY memory;
    MEMORY_VIEWER_TEST_WINDOW window;
    viewer_test::VIEWER_RUN run; // stops first: declared after the window
    MEMORYGUI* viewer = nullptr;

public:
    ~MemoryViewerWindowTest() override
    {
        StopWindow();
        delete FindMemoryGui(&memory);
    }
};
