// The concepts the fixed generation bench names and the base dump lacks,
// added to a test's memory (never to the shipped dump): each under its
// parent, an action defined by <actor role, action, target role> as the
// lexicon tool defines the core's actions, and said by a lexicon word when
// the lexicon has one. Shared by the bench's test and its benchmark.
#pragma once

#include "language/generation/generation_lookups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"

#include <cstring>
#include <string>

struct GENERATION_BENCH_WORD {
    const char* name;
    const char* parent;
    const char* actor; // role classes of an action, else null
    const char* target;
    const char* word; // Windows-1252, null when the lexicon has none
};

inline constexpr GENERATION_BENCH_WORD kGenerationBenchVocabulary[] = {
    {"movePosAction", "moveAction", "person", "Place", "aller"},
    {"abilityAction", "Action", "person", "Action", "pouvoir"},
    {"detourAction", "Action", "person", "Place", nullptr},
    {"smallAction", "attributeAction", nullptr, nullptr, "petit"},
    {"reasonAction", "linkAction", nullptr, nullptr, nullptr},
    {"geoPosAfterAction", "geoPosAction", nullptr, nullptr, "apr\xE8s"},
    {"nowDO_NOT_USE", "time", nullptr, nullptr, "maintenant"},
    {"sideSpot", "parkingSpot", nullptr, nullptr, nullptr},
    {"stage", "Place", nullptr, nullptr, nullptr},
    {"disableParkingSpace", "parkingSpot", nullptr, nullptr, nullptr},
    {"geoPosition", "Place", nullptr, nullptr, nullptr},
    {"14:hour", "hour", nullptr, nullptr, nullptr},
};

// Adds what the memory lacks of the vocabulary; "" when done, else the
// name of the concept that could not be made. The caller holds the lock.
inline std::string AddGenerationBenchVocabulary(MEMORY* memory)
{
    for (const GENERATION_BENCH_WORD& row : kGenerationBenchVocabulary) {
        CONCEPT* node = memory->FindConceptByName(row.name);
        // A concept the memory has already keeps its own words; it gets the
        // row's word only when no word means it.
        if (node && (!row.word || IsNamedByWords(node)))
            continue;
        const bool made = !node;
        if (made) {
            CONCEPT* parent = memory->FindConceptByName(row.parent);
            node = parent ? memory->CreateConcept(parent, row.name, 0, 1.0f) : nullptr;
        }
        if (!node)
            return row.name;
        if (made && row.actor) {
            const std::string base = std::string(row.name).substr(0, std::strlen(row.name) - std::strlen("Action"));
            CONCEPT* actor = memory->CreateConcept(memory->FindConceptByName(row.actor), (base + "Actor").c_str(), 0, 1.0f);
            CONCEPT* target =
                memory->CreateConcept(memory->FindConceptByName(row.target), (base + "Target").c_str(), 0, 1.0f);
            RELATION* definition = actor && target ? CONCEPT::CreateRelation(actor, node, target, nullptr, 1.0f, 0)
                                                   : nullptr;
            if (!definition || GetOrCreateRelationConcept(definition, node) != node)
                return row.name;
        }
        if (row.word) {
            CONCEPT* word = memory->FindConceptByName((std::string("word:") + row.word).c_str());
            if (!word || !AddMeaning(word, node, 0))
                return row.name;
        }
    }
    return "";
}
