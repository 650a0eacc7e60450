// The lexicon's entries in the memory's hook tables: the dump (pieces' "Sni"
// records, word forms' fields, the resolve pass), the repair passes, the
// table importer, the word forms' own operations and the memory's services
// (the conjugation tables built at every start), and its displays in the
// memory viewer. The program's entry and the
// test fixtures install them; without them the memory reads the lexicon's
// records past and builds no tables.
#pragma once

// Fills every lexicon entry; calling it again changes nothing.
void InstallLexiconHooks();
// Empties the entries InstallLexiconHooks filled (a memory without lexicon).
void RemoveLexiconHooks();
