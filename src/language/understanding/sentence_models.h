// The built-in sentence structures and model of the recogniser, and the
// look-ups of a memory's structures.
//
// The structures are the speech-act forms of a sentence (question,
// statement, order); the model is the relation a sentence expresses.
// Everything runs under the memory lock held by the caller.
#pragma once

#include "memory/engine/structure/model_structure.h"

#include <cstdint>

struct MEMORY;

namespace TAL {

// The three built-in structures ("Tournure Interrogative", "Tournure
// Declarative", "Tournure imperative"), each attached to its speech-act
// concept, then the model "Quelqu'un fait quelque chose" <Actor, Action,
// Target>. A second call adds a second set.
void CreateDefaultModels(MEMORY* memory);
// The built-in structures and model, made only when the memory holds no
// sentence structure yet: a memory that started its language services
// has them already.
void EnsureDefaultModels(MEMORY* memory);

// The first structure whose truth has the sign of the given one, else the
// first structure of the table; null for an empty table.
MODEL::STRUCTURE* FindStructureByTruth(MEMORY* memory, float truth);
inline MODEL::STRUCTURE* FindStructureForTruth(MEMORY* memory, float truth)
{
    return FindStructureByTruth(memory, truth);
}
// The first structure whose cluster's name id is the given one (a structure
// without cluster compares as 0); null when none.
MODEL::STRUCTURE* FindStructureByNameId(MEMORY* memory, uint32_t nameId);

// The speech-act concept a structure is attached to, or null.
CONCEPT* StructureConcept(MODEL::STRUCTURE* structure);

} // namespace TAL

// IsRelationNotation (the memory's text input decides with it) is the
// object model's: memory/model/memory_interface.h.
