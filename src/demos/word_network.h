// The memory viewer's lapse test network: French topic words about town life
// with their word concepts "mot:%s", associated with strengths 1 to 4; and a
// seeded random tree of actor instances for the relation engine.
#pragma once

#include "core/alloc_array.h"

struct CONCEPT;
struct MEMORY;
struct RELATION;

struct TOPIC_PAIR {
    CONCEPT* topic;
    CONCEPT* word;
};

// Fills the memory with the network; the word concepts of its first 21
// topics are appended to words in their order of creation. Returns the new
// concept "Liste de Mots A Retenir" (under Actor). Run again, it makes a
// second network whose names carry "(%x)".
CONCEPT* TestPlaceCategories(MEMORY* memory, ALLOC_ARRAY<CONCEPT*>* words);

// A topic (under performAction's subject, instance, truth 1.0) and its word
// concept "mot:<word>" (under word) meaning it with weight 7.0; the word
// concept joins the list when one is given.
TOPIC_PAIR AddTopic(MEMORY* memory, const char* word, ALLOC_ARRAY<CONCEPT*>* words);

// <from, performAction, to> with the strength as its weight, and its concept.
RELATION* AddAssociation(CONCEPT* from, CONCEPT* to, float strength);

// Grows from root, in passes of branching, branching / 2, ... children per
// node, new Actor instances linked by A1, A2 or inheriteAction (drawn from a
// generator seeded with 24301); then links, by A1 or A2, every pair of nodes
// of the same level that are not related; recomputes the relation powers.
void BuildRandomTestNetwork(MEMORY* memory, CONCEPT* root, int32_t branching);
