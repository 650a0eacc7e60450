// A memory viewer on a bare memory, drawn in a UI context of its own without
// a window (frames are built, not rendered): the fixture of the viewer's
// tests. The settings file goes to a temporary name of the test, and the
// developers' tree is forced off unless a test turns it on.
#pragma once

#include "../shell/ui_frames.h"
#include "core/file_buffer.h"
#include "core/temp_file.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "private_config_path.h"
#include "viewed_memory.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/toasts.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

// The bytes of a file ("" when there is none).
inline std::string FileBytes(const char* path)
{
    FILE_BUFFER buffer;
    const int32_t size = buffer.ReadAll(std::fopen(path, "rb"), false);
    return size > 0 ? std::string(buffer.data, static_cast<size_t>(size)) : "";
}

// Another thread that holds the memory's lock from construction until the
// object ends (every wait bounded).
class MEMORY_HOLDER {
public:
    explicit MEMORY_HOLDER(MEMORY* memory) : memory_(memory)
    {
        thread_ = platform::CreateThread(Hold, this);
        held_ = thread_ && heldEvent_.Wait(10000);
    }
    ~MEMORY_HOLDER()
    {
        releaseEvent_.Set();
        if (thread_) {
            EXPECT_TRUE(platform::WaitThread(thread_, 10000));
            platform::Release(thread_);
        }
    }
    MEMORY_HOLDER(const MEMORY_HOLDER&) = delete;
    MEMORY_HOLDER& operator=(const MEMORY_HOLDER&) = delete;
    bool Held() const { return held_; }

private:
    static uint32_t Hold(void* self)
    {
        auto* holder = static_cast<MEMORY_HOLDER*>(self);
        MEMORY_LOCK lock(holder->memory_);
        holder->heldEvent_.Set();
        holder->releaseEvent_.Wait(10000);
        return 0;
    }

    MEMORY* memory_;
    platform::EVENT heldEvent_{true};
    platform::EVENT releaseEvent_{true};
    platform::THREAD* thread_ = nullptr;
    bool held_ = false;
};

// Virtual-key codes the tests press.
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;

class MEMORY_UI_TEST : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are the process's, installed at start-up: a test that
        // replaces some gets them all back at its end.
        savedHooks = MemoryUiPanelHooks();
        SetDevelopmentTreeOverride(0);
        ClearToasts();
        config.reset(new PRIVATE_CONFIG_PATH);
        ASSERT_TRUE(config->Made());
        configPath = config->Path();
        SetMemConfigPath(configPath); // no settings file unless a test writes one
        // The program's UI context: its style, theme and key map (keys are
        // virtual-key codes); the font atlas is built, not uploaded.
        gui.reset(new GUI);
        ASSERT_TRUE(gui->CreateContext());
        gui->Setup(nullptr, nullptr);
        ctx = gui->context;
        ImGui::SetCurrentContext(ctx);
        PrepareUiFrames(ImVec2(800.0f, 600.0f));
        memory.reset(new MEMORY());
        CreateInheritanceLink(memory.get());
        MakeViewer();
    }

    void TearDown() override
    {
        delete viewer;
        viewer = nullptr;
        memory.reset();
        gui.reset();
        ImGui::SetCurrentContext(nullptr);
        config.reset();
        SetMemConfigPath(nullptr);
        SetDevelopmentTreeOverride(-1);
        ClearToasts();
        MemoryUiPanelHooks() = savedHooks;
    }

    // (Re)builds the viewer object: its filter window reads the settings file.
    void MakeViewer()
    {
        delete viewer;
        viewer = MakeMemoryViewer(memory.get(), ctx);
    }

    // A named concept of the memory with the given concept flags and level.
    CONCEPT* Concept(const char* name, uint32_t conceptFlags = 0, uint16_t level = 0)
    {
        CONCEPT* node = memory->CreateConcept(nullptr, name, 0, 1.0f);
        node->conceptFlags |= conceptFlags;
        node->level = level;
        return node;
    }

    // One UI frame around body.
    void Frame(const std::function<void()>& body)
    {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }
    // One frame of the viewer.
    void Draw() { Frame([&] { viewer->DrawMemoryWindow(); }); }
    // One frame with a body drawn inside a plain window at (0, 0).
    void WindowFrame(const std::function<void()>& body)
    {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
            ImGui::Begin("ViewerTest", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            body();
            ImGui::End();
        });
    }

    // One UI frame around body; the text it wrote, windows of their own
    // included (a window's end finishes the log, which then goes to the
    // clipboard function).
    std::string LoggedFrame(const std::function<void()>& body)
    {
        std::string text;
        ImGuiIO& io = ImGui::GetIO();
        const auto savedSet = io.SetClipboardTextFn;
        void* const savedData = io.ClipboardUserData;
        io.ClipboardUserData = &text;
        io.SetClipboardTextFn = [](void* data, const char* written) { *static_cast<std::string*>(data) += written; };
        Frame([&] {
            ImGui::LogToClipboard();
            body();
            ImGui::LogFinish();
        });
        io.SetClipboardTextFn = savedSet;
        io.ClipboardUserData = savedData;
        return text;
    }

    // Holds exactly these keys down (virtual-key codes).
    void HoldKeys(std::initializer_list<int> keys)
    {
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.KeysDown)
            down = false;
        for (int key : keys)
            io.KeysDown[key] = true;
    }

    void SetMouse(ImVec2 position, int button = -1, bool down = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = position;
        if (button >= 0)
            io.MouseDown[button] = down;
    }

    // The settings file's bytes ("" when there is none).
    std::string ConfigBytes() const { return FileBytes(configPath); }
    void WriteConfig(const std::string& bytes) const
    {
        std::FILE* f = std::fopen(configPath, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::unique_ptr<GUI> gui;
    ImGuiContext* ctx = nullptr;
    std::unique_ptr<MEMORY> memory;
    MEMORYGUI* viewer = nullptr;
    std::unique_ptr<PRIVATE_CONFIG_PATH> config;
    const char* configPath = "";
    MEMORY_UI_PANEL_HOOKS savedHooks;
};
