// A place for a window that opens (see free_window_place.h).
#include "memory_ui/free_window_place.h"

#include "imgui_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The windows a new one should not cover: the open top-level windows, those
// already drawn in this frame and those drawn after it (open last frame).
std::vector<ImRect> OpenWindowRects(const char* name)
{
    std::vector<ImRect> rects;
    const ImGuiWindowFlags passing = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip;
    for (ImGuiWindow* window : GImGui->Windows) {
        if (!(window->Active || window->WasActive) || window->Hidden || (window->Flags & passing))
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

} // namespace

ImVec2 FreeWindowPlace(const char* name, ImVec2 size)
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

    ImVec2 best = work.Min;
    float bestArea = -1.0f;
    for (float y : ys)
        for (float x : xs) {
            // A corner whose window would leave the area is pulled back into it.
            const ImVec2 at(std::max(work.Min.x, std::min(x, work.Max.x - size.x)),
                            std::max(work.Min.y, std::min(y, work.Max.y - size.y)));
            const float area = CoveredArea(ImRect(at, ImVec2(at.x + size.x, at.y + size.y)), rects);
            if (area == 0.0f)
                return at;
            if (bestArea < 0.0f || area < bestArea) {
                bestArea = area;
                best = at;
            }
        }
    return best;
}
