// A bare memory as the viewer's tests and benchmarks start from: the one
// concept of the vocabulary the viewer needs ("inheriteAction", the
// inheritance link the memory's handle finds through its name) and the
// memory's viewer object, bound to no viewer window. Header only, without
// GoogleTest, so that the benchmarks include it too.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"

#include <memory>

struct ImGuiContext;

// Creates the memory's inheritance link "inheriteAction".
inline CONCEPT* CreateInheritanceLink(MEMORY* memory)
{
    CONCEPT* inherit = memory->CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
    inherit->conceptFlags |= kConceptInheritanceLink;
    return inherit;
}

// A new viewer object of the memory (the caller owns it), drawing into ui
// when one is given.
inline MEMORYGUI* MakeMemoryViewer(MEMORY* memory, ImGuiContext* ui = nullptr)
{
    auto* viewer = new MEMORYGUI(memory, nullptr);
    if (ui)
        viewer->context.ui = ui;
    return viewer;
}

// A memory with its inheritance link and, unless asked otherwise, its viewer,
// both made before anything a derived fixture adds.
struct VIEWED_MEMORY {
    MEMORY memory;
    std::unique_ptr<MEMORYGUI> viewer;

    explicit VIEWED_MEMORY(bool withViewer = true)
    {
        CreateInheritanceLink(&memory);
        if (withViewer)
            viewer.reset(MakeMemoryViewer(&memory));
    }
};
