// The common frame of the demo panels: what every panel that a note's card
// draws (and the NLG window, and the junk filler) does before its own body.
//
// A panel runs on the memory window's drawing thread, inside that window's
// frame, which holds the memory lock; it takes no lock of its own. Its state,
// when it keeps one, belongs to the memory's viewer (MEMORYGUI), never to
// the process: a window of another memory, on another thread under its own
// lock, builds its own.
#pragma once

#include <cstdint>

struct ImGuiContext;
struct MEMORY;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;

// The one line a panel draws instead of its body on a memory it must not
// change (a copy made by the process debugger).
inline constexpr const char* kReadOnlyMemoryLine = "M\xE9moire en lecture seule";

// True for a memory no panel may change: a copy of another process's memory
// (it carries the no-lock flag).
bool IsDemoRefusedMemory(const MEMORY* memory);

// The start of a panel's frame, undone when it ends: the block reason (when
// the panel records one; the memory keeps only its first), the memory's
// viewer, and its UI context made current for the panel's body (the one that
// was current comes back at the end).
class DEMO_PANEL_FRAME {
public:
    // blockReason: the panel's own name, or null for a panel that records none.
    DEMO_PANEL_FRAME(MEMORY* memory, const char* blockReason);
    ~DEMO_PANEL_FRAME();
    DEMO_PANEL_FRAME(const DEMO_PANEL_FRAME&) = delete;
    DEMO_PANEL_FRAME& operator=(const DEMO_PANEL_FRAME&) = delete;

    // The memory refused: the caller draws kReadOnlyMemoryLine and nothing else.
    bool Refused() const { return refused_; }
    // The viewer's context the panel draws with; null (nothing to draw into)
    // for a refused memory or one without a viewer bound to a UI context.
    MEMORYGUI_CONTEXT* Context() const { return context_; }
    MEMORYGUI* Viewer() const { return viewer_; }

private:
    bool refused_ = false;
    MEMORYGUI* viewer_ = nullptr;
    MEMORYGUI_CONTEXT* context_ = nullptr;
    ImGuiContext* previous_ = nullptr;
};

// True when the panel's body must not be drawn: for a refused memory, the
// refusal line is drawn in its place.
bool DemoPanelStopped(const DEMO_PANEL_FRAME& frame);

// A single-line input of a panel on Windows-1252 text of size bytes, edited
// as UTF-8; true on every frame in which the text changed.
bool DemoTextInput(const char* label, char* text, int32_t size);
