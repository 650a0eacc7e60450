// LOCAL_BUTTON: a small pop-up menu window opened where a mouse button was
// released and closed by a left click outside it or by its own contents.
// Derived menus give the contents and the reset; the plot's point menu is one.
#pragma once

#include "imgui.h"

#include <cstdint>

struct LOCAL_BUTTON {
    int32_t visible = 0;
    ImVec2 position{0.0f, 0.0f};
    ImVec2 size{0.0f, 0.0f};
    // Handed by reference to the window's begin call.
    bool open = true;
    // No title bar, no resize, no collapse, auto-resize.
    uint32_t windowFlags = 0x63;
    int32_t closeRequest = 0;
    int32_t placementPending = 0;
    // Set while DrawMenu runs, so that contents drawing the same menu again do
    // not re-open it.
    int32_t busy = 0;
    int32_t mouseButton = 1;

    explicit LOCAL_BUTTON(int32_t button) : mouseButton(button) {}
    virtual ~LOCAL_BUTTON() = default;
    LOCAL_BUTTON(const LOCAL_BUTTON&) = delete;
    LOCAL_BUTTON& operator=(const LOCAL_BUTTON&) = delete;

    // The menu's body; sets closeRequest to close the menu.
    virtual void DrawMenuContents(ImGuiContext* ui) = 0;
    // Forgets what the menu was opened for.
    virtual void Reset() = 0;
    // Shows the menu at the mouse, slightly up and left so that the pointer
    // lands inside it.
    virtual void InitPosition(ImGuiContext* ui);
    // Hides the menu and forgets what it was opened for.
    void Close();

    // Opens the menu when the mouse button was released this frame, draws it
    // while it is visible ("Menu" or the label as its window name), and closes
    // it on a left click outside it.
    void DrawMenu(ImGuiContext* ui, const char* label);
};
