// Applies the hand-authored grammar (see grammar_data.h).
#include "grammar_data.h"

#include "core/json_reader.h"
#include "core_vocabulary.h"
#include "language/understanding/word_analysis.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <vector>

namespace {

std::string LineOf(const JSON_NODE* node)
{
    return "line " + std::to_string((node ? node->Line() : 0) + 1);
}

// A concept named by its name, or {w: text} for the word concept of the text.
bool GrammarConcept(MEMORY* memory, const JSON_NODE* node, CONCEPT** found, std::string* error)
{
    *found = nullptr;
    std::string text;
    if (node && (node->flags & kJsonObject)) {
        if (!ReadCoreText(JSON_NODE::FindChild(node, CoreKey("w")), &text, error))
            return false;
        ASSOCIATION* form = LEXICON::FindFormByText(memory, CoreKey(text.c_str()));
        *found = form ? AsConcept(form) : nullptr;
        if (!*found)
            *error = "the word " + text + " on " + LineOf(node) + " has no word concept in the lexicon";
        return *found != nullptr;
    }
    if (!ReadCoreText(node, &text, error))
        return false;
    *found = memory->FindConceptByName(text.c_str());
    if (!*found)
        *error = "no concept named " + text + " (" + LineOf(node) + ")";
    return *found != nullptr;
}

// An optional number of the entry (an integer or a decimal), else the default.
bool OptionalNumber(const JSON_NODE* entry, const char* key, double fallback, double* value, std::string* error)
{
    const JSON_NODE* node = JSON_NODE::FindChild(entry, CoreKey(key));
    if (!node) {
        *value = fallback;
        return true;
    }
    if (node->flags & kJsonInteger)
        *value = static_cast<double>(node->value.integer);
    else if (node->flags & kJsonDouble)
        *value = node->value.real;
    else {
        *error = std::string(key) + " takes a number on " + LineOf(node);
        return false;
    }
    return true;
}

bool ApplyConceptFlags(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    if (!ApplyCoreConcepts(memory, list, error))
        return false;
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        double flags = 0;
        if (!OptionalNumber(entry, "flags", 0, &flags, error))
            return false;
        CONCEPT* node = nullptr;
        if (!GrammarConcept(memory, JSON_NODE::FindChild(entry, CoreKey("name")), &node, error))
            return false;
        node->conceptFlags |= static_cast<uint32_t>(flags);
    }
    return true;
}

bool ApplyModels(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CONCEPT* model = nullptr;
        if (!GrammarConcept(memory, JSON_NODE::FindChild(entry, CoreKey("name")), &model, error))
            return false;
        JSON_CHILDREN elements = JSON_NODE::GetChildren(JSON_NODE::FindChild(entry, CoreKey("elements")));
        if (elements.count == 0) {
            *error = "the model on " + LineOf(entry) + " has no elements";
            return false;
        }
        CONCEPT* previous = nullptr;
        for (int32_t n = 0; n < elements.count; ++n) {
            CONCEPT* element = nullptr;
            if (!GrammarConcept(memory, elements.first + n, &element, error))
                return false;
            if (!AddGroupElement(model, element, nullptr, previous, 0)) {
                *error = "the model on " + LineOf(entry) + " cannot take its element on " + LineOf(elements.first + n);
                return false;
            }
            previous = element;
        }
    }
    return true;
}

bool ApplyRelations(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CONCEPT* ends[3] = {};
        const char* const keys[3] = {"s", "l", "t"};
        for (int32_t k = 0; k < 3; ++k) {
            const JSON_NODE* named = JSON_NODE::FindChild(entry, CoreKey(keys[k]));
            if (!named) {
                *error = std::string("the relation on ") + LineOf(entry) + " names no " + keys[k];
                return false;
            }
            if (!GrammarConcept(memory, named, &ends[k], error))
                return false;
        }
        double truth = 1.0;
        if (!OptionalNumber(entry, "truth", 1.0, &truth, error))
            return false;
        // As written: the link's action model adds no parent to the ends.
        if (!CONCEPT::CreateRelation(ends[0], ends[1], ends[2], nullptr, static_cast<float>(truth), 0x80)) {
            *error = "the relation on " + LineOf(entry) + " cannot be made";
            return false;
        }
    }
    return true;
}

} // namespace

bool ApplyGrammar(MEMORY* memory, const JSON_NODE* root, std::string* error)
{
    return ApplyConceptFlags(memory, JSON_NODE::FindChild(root, CoreKey("concepts")), error) &&
           ApplyModels(memory, JSON_NODE::FindChild(root, CoreKey("models")), error) &&
           ApplyRelations(memory, JSON_NODE::FindChild(root, CoreKey("relations")), error);
}
