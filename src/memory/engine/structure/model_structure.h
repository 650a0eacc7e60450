// The sentence structure a speech-act concept carries (`TAL::MODEL::STRUCTURE`,
// a "tournure": question, statement, order) as plain data, its registration,
// and the search for the structure a concept has or inherits.
//
// Index of this file:
// [SECTION] TAL::MODEL::STRUCTURE
// [SECTION] Concept operations
//
// The recogniser fills and reads these records; the memory only keeps them
// in its table of the type, attaches them to concepts and finds them. The
// object model enters "TAL::MODEL::STRUCTURE" in `TypeList` in its least
// form; the registration here gives it its record and pool at start-up. Pool
// operations take the type's lock ("%s CS"); everything else runs under the
// memory lock held by the caller.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"

#include <cstdint>

struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] TAL::MODEL::STRUCTURE
//-------------------------------------------------------------------------

namespace TAL {

struct MODEL::STRUCTURE : INTERFACEABLE {
    using ORDER = ORDER_RECORD;

    DYN_ARRAY<ORDER> orders;
    // Multiplies the truth of a reading made with this structure: what a
    // question asks gets truth 0.
    float truth = 1.0f;
    const char* name = nullptr; // constant text, not owned
    // The slot the listener fills when the sentence leaves it out; -1 none.
    int32_t implicitSlot = -1;

    explicit STRUCTURE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
};

// A new structure from the pool, entered in the memory's table of the type;
// null when the type is not registered or the pool cannot supply one.
MODEL::STRUCTURE* CreateModelStructure(MEMORY* memory);

} // namespace TAL

// Set by the registration (null until then, or when the object model did not
// register the name).
extern TYPE_DESC* g_TalModelStructureType;

// Completes TAL::MODEL::STRUCTURE; runs at start-up, may be called again.
void RegisterModelStructureType();

// The element itself when it is a structure, else the structure attached to
// its cluster; null for none or a null element.
TAL::MODEL::STRUCTURE* GetTalModelStructure(INTERFACEABLE* element);

//-------------------------------------------------------------------------
// [SECTION] Concept operations
//-------------------------------------------------------------------------

// The structure attached to the concept, else the first one found depth first
// over its parents in relation-array order (only parents that are a kind of
// cls when cls is given); null when none. Each concept is searched once, so
// an inheritance cycle in loaded data ends the search.
TAL::MODEL::STRUCTURE* FindModelStructure(CONCEPT* node, CONCEPT* cls);
