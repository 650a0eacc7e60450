// Applies the hand-authored grammar (see grammar_data.h).
#include "grammar_data.h"

#include "core/json_reader.h"
#include "core_vocabulary.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"


namespace {

std::string LineOf(const JSON_NODE* node)
{
    return "line " + std::to_string((node ? node->Line() : 0) + 1);
}

// Goes over the list twice: ApplyCoreConcepts takes all of it first, then this loop looks up by
// name the entries that have flags. An entry without flags is left as it is.
bool ApplyConceptFlags(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    if (!ApplyCoreConcepts(memory, list, error))
        return false;
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        const JSON_NODE* flags = JSON_NODE::FindChild(entry, CoreKey("flags"));
        if (!flags)
            continue;
        if (!(flags->flags & kJsonInteger)) {
            *error = "flags takes an integer on " + LineOf(flags);
            return false;
        }
        CONCEPT* node = nullptr;
        if (!NamedConceptOrWord(memory, JSON_NODE::FindChild(entry, CoreKey("name")), &node, error))
            return false;
        node->conceptFlags |= static_cast<uint32_t>(flags->value.integer);
    }
    return true;
}

// On failure, the elements already added stay in the memory. The caller must not go on with it,
// and make_base_lexicon stops there without writing an output.
bool ApplyModels(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CONCEPT* model = nullptr;
        if (!NamedConceptOrWord(memory, JSON_NODE::FindChild(entry, CoreKey("name")), &model, error))
            return false;
        JSON_CHILDREN elements = JSON_NODE::GetChildren(JSON_NODE::FindChild(entry, CoreKey("elements")));
        if (elements.count == 0) {
            *error = "the model on " + LineOf(entry) + " has no elements";
            return false;
        }
        // Starts anew for each model, so chains do not run from one model into the next. Elements
        // A, B, C are added as A after nothing, B after A and C after B.
        CONCEPT* previous = nullptr;
        for (int32_t n = 0; n < elements.count; ++n) {
            CONCEPT* element = nullptr;
            if (!NamedConceptOrWord(memory, elements.first + n, &element, error))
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

} // namespace

bool ApplyGrammar(MEMORY* memory, const JSON_NODE* root, std::string* error)
{
    // The order matters: models and relations refer to concepts by name, so the file's concepts
    // come first. The first section that fails stops the rest, and its message is the one left in
    // error.
    return ApplyConceptFlags(memory, JSON_NODE::FindChild(root, CoreKey("concepts")), error) &&
           ApplyModels(memory, JSON_NODE::FindChild(root, CoreKey("models")), error) &&
           ApplyCoreRelations(memory, JSON_NODE::FindChild(root, CoreKey("relations")), error);
}
