// MEMORY_WINDOW: the viewer window of the memory tools (the memory viewer's
// main tool window and the process debugger's watch window): three theme
// colours, from which its whole UI colour table is derived (the "Style"
// menu), and a layout file that keeps the window's place between runs.
//
// The layout file is a relaxed JSON object: "WndRect" holds the window's
// left, top, right and bottom; every other member belongs to the subclass.
// It is rewritten after every move and size change once the window has read
// it, so a window that never got to read its file does not overwrite it.
#pragma once

#include "shell/viewer/generic_viewer.h"

#include <cstdint>
#include <cstdio>

struct ImGuiContext;
struct JSON_NODE;
struct MEMORY;
struct MEMORYGUI;

// The default contrast of interfaceable elements' colours, edited by the
// "Style" menu (-1 to 0).
extern float g_InterfaceableDefaultContrast;

// Each colour channel (alpha kept) times factor, truncated; a black channel
// darkened, or a white one lightened, starts from the other end: 255 times
// (1 - factor).
uint32_t ScaleColor(uint32_t colour, float factor);
// Every channel, alpha included, from a (t = 0) to b (t = 1) in 65025ths.
uint32_t BlendColor(uint32_t a, uint32_t b, float t);
// The theme's colour table (51 slots, packed colours) derived from the text,
// backgrounds and objects colours; slots 23, 42, 43 and 44 are left as they are.
void ComputeThemeEntries(uint32_t text, uint32_t backgrounds, uint32_t objects, uint32_t entries[51]);
// A theme slot of the context (its library colour, or the program's own
// record for slots 13-15); 0 for a slot it has no place for.
uint32_t GetThemeEntry(ImGuiContext* ctx, int32_t slot);
void SetThemeEntry(ImGuiContext* ctx, int32_t slot, uint32_t colour);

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
    // The rectangle of a layout file's "WndRect" member (four numbers, each
    // brought into the int32 range, NaN as 0); false when the member is no
    // list of four.
    static bool ReadLayoutRect(const JSON_NODE* member, int32_t rect[4]);
    // Writes the window's rectangle and the subclass's entries; nothing before
    // LoadLayout, and nothing when the file cannot be created.
    void SaveLayout();

    // The "Style" menu of the window's menu bar: the three colours and the
    // default contrast; a colour changed recomputes the theme.
    void DrawStyleMenu(ImGuiContext* ctx);
    // Writes the theme derived from the three colours into the context.
    void ComputeTheme(ImGuiContext* ctx);

    // Draws the memory viewer windows bound to this window, then the toasts
    // of its UI context (the subclass's UI frame, which holds their lock).
    void DrawMemoryGuis();

    // The memory's viewer object bound to window, made when the memory has
    // none (under the memory's lock); null when it cannot be made.
    static MEMORYGUI* GetOrCreateMemoryGui(MEMORY* memory, GENERICVIEWER* window);

    // The window rectangle in screen coordinates {left, top, right, bottom};
    // false while no window exists.
    bool GetWindowRect(int32_t rect[4]) const;
    // Places the window at rect (without raising or activating it).
    void SetWindowRect(const int32_t rect[4]);
};
