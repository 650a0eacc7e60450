// The fix-ups of the copier, per type: what a copy of each type keeps, what
// it converts into local copies and what it clears. A type without a fix-up
// is never copied: a copy must not keep an address of the target, and only a
// type whose every pointer member is known can be made safe.
#pragma once

#include <cstdint>

class MEMORY_WATCH_WINDOW;
struct TYPE_DESC;

// Converts or clears every pointer member that a copy of the object's class
// adds to its base (INTERFACEABLE or vMEMORY), from image, the object's bytes
// as read from the target. An element's copy is its image; a memory-like
// copy is a temporary of its class, built afresh (locks, atomics and the
// members the program does not follow keep their fresh values), on which
// the image's fields are laid.
// A pointer as the number it holds, for address arithmetic and comparisons.
inline uintptr_t AddressOf(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

using COPY_FIX_UP = void (*)(MEMORY_WATCH_WINDOW* window, void* copy, const void* image);

// The fix-up of objects whose class is that of the type, or null (not copied).
COPY_FIX_UP CopyFixUpOfType(const TYPE_DESC* desc);

struct ACCESS_STRUCT_t;
struct INTERFACEABLE;

// A handle's own fields, on its copy (its base converted already): its
// descriptor, cached element and wanted type.
void FixUpHandle(MEMORY_WATCH_WINDOW* window, ACCESS_STRUCT_t* handle);

// Makes an element copy's own type operation safe to call (the per-object
// words it reads are the target's until then) and answers whether the copy
// is of the type its class table was found for.
bool SettleCopyType(TYPE_DESC* found, INTERFACEABLE* copy);

// The second pass of an interfaceable copy, once its memory is copied: the
// fields that lead to other elements of the memory.
void FixUpInterfaceableSecondPass(MEMORY_WATCH_WINDOW* window, void* copy, TYPE_DESC* type);

struct MEMORY;
struct vMEMORY;

// Ends a memory's copy as ReleaseMemoryLikeCopy does and builds a fresh
// temporary in its place, for the fix-up of the next copy of the same
// memory: what points at the object keeps pointing at it.
void RenewMemoryCopy(MEMORY* memory);

// Ends a memory-like copy when its snapshot is dropped: it is made a
// temporary again (so its class's destructor leaves every list and registry
// alone), the members that hold copies let go of them, and it is destroyed,
// which frees what its fresh members took.
void ReleaseMemoryLikeCopy(vMEMORY* copy);
