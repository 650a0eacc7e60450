// The fixture of the dialog panels' UI tests: the widget test's bare UI
// context, a dialog memory with its viewer bound to that context, frames
// built under the memory lock, and the mouse led to a widget found by its
// identifier (the frame is built with the mouse on each point of an area
// until the widget reports itself hovered).
#pragma once

#include "../../shell/ui_widget_test_context.h"
#include "dialog_fixture.h"

#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <functional>
#include <memory>

class PANEL_UI_TEST : public UI_WIDGET_TEST {
protected:
    void SetUp() override
    {
        UI_WIDGET_TEST::SetUp();
        windowSize = ImVec2(800.0f, 500.0f);
        dialog.reset(new DIALOG_MEMORY("PanelUi"));
        memory = dialog->memory;
        viewer.reset(new MEMORYGUI(memory, nullptr));
        viewer->context.ui = ctx;
    }
    void TearDown() override
    {
        viewer.reset();
        dialog.reset();
        UI_WIDGET_TEST::TearDown();
    }

    // One frame of body, under the memory lock; the text drawn is in logged.
    void LockedFrame(const std::function<void()>& body)
    {
        Frame([&] {
            MEMORY_LOCK lock(memory);
            body();
        });
    }

    // The identifier of a label in the test window's identifier stack,
    // under the pushed object when one is given.
    ImGuiID IdInTestWindow(const char* label, const void* pushed = nullptr)
    {
        ImGuiID id = 0;
        Frame([&] {
            if (pushed)
                ImGui::PushID(pushed);
            id = ImGui::GetID(label);
            if (pushed)
                ImGui::PopID();
        });
        return id;
    }

    // A point of area at which the widget id is hovered; (-1, -1) when none.
    ImVec2 FindWidget(ImGuiID id, ImRect area, const std::function<void()>& body)
    {
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 4.0f)
            for (float x = area.Min.x + 2.0f; x < area.Max.x; x += 6.0f) {
                MoveMouse(ImVec2(x, y));
                LockedFrame(body);
                if (GImGui->HoveredId == id)
                    return ImVec2(x, y);
            }
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        return ImVec2(-1.0f, -1.0f);
    }

    // Clicks the widget (hover, press, release: three frames of body);
    // false when it was not found in the area.
    bool ClickWidget(ImGuiID id, ImRect area, const std::function<void()>& body)
    {
        const ImVec2 at = FindWidget(id, area, body);
        if (at.x < 0.0f)
            return false;
        Click(at, [&] {
            MEMORY_LOCK lock(memory);
            body();
            return false;
        });
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        return true;
    }

    std::unique_ptr<DIALOG_MEMORY> dialog;
    MEMORY* memory = nullptr;
    std::unique_ptr<MEMORYGUI> viewer;
};
