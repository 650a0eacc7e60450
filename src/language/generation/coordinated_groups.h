// Coordinated groups: a class made of two members joined by "et" said as
// "Pierre et Marie" (see coordinated_groups.cpp).
#pragma once

#include "memory/engine/word_meanings.h"

struct CONCEPT;
struct GENERATED_SENTENCE;
struct GENERATED_WORD_GROUP;

// The class's two members, in the order they were joined, when no word
// names the class and exactly two concepts named by words are kinds of it
// by their own inheritance relations; false otherwise.
bool FindCoordinationMembers(CONCEPT* node, CONCEPT* members[2]);
// Says the group of such a class: each member's noun group, joined by
// "et"; *mask (when given) is the agreement the group gives its verb.
// False, with nothing written, when the group's concept is no such class.
bool RealiseCoordinatedGroup(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask);
