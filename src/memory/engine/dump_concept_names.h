// The name entries of the concepts a dump load read: the concept table's key
// map finds each of them by its name, and a word concept also by "word:"
// and its text, as it was found before it was saved.
//
// Runs under the memory lock held by the dump's reader.
#pragma once

#include <cstdint>

struct MEMORY;

// Enters the names of the concept table's elements from firstNew on, as if
// each were entered in turn in the table's order: a name leads to the last
// of them that bears it (also over an entry the memory held before), a
// word's key is taken only where no entry holds it yet, and a concept
// without a saved name has no entry. Each named concept's cluster is given
// room for one more member, as a later merge of its word form needs.
void IndexLoadedConceptNames(MEMORY* memory, int32_t firstNew);
