// Fixtures of the panel tests: a bare UI context (no window system, no GL)
// whose frames the tests drive with mouse and characters, and a workbench on
// a small electorate held in a bare memory.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "vote_fixture.h"
#include "shell/ui/toasts.h"
#include "voting/vote_viewer.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

// A fresh run with the concepts a workbench needs in the bare memory; the
// data set file (three options where plurality and Borda disagree,
// vote_fixture.h, five voters more to make the counts easy to tell apart) is
// written into the folder and its path returned.
inline std::string PreparePanelMemory(MEMORY* memory, VOTE_TEST_FOLDER* folder)
{
    RestartVoteRun();
    ClearToasts();
    CONCEPT* inherit = memory->CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
    inherit->conceptFlags |= kConceptInheritanceLink;
    memory->CreateConcept(nullptr, "Actor", 0, 1.0f);
    memory->CreateConcept(nullptr, "performAction", 0, 1.0f);
    return folder->Write("fixture.soc", kPluralityVsBordaSoc);
}

struct PANEL_BENCH {
    VOTE_TEST_FOLDER folder;
    MEMORY memory;
    std::unique_ptr<VOTE_VIEWER> viewer;

    PANEL_BENCH()
    {
        const std::string data = PreparePanelMemory(&memory, &folder);
        viewer.reset(new VOTE_VIEWER(&memory, data.c_str(), folder.File("VotingCache.hjon").c_str()));
    }
    ~PANEL_BENCH()
    {
        viewer.reset();
        ClearToasts();
    }
};

// A UI context of 1280 x 720 pixels; Frame runs one UI frame around a body.
class PANEL_UI {
public:
    PANEL_UI()
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    ~PANEL_UI() { ImGui::DestroyContext(context); }
    PANEL_UI(const PANEL_UI&) = delete;
    PANEL_UI& operator=(const PANEL_UI&) = delete;

    // One frame; the body draws in the frame (it opens its own windows).
    void Frame(const std::function<void()>& body)
    {
        ImGui::SetCurrentContext(context);
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }
    // One frame with one window at the origin, the body drawing into it.
    void WindowFrame(const std::function<void()>& body)
    {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
            ImGui::Begin("Panel test", nullptr,
                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings);
            body();
            ImGui::End();
        });
    }
    void Mouse(ImVec2 position, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = position;
        io.MouseDown[0] = down;
    }
    // Every vertex of the last frame's draw data is a finite position.
    bool AllFinite() const
    {
        const ImDrawData* data = ImGui::GetDrawData();
        if (!data)
            return true;
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
                    return false;
        return true;
    }

    ImGuiContext* context = nullptr;
};
