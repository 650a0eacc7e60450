// The fixture of the demo panels' UI tests: the widget test's bare UI
// context, the base memory with its viewer bound to that context, frames
// built under the memory lock, and the mouse led to a widget found by its
// identifier (the frame is built with the mouse on each point of an area
// until the widget reports itself hovered).
#pragma once

#include "../language/understanding/base_memory.h"
#include "../shell/ui_widget_test_context.h"
#include "demo_memory_user.h"

#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cfloat>
#include <functional>
#include <memory>

class DEMO_PANEL_UI_TEST : public UI_WIDGET_TEST {
protected:
    void SetUp() override
    {
        UI_WIDGET_TEST::SetUp();
        windowSize = ImVec2(800.0f, 600.0f);
        memory = MakeBaseMemory("DemoPanels");
        viewer.reset(new MEMORYGUI(memory.get(), nullptr));
        viewer->context.ui = ctx;
        MEMORY_LOCK lock(memory.get());
        GiveBaseMemoryAUser(memory.get(), "demoUser");
    }
    void TearDown() override
    {
        viewer.reset();
        memory.reset();
        UI_WIDGET_TEST::TearDown();
    }

    // One frame of body, under the memory lock; the text drawn is in logged.
    void LockedPanelFrame(const std::function<void()>& body)
    {
        Frame([&] {
            MEMORY_LOCK lock(memory.get());
            body();
        });
    }

    // A point of area at which the widget id is hovered; (-1, -1) when none.
    ImVec2 FindPanelWidget(ImGuiID id, ImRect area, const std::function<void()>& body, float stepX = 8.0f,
                           float stepY = 4.0f)
    {
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += stepY)
            for (float x = area.Min.x + 2.0f; x < area.Max.x; x += stepX) {
                MoveMouse(ImVec2(x, y));
                LockedPanelFrame(body);
                if (GImGui->HoveredId == id)
                    return ImVec2(x, y);
            }
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        return ImVec2(-1.0f, -1.0f);
    }

    // Clicks the widget (hover, press, release: three frames of body);
    // false when it was not found in the area.
    bool ClickPanelWidget(ImGuiID id, ImRect area, const std::function<void()>& body, float stepX = 8.0f,
                          float stepY = 4.0f)
    {
        const ImVec2 at = FindPanelWidget(id, area, body, stepX, stepY);
        if (at.x < 0.0f)
            return false;
        Click(at, [&] {
            MEMORY_LOCK lock(memory.get());
            body();
            return false;
        });
        MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        return true;
    }

    // The identifier of a widget labelled label drawn under PushID(index) in
    // the test window.
    static ImGuiID IndexedWidgetId(int32_t index, const char* label)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(kWindowName);
        return ImHashStr(label, 0, ImHashData(&index, sizeof index, window->IDStack.front()));
    }

    // A viewer of another memory, bound to the same UI context.
    std::unique_ptr<MEMORYGUI> ViewerBoundHere(MEMORY* other)
    {
        auto made = std::make_unique<MEMORYGUI>(other, nullptr);
        made->context.ui = ctx;
        return made;
    }

    // One frame of body under another memory's lock.
    void LockedFrameOf(MEMORY* other, const std::function<void()>& body)
    {
        Frame([&] {
            MEMORY_LOCK lock(other);
            body();
        });
    }

    // How many concepts the memory holds.
    static int32_t ConceptTotalOf(MEMORY* of)
    {
        MEMORY_LOCK lock(of);
        return of->GetTableFor(StaticType(ST_CONCEPT))->elements.count;
    }

    std::unique_ptr<MEMORY> memory;
    std::unique_ptr<MEMORYGUI> viewer;
};
