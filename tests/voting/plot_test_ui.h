// A bare UI context for the plot tests: one window per frame, mouse and
// keyboard set before the frame, and the window's draw list kept for
// inspection after it. No window system or GL is needed: the tests read the
// vertices ImGui produced.
#pragma once

#include "voting/plots/plot_widget.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Points given per series as (x, y) pairs, with optional ranges, names and
// colours. Reads outside the data are reported as test failures.
struct XY_SERIES : PLOT_SERIES {
    std::vector<std::vector<ImVec2>> points;
    std::vector<PLOT_RANGE_t> ranges;
    std::vector<const char*> names; // empty: the default empty name
    uint32_t colour = 0xFF00FF00u;
    bool asPoints = false;
    bool menuCloses = false;
    std::vector<std::pair<int32_t, int32_t>> menuCalls;

    bool Holds(int32_t s, int32_t p) const
    {
        return s >= 0 && s < static_cast<int32_t>(points.size()) && p >= 0 &&
               p < static_cast<int32_t>(points[s].size());
    }
    float GetValue(int32_t s, int32_t p) override
    {
        if (!Holds(s, p)) {
            ADD_FAILURE() << "value read past the data: series " << s << ", point " << p;
            return 0.0f;
        }
        return points[s][p].y;
    }
    float GetX(int32_t s, int32_t p) override
    {
        if (!Holds(s, p)) {
            ADD_FAILURE() << "x read past the data: series " << s << ", point " << p;
            return 0.0f;
        }
        return points[s][p].x;
    }
    int32_t GetSeriesCount() override { return static_cast<int32_t>(points.size()); }
    int32_t GetPointCount(int32_t s) override
    {
        return s >= 0 && s < GetSeriesCount() ? static_cast<int32_t>(points[s].size()) : 0;
    }
    uint32_t GetColour(int32_t) override { return colour; }
    PLOT_RANGE_t* GetPointRange(int32_t p) override
    {
        return p >= 0 && p < static_cast<int32_t>(ranges.size()) ? &ranges[p] : nullptr;
    }
    const char* GetName(int32_t s) override
    {
        if (names.empty())
            return PLOT_SERIES::GetName(s);
        return s < static_cast<int32_t>(names.size()) ? names[s] : nullptr;
    }
    bool DrawAsPoints(int32_t) override { return asPoints; }
    bool DrawMenu(ImGuiContext*, int32_t s, int32_t p) override
    {
        if (!Holds(s, p))
            ADD_FAILURE() << "menu asked for a point past the data: series " << s << ", point " << p;
        menuCalls.emplace_back(s, p);
        return menuCloses;
    }
};

// One series from two corner points: the data bounds are the corners.
inline XY_SERIES CornerSeries(float minX, float minY, float maxX, float maxY)
{
    XY_SERIES series;
    series.points = {{ImVec2(minX, minY), ImVec2(maxX, maxY)}};
    return series;
}

class PLOT_UI_TEST : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 1024.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }

    void TearDown() override { ImGui::DestroyContext(context); }

    // One frame with one window of the given size at the display's origin;
    // the body draws into it. The window's draw list is kept in `list`.
    void Frame(const std::function<void()>& body)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(windowSize);
        ImGui::Begin("Plot test", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
        list = ImGui::GetWindowDrawList();
        body();
        ImGui::End();
        ImGui::Render();
        // The wheel is an event of one frame.
        ImGui::GetIO().MouseWheel = 0.0f;
    }

    void MouseAt(ImVec2 position, bool leftDown = false, bool rightDown = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = position;
        io.MouseDown[0] = leftDown;
        io.MouseDown[1] = rightDown;
    }

    // Vertices of the window's draw list in the given colour.
    int CountColour(uint32_t colour) const
    {
        int n = 0;
        for (const ImDrawVert& v : list->VtxBuffer)
            n += v.col == colour;
        return n;
    }

    bool AllFinite() const
    {
        for (const ImDrawVert& v : list->VtxBuffer)
            if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
                return false;
        return true;
    }

    ImGuiContext* context = nullptr;
    ImDrawList* list = nullptr;
    ImVec2 windowSize{800.0f, 600.0f};
};
