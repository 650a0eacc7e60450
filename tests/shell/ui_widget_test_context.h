// A bare UI context for the widget tests: the program's style and theme, the
// default font built into the atlas, frames run without drawing, a mouse
// driven frame by frame, and readers of what a frame drew (the draw list's
// vertices, the text the library logged).
#pragma once

#include "core/temp_file.h"
#include "shell/ui/ui_theme.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

class UI_WIDGET_TEST : public ::testing::Test {
protected:
    static constexpr const char* kWindowName = "WidgetTest";

    void SetUp() override
    {
        ctx = ImGui::CreateContext();
        ImGui::SetCurrentContext(ctx);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        ApplyStyleValues(&ImGui::GetStyle(), nullptr, true);
        InstallTheme(&ImGui::GetStyle(), nullptr);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }

    void TearDown() override
    {
        ImGui::DestroyContext(ctx);
        ImGui::SetCurrentContext(nullptr);
        if (logPath[0])
            remove(logPath);
    }

    // One frame: a fixed window at (0, 0) holding body, with the library's
    // log capturing the text drawn in it into logged. The library stops its
    // log at the end of any top-level window, so a tooltip's text is the last
    // one logged; the log goes to a file, which keeps what was written.
    void Frame(const std::function<void()>& body, ImGuiWindowFlags flags = 0)
    {
        if (!logPath[0]) {
            ASSERT_EQ(MakeTempFileName("/tmp", "ui_widget_log", logPath), 1);
        }
        fclose(fopen(logPath, "wb"));
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(windowSize);
        ImGui::Begin(kWindowName, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | flags);
        ImGui::LogToFile(-1, logPath);
        body();
        ImGui::End();
        ImGui::Render();
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        logged = text.str();
    }

    // Runs the body for a mouse click at pos: one frame to place the window
    // and hover, one with the button down, one with it released. Returns the
    // number of frames in which result reported true.
    int Click(ImVec2 pos, const std::function<bool()>& body)
    {
        int count = 0;
        auto run = [&] { Frame([&] { count += body() ? 1 : 0; }); };
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[0] = false;
        run();
        io.MouseDown[0] = true;
        run();
        io.MouseDown[0] = false;
        run();
        return count;
    }

    void MoveMouse(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }

    // Vertices of the test window's draw list (of the last frame) with the
    // colour given.
    std::vector<ImVec2> VerticesOf(ImU32 colour, const char* windowName = kWindowName) const
    {
        std::vector<ImVec2> found;
        ImGuiWindow* window = ImGui::FindWindowByName(windowName);
        if (!window)
            return found;
        for (const ImDrawVert& v : window->DrawList->VtxBuffer)
            if (v.col == colour)
                found.push_back(v.pos);
        return found;
    }

    ImU32 StyleColour(ImGuiCol slot) const { return ImGui::GetColorU32(slot); }

    ImGuiContext* ctx = nullptr;
    ImVec2 windowSize = ImVec2(400.0f, 300.0f);
    std::string logged;
    char logPath[kTempNameCapacity] = {};
};
