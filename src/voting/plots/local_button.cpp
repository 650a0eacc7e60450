// LOCAL_BUTTON: placement, opening and closing of the small pop-up menus.
#include "voting/plots/local_button.h"

void LOCAL_BUTTON::InitPosition(ImGuiContext*)
{
    visible = 1;
    // Makes the next draw force this position once; later draws read the position back from the
    // window, so a moved menu stays where it was put.
    placementPending = 1;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    position = ImVec2(mouse.x - 5.0f, mouse.y - 5.0f);
}

void LOCAL_BUTTON::Close()
{
    visible = 0;
    Reset();
    size = ImVec2(0.0f, 0.0f);
}

void LOCAL_BUTTON::DrawMenu(ImGuiContext* ui, const char* label)
{
    // Saved and restored rather than zeroed, so a nested call leaves the outer call's mark set.
    int32_t wasBusy = busy;
    busy = 1;
    if (!wasBusy && ImGui::IsMouseReleased(mouseButton))
        InitPosition(ui);

    bool hovered = false;
    if (visible) {
        closeRequest = 0;
        float displayHeight = ImGui::GetIO().DisplaySize.y;
        // The bottom clamp uses the size measured by an earlier draw, so it skips the opening
        // frame: y 900 with height 300 on a 1080 display moves to 780.
        if (placementPending) {
            ImGui::SetNextWindowPos(position, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
            placementPending = 0;
        } else if (position.y + size.y > displayHeight) {
            // Keep a menu that grew past the bottom of the display on screen.
            ImGui::SetNextWindowPos(ImVec2(position.x, displayHeight - size.y));
        }
        ImGui::SetNextWindowFocus();
        if (ImGui::Begin(label ? label : "Menu", &open, static_cast<ImGuiWindowFlags>(windowFlags))) {
            DrawMenuContents(ui);
            if (closeRequest)
                Close();
        }
        // Read before End, while the menu is still the current window.
        hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
        size = ImGui::GetWindowSize();
        position = ImGui::GetWindowPos();
        ImGui::End();
    }

    // A hidden menu leaves hovered false, so any left click then runs Reset too.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !hovered)
        Close();
    busy = wasBusy;
}
