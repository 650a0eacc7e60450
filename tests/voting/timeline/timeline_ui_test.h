// A bare UI context for the timeline tests: one fixed window per frame at the
// display's origin, the mouse, buttons, wheel and modifiers set before each
// frame, and the text the library logged during the frame.
#pragma once

#include "core/temp_file.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

class TIMELINE_UI_TEST : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        // Lines as the program's style draws them: geometric anti-aliasing,
        // one vertex of the line's own colour at each end of a thin line.
        ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    }

    void TearDown() override
    {
        ImGui::DestroyContext(ctx);
        if (logPath[0])
            remove(logPath);
    }

    // One frame; body runs inside a plain window of windowSize at (0, 0)
    // unless ownWindow (the body begins its own windows). The text the
    // library rendered in the window is kept in logged.
    void Frame(const std::function<void()>& body, bool ownWindow = false)
    {
        if (!logPath[0]) {
            ASSERT_EQ(MakeTempFileName("/tmp", "timeline_log", logPath), 1);
        }
        fclose(fopen(logPath, "wb"));
        ImGui::NewFrame();
        if (!ownWindow) {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(windowSize);
            ImGui::Begin("Timeline test", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
            ImGui::LogToFile(-1, logPath);
        }
        body();
        if (!ownWindow)
            ImGui::End();
        ImGui::Render();
        ImGuiIO& io = ImGui::GetIO();
        io.MouseWheel = 0.0f;
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        logged = text.str();
    }

    ImDrawList* ListOf(const char* windowName) const
    {
        ImGuiWindow* w = ImGui::FindWindowByName(windowName);
        return w ? w->DrawList : nullptr;
    }

    ImGuiContext* ctx = nullptr;
    ImVec2 windowSize = ImVec2(600.0f, 400.0f);
    std::string logged;
    char logPath[kTempNameCapacity] = {};
};
