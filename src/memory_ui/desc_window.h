// IM_DESC_WINDOW: the description window of a memory element. The window is
// itself an element of the viewer's tables that joins the cluster of the
// element it describes, so that it lives and dies with that element. What it
// shows is drawn by the display callbacks of the cluster's types.
#pragma once

#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;

// Bits of IM_DESC_WINDOW::windowFlags.
constexpr uint32_t kDescCentre = 0x01;     // centre on the display at the next frame
constexpr uint32_t kDescShown = 0x02;
constexpr uint32_t kDescKeepFocus = 0x04;  // focus requested every frame
constexpr uint32_t kDescFocusOnce = 0x08;
constexpr uint32_t kDescDrawn = 0x10;      // body drawn in the current frame
constexpr uint32_t kDescEntryAdded = 0x20; // a note or link was just added

// Room of a window title: "%s (%s)##%d%p".
constexpr int32_t kDescTitleSize = 256;

struct IM_DESC_WINDOW : INTERFACEABLE {
    float x = 0.0f; // requested left edge for the next frame; 0 with y 0: none
    float y = 0.0f;
    int32_t serial;
    uint32_t windowFlags = 0;
    char title[kDescTitleSize] = {};

    // The serial comes from a process-wide counter that starts at 0.
    explicit IM_DESC_WINDOW(vMEMORY* owner);
    TYPE_DESC* GetType() const override;
    // A window is what the viewer shows, not what the memory knows: it never
    // goes into a dump with the cluster it joins.
    int32_t IsWrittenWithCluster() const override { return 0; }

    // Called first by Open; nothing here.
    virtual void OnOpen() {}
    // Titles the window "%s (%s)##%d%p" (name, the element's type name,
    // serial, address), joins the element's cluster and takes its colour.
    virtual void Open(INTERFACEABLE* element, const char* name);

    // A new window in the owner's table of the type.
    static IM_DESC_WINDOW* Create(vMEMORY* owner);
    // The window member of the element's cluster, or null.
    static IM_DESC_WINDOW* GetInterface(INTERFACEABLE* element);
    // The element itself when it is a window, else GetInterface.
    static IM_DESC_WINDOW* Cast(INTERFACEABLE* element);
};

// Draws the element's description: the display callback of the cluster
// type, with the element's cluster (made when missing), when it is set.
void DrawDescription(INTERFACEABLE* element);
