// The lexicon in the memory dump: the word forms' cluster fields, their
// reader, and what the end of a load resolves (form sources, root parents,
// affix concepts) once every record is read. The pieces' own records are
// written and read by WORD_SNIPPET (word_pieces.h); the word types' by the
// memory (WORD_TYPE, "Bf").
//
// Index of this file:
// [SECTION] Word forms
// [SECTION] Pending ids of a load
//
// A form's sources are written as their text ids and read back by text id,
// then by key id (older dumps wrote key ids): a link to an accented or
// capitalised source survives a reload. Readers run under the memory lock of
// the loading thread; the ids waiting for the end of the load are kept per
// thread, for the one memory that thread loads.
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

struct CONCEPT;
struct JSON_NODE;
struct MEMORY;
struct WORD_AFFIX;
struct WORD_ROOT;

//-------------------------------------------------------------------------
// [SECTION] Word forms
//-------------------------------------------------------------------------

namespace LEXICON {

// The form's cluster fields P, R, i, S, t, W and the source list O;
// characters written, -1 when they do not fit in size.
int32_t WriteFormFields(ASSOCIATION* form, char* buffer, int32_t size);
// The cluster-field hook of ASSOCIATION: the form a record describes, made
// with the record's pieces, infix, text and mask; null when it has no root
// and none can be found or made from its text.
INTERFACEABLE* ParseFormFields(vMEMORY* memory, const JSON_NODE* record);

} // namespace LEXICON

//-------------------------------------------------------------------------
// [SECTION] Pending ids of a load
//-------------------------------------------------------------------------

namespace LEXICON_LOAD {

// Ids read now, resolved by Resolve at the end of the load.
void NoteFormSource(ASSOCIATION* form, uint32_t id);
void NoteRootParent(WORD_ROOT* root, uint32_t textId);
void NoteAffixConcept(WORD_AFFIX* affix, uint32_t nameId);
// An element destroyed before the end of its load takes its ids with it.
void Forget(const void* element);
// The dump loader's resolve hook: the sources of the forms, the parents of
// the roots and the concepts of the affixes read by this load; then every
// piece of this load still without a cluster gets its named one.
void Resolve(MEMORY* memory, const int32_t firstNew[4]);

} // namespace LEXICON_LOAD
