// A place for a window that opens (see free_window_place.h).
#include "memory_ui/free_window_place.h"

#include "imgui_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The windows a new one should not cover: the open top-level windows, those
// already drawn in this frame and those drawn after it (open last frame).
// Notices that show without taking the focus (toasts) come and go.
std::vector<ImRect> OpenWindowRects(const char* name)
{
    std::vector<ImRect> rects;
    const ImGuiWindowFlags passing = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                     ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoFocusOnAppearing;
    for (ImGuiWindow* window : GImGui->Windows) {
        // The library's fallback window ("Debug") holds what is drawn outside
        // any window, mostly nothing.
        if (!(window->Active || window->WasActive) || window->Hidden || window->IsFallbackWindow ||
            (window->Flags & passing))
            continue;
        if (name && std::strcmp(window->Name, name) == 0)
            continue;
        rects.push_back(window->Rect());
    }
    return rects;
}

float CoveredArea(const ImRect& place, const std::vector<ImRect>& rects)
{
    float area = 0.0f;
    for (const ImRect& rect : rects) {
        const float w = std::min(place.Max.x, rect.Max.x) - std::max(place.Min.x, rect.Min.x);
        const float h = std::min(place.Max.y, rect.Max.y) - std::max(place.Min.y, rect.Min.y);
        if (w > 0.0f && h > 0.0f)
            area += w * h;
    }
    return area;
}

// The free width from x on, in the rows y .. y + height, up to right.
float FreeWidth(float x, float y, float height, float right, const std::vector<ImRect>& rects)
{
    float end = right;
    for (const ImRect& rect : rects) {
        if (rect.Max.y <= y || rect.Min.y >= y + height || rect.Max.x <= x)
            continue;
        if (rect.Min.x <= x)
            return 0.0f;
        end = std::min(end, rect.Min.x);
    }
    return end - x;
}

} // namespace

FREE_WINDOW_PLACE FreeWindowPlace(const char* name, ImVec2 size, float minWidth)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImRect work(viewport->WorkPos,
                      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y));
    const std::vector<ImRect> rects = OpenWindowRects(name);
    std::vector<float> xs{work.Min.x}, ys{work.Min.y};
    for (const ImRect& rect : rects) {
        xs.push_back(rect.Max.x);
        ys.push_back(rect.Max.y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());

    // A corner whose window would leave the area is pulled back into it.
    auto inside = [&](float x, float y, ImVec2 of) {
        return ImVec2(std::max(work.Min.x, std::min(x, work.Max.x - of.x)),
                      std::max(work.Min.y, std::min(y, work.Max.y - of.y)));
    };
    FREE_WINDOW_PLACE widest{ImVec2(), ImVec2()};
    ImVec2 least = work.Min;
    float leastArea = -1.0f;
    for (float y : ys)
        for (float x : xs) {
            const ImVec2 at = inside(x, y, size);
            const float area = CoveredArea(ImRect(at, ImVec2(at.x + size.x, at.y + size.y)), rects);
            if (area == 0.0f)
                return {at, size};
            if (leastArea < 0.0f || area < leastArea) {
                leastArea = area;
                least = at;
            }
            // The same corner, narrowed to the free width of its rows.
            const ImVec2 top = inside(x, y, ImVec2(0.0f, size.y));
            const float free = FreeWidth(top.x, top.y, size.y, work.Max.x, rects);
            if (free > widest.size.x)
                widest = {top, ImVec2(free, size.y)};
        }
    if (widest.size.x >= minWidth && widest.size.x > 0.0f)
        return widest;
    return {least, size};
}
