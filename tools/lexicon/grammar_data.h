// The French grammar that sentence generation walks, authored by hand in
// data/language/grammar_fr.hjson and applied to the memory after the
// lexicon's words have their word concepts:
//   concepts:  {name, parents, flags}: grammar concepts with their parents
//              and concept flags (ORed into the concept's own);
//   models:    {name, elements}: the named concept's elements, each a
//              concept name or {w: text} (the word concept of the text),
//              made members of it and chained in the order given;
//   relations: {s, l, t, truth}: relations by their ends' names (or
//              {w: text}) made as written, truth 1.0 unless given (the
//              core's relations section, core_vocabulary.h).
// Everything is made in file order, so the same file gives the same memory.
#pragma once

#include <string>

struct JSON_NODE;
struct MEMORY;

// Applies the three sections of the parsed grammar file; false with the
// reason (naming the line) when an entry cannot be applied.
bool ApplyGrammar(MEMORY* memory, const JSON_NODE* root, std::string* error);
