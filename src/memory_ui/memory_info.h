// "Memory Info": when the program was built, whether the memory's processing
// runs, the plot of its update timings, its element counts and its versions
// (one entry per update record with its number, date, author and title, the
// title editor, and the elements created by that update). Toggled by the
// memory window's chord CTRL+SHIFT+I and drawn through its panel hook.
#pragma once

#include <cstdint>

struct MEMORY;
struct MEMORY_UPDATE;
struct MEMORYGUI;

// Bits of MEMORY_UPDATE::flags the window uses.
constexpr uint32_t kUpdateTitleEdit = 0x2;  // its title is being edited
constexpr uint32_t kUpdateShownGreen = 0x4; // the user was resolved from the memory's user handle

// Room of a typed update title.
constexpr int32_t kUpdateTitleSize = 128;

// Draws the window of the viewer's memory.
void DrawMemoryInfo(MEMORY* memory, MEMORYGUI* viewer);

// The elements created by the update, built once (an existing list is not
// rebuilt): in table order, every element of an element type whose current
// update is this record, that is written with its cluster and does not pin
// it. The list, or null without memory or record.
const void* CollectUpdateElements(MEMORY* memory, MEMORY_UPDATE* update);
