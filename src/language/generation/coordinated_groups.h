// Coordinated groups: a class made of two or more members joined by "et"
// said as "Pierre et Marie", "Pierre, Marie et Paul" (see
// coordinated_groups.cpp).
#pragma once

#include "memory/engine/word_meanings.h"

#include <cstdint>

struct CONCEPT;
struct GENERATED_SENTENCE;
struct GENERATED_WORD_GROUP;

// A coordination has this many members at most.
constexpr int32_t kCoordinationMembersMax = 8;

// The number of the class's members (2 to kCoordinationMembersMax), put in
// the order they were joined, when no word names the class and they are
// the concepts named by words that are kinds of it by their own
// inheritance relations; 0 otherwise.
int32_t FindCoordinationMembers(CONCEPT* node, CONCEPT* members[kCoordinationMembersMax]);
// Says the group of such a class: each member's noun group, the last
// joined by "et", the others set apart by commas; *mask (when given) is the agreement the group gives its verb.
// False, with nothing written, when the group's concept is no such class.
bool RealiseCoordinatedGroup(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask);
