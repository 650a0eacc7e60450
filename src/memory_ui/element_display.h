// Display callbacks of the element types: what a description window shows of
// the element it describes. Every type descriptor carries one display hook;
// the window calls the hook of the cluster type, which draws the cluster
// header and then the hook of every member in member order, so an element is
// shown through every type of its cluster. Also the small displays (memory,
// user, notes and links, float, 3D position) and the list helpers the
// element panels share.
//
// Everything runs on the viewer's thread under the memory lock held by the
// memory window's frame.
//
// Index of this file:
// [SECTION] Installation and state
// [SECTION] Cluster header
// [SECTION] Small displays
// [SECTION] Notes and links
// [SECTION] Lists
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct GX_DEVICE;
struct IFLOAT;
struct ILINK;
struct IPOSITION3D;
struct LINK_RECORD;
struct MEMORY;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;
struct RELATION;
struct RELATION_DATA_t;
struct USER;

//-------------------------------------------------------------------------
// [SECTION] Installation and state
//-------------------------------------------------------------------------

// Writes the display hooks of the element types, once per process (the
// memory window calls it at every frame); then, with a device, makes the
// two button pictures of that device's context when it has none yet.
void InstallDisplayCallbacks(GX_DEVICE* device);

// The two 64 x 64 PNG pictures the program holds as resources of type 256
// (made by tools/memory_icons, kept in data/memory_ui/).
constexpr uint32_t kIconResourceType = 256;
constexpr uint32_t kKernelIconResource = 105;
constexpr uint32_t kRelationIconResource = 106;

// A picture of the program made into a texture of one GL context.
struct ICON_TEXTURE {
    int32_t texture = 0; // 0: not loaded
    int32_t width = 0;
    int32_t height = 0;
};
// The kernel button's picture (concept window) and the relation's concept
// button's (relation window) in the context of the viewer's window; empty
// without a device or before the first frame of that device.
ICON_TEXTURE KernelIconTexture(MEMORYGUI* viewer);
ICON_TEXTURE RelationIconTexture(MEMORYGUI* viewer);

// A picture button at the right of the window's line, on a transparent
// button colour, at half the picture's size (a text button of the fallback
// label where the context has no picture); tip (Windows-1252) shown while
// it is hovered. True when pressed.
bool RightIconButton(ICON_TEXTURE icon, const char* fallbackLabel, const char* tip);

// Set to 1 by every check box of the element panels that the user changes;
// the word-type editor clears it when it starts and answers it.
extern int32_t WidgetChangedFlag;

// The panel context of the viewer of the element's memory (or of the
// memory), null when that memory has no viewer.
MEMORYGUI_CONTEXT* GetMemoryGuiState(INTERFACEABLE* element);
MEMORYGUI_CONTEXT* GetMemoryGuiState(MEMORY* memory);

// True when the memory is a copy of the process debugger (no lock, read-only).
bool IsReadOnlyMemory(const MEMORY* memory);

//-------------------------------------------------------------------------
// [SECTION] Cluster header
//-------------------------------------------------------------------------

// The display hook of the cluster type: "Memory Owner!", "Merge Info:", the
// "nMerge:" and "nSee:" inputs, then each member's own display.
int32_t DisplayCluster(INTERFACEABLE::CLUSTER* cluster);

// The edits of the two cluster inputs: a level (16 bits) or a weight typed
// by the user, each keeping level and weight coupled, then the power of the
// cluster's relation recomputed.
void SetClusterLevelFromUser(INTERFACEABLE::CLUSTER* cluster, int32_t level);
void SetClusterWeightFromUser(INTERFACEABLE::CLUSTER* cluster, float weight);

//-------------------------------------------------------------------------
// [SECTION] Small displays
//-------------------------------------------------------------------------

int32_t DrawMemoryName(MEMORY* memory);
int32_t DrawUserMarks(USER* user);
int32_t DrawFloatAttachment(IFLOAT* value);
int32_t DrawPosition3D(IPOSITION3D* position);

//-------------------------------------------------------------------------
// [SECTION] Notes and links
//-------------------------------------------------------------------------

// The most characters one note or link holds.
constexpr int32_t kLinkTextMax = 1023;

// The display hook of ILINK: each entry with its lock box, as a note, a link
// to open or a text to edit; Ctrl shows a delete button before each.
int32_t DrawLockAndNotes(ILINK* links);

// The colour of the "<<< NOTE" / "<<< LINK" marker at t milliseconds: white
// to blue and back.
uint32_t NewEntryMarkerColour(int64_t milliseconds);

//-------------------------------------------------------------------------
// [SECTION] Lists
//-------------------------------------------------------------------------

// "No %s ..." for no concept, the label and the concept's button for one, a
// collapsing header of buttons for more.
void DrawConceptList(MEMORYGUI_CONTEXT* context, const char* label, const DYN_ARRAY<CONCEPT*>& concepts);
void DrawConceptList(MEMORYGUI_CONTEXT* context, const char* label, INTERFACEABLE* const* elements, int32_t count);

// The buttons of the leading set ends on one line: as many slots from S as
// the record has set ends (so a null S before set ends shows nothing for it
// and the last set end is cut).
void DrawRelationEnds(MEMORYGUI_CONTEXT* context, RELATION* relation);
void DrawPatternEnds(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* pattern);
