// The feminine and the plural of an adjective, from its masculine singular.
// A form the table of French nouns and adjectives holds for that base
// (noun_table.h) is the one said; without one, the French rules make it:
// -c gives -que or -che, -f -ve, -x -se, -el, -eil, -en, -on and -et double
// their consonant, -er gives -\xE8re, -eau -elle and -eaux, -al -aux in the
// masculine plural, an e stays in the feminine and an s or x in the
// plural. The feminines the rules cannot make (vieille, fra\xEEche, s\xE8che,
// douce...) are listed, and come first among the candidates the table is
// asked about.
//
// Texts are Windows-1252. Reads the process' noun table, which stays once
// read: safe from any thread.
#pragma once

#include <cstddef>

// Writes into out (size bytes, cut to fit) the form of the adjective whose
// masculine singular is masculine, in the feminine or not and the plural or
// not.
void AdjectiveForm(const char* masculine, bool feminine, bool plural, char* out, size_t size);
