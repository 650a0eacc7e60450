// MEMORY_WINDOW: the viewer window of the memory tools (the memory viewer's
// main tool window and the process debugger's watch window): three theme
// colours and a layout file that keeps the window's place between runs.
//
// The layout file is a relaxed JSON object: "WndRect" holds the window's
// left, top, right and bottom; every other member belongs to the subclass.
// It is rewritten after every move and size change once the window has read
// it, so a window that never got to read its file does not overwrite it.
#pragma once

#include "shell/viewer/generic_viewer.h"

#include <cstdint>
#include <cstdio>

struct JSON_NODE;

class MEMORY_WINDOW : public GENERICVIEWER {
public:
    MEMORY_WINDOW() = default;
    ~MEMORY_WINDOW() override = default;

    // Packed colours, alpha in the top byte.
    uint32_t textColour = 0xFFFFFFFFu;
    uint32_t objectsColour = 0xFF555555u;
    uint32_t backgroundsColour = 0xFF333333u;
    int32_t layoutLoaded = 0; // set by LoadLayout; SaveLayout writes only after it

    // The path of the layout file.
    virtual const char* GetLayoutFileName() = 0;
    // One member of the layout file's root object other than "WndRect".
    virtual void LoadLayoutEntry(const JSON_NODE* member) { (void)member; }
    // Further entries, written between the window rectangle and the closing brace.
    virtual void SaveLayoutEntries(FILE* file) { (void)file; }

    void OnSize(int32_t width, int32_t height) override;
    void OnMove(int32_t x, int32_t y) override;
    // The window exists: its place is read from the layout file.
    void OnInit() override;

    // Marks the layout read and places the window as the file says; a missing
    // or unreadable file leaves it where it is.
    void LoadLayout();
    // Writes the window's rectangle and the subclass's entries; nothing before
    // LoadLayout, and nothing when the file cannot be created.
    void SaveLayout();

    // The window rectangle in screen coordinates {left, top, right, bottom};
    // false while no window exists.
    bool GetWindowRect(int32_t rect[4]) const;
    // Places the window at rect (without raising or activating it).
    void SetWindowRect(const int32_t rect[4]);
};
