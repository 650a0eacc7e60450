// "Il y a" (see there_is.h).
#include "language/understanding/there_is.h"

#include "core/crc32.h"
#include "language/understanding/reading_slots.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/slot_words.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

namespace {

constexpr uint32_t kNewThing = 0x200; // creation flag of an instance

bool ThereKeyAt(RECOGNIZER* r, int32_t i, const char* key)
{
    const ASSOCIATION* form = r->FormOf(i);
    return form && std::strcmp(form->szKey, key) == 0;
}

// The word at i is a form of avoir: it means having.
bool IsHaving(RECOGNIZER* r, int32_t i)
{
    CONCEPT* have = r->memory->FindConceptByName("haveAction");
    if (!have || i < 0 || i >= r->WordCount())
        return false;
    const ELEMENT_INFO& element = r->elements[i];
    for (int32_t m = 0; m < element.meaningCount; ++m)
        if (element.meanings[m] == have)
            return true;
    return false;
}

// The first thing the element means: no action, no question word.
CONCEPT* ThingMeant(const ELEMENT_INFO& element)
{
    for (int32_t m = 0; m < element.meaningCount; ++m)
        if (element.meanings[m] && !(element.meanings[m]->conceptFlags & (kConceptAction | kConceptWhWord)))
            return element.meanings[m];
    return nullptr;
}

// The position the element's first word means (a preposition: dans, sur,
// devant, \xE0); null when none.
CONCEPT* PositionMeant(RECOGNIZER* r, const ELEMENT_INFO& element)
{
    CONCEPT* geo = r->memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* position = r->memory->GetAccessConcept(AX_positionAction);
    CONCEPT* word = element.firstMemberWord;
    if (!word)
        return nullptr;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation) {
        CONCEPT* meaning = CONCEPT::Cast(pair.element);
        if (meaning && ((geo && CONCEPT::IsA(meaning, geo)) || (position && CONCEPT::IsA(meaning, position))))
            return meaning;
    }
    return nullptr;
}

} // namespace

bool ReadThereIs(RECOGNIZER* r, READING* reading)
{
    if (!r || !reading || !r->memory || r->WordCount() < 4)
        return false;
    // il [ne] y <avoir> ..., or y <avoir> il ... (the question's inversion).
    int32_t from = -1;
    bool negated = false;
    if (ThereKeyAt(r, 0, "il")) {
        int32_t i = 1;
        if (ThereKeyAt(r, i, "ne") || ThereKeyAt(r, i, "n")) {
            negated = true;
            ++i;
        }
        if (ThereKeyAt(r, i, "y") && IsHaving(r, i + 1))
            from = i + 2;
    } else if (ThereKeyAt(r, 0, "y") && IsHaving(r, 1) && ThereKeyAt(r, 2, "il")) {
        from = 3;
    }
    if (from < 0)
        return false;
    CONCEPT* thing = nullptr;
    bool nobody = false;
    bool named = false;
    int32_t w = from;
    for (; w < r->WordCount() && !thing; ++w) {
        const ELEMENT_INFO& element = r->elements[w];
        if (IsNegationWord(r->memory, element)) {
            negated = true;
            continue;
        }
        thing = ThingMeant(element);
        nobody = thing && r->words.masks[w].Shares(bNegativePronoun);
        named = thing && r->words.masks[w].Shares(bPropername);
    }
    if (!thing)
        return false;
    CONCEPT* place = nullptr;
    CONCEPT* link = nullptr;
    for (; w < r->WordCount() && !place; ++w) {
        const ELEMENT_INFO& element = r->elements[w];
        if ((link = PositionMeant(r, element)))
            place = ThingMeant(element);
    }
    CONCEPT* existence = r->memory->GetAccessConcept(AX_contextualExistenceAction);
    TYPE_TABLE* models = r->memory->GetTableFor(g_TalModelType);
    MODEL::STRUCTURE* structure =
        FindStructureByNameId(r->memory, Crc32(r->asked ? "askAction" : "informAction"));
    if (!models || models->elements.count == 0 || !structure || (!place && !existence))
        return false;
    // What is there is one of its class (a cat, some bread), new: the
    // sentence tells nothing of the class's other members, nor of one said
    // before. A negative pronoun ("il n'y a personne") negates it. A name
    // is the one it names.
    negated = negated || nobody;
    if (!named) {
        thing = r->memory->CreateConcept(thing, nullptr, kNewThing, 1.0f);
        if (!thing)
            return false;
    }
    reading->Clear();
    reading->model = static_cast<MODEL*>(models->elements[0]);
    reading->source = structure;
    reading->group = r->current.group;
    reading->pattern.relation.S = thing;
    reading->pattern.relation.L = place ? link : existence;
    reading->pattern.relation.T = place;
    reading->pattern.relation.fTruth = r->asked ? 0.0f : negated ? -1.0f : 1.0f;
    ResolveReadingSlots(reading, 0x5, 0x1u);
    return true;
}

} // namespace TAL
