// Meanings of words: the relation <word, meanAction, meaning> iterated,
// chosen, added and found; the sentence that means a concept; word-form
// concepts by text. The lexical records' registrations live here too.
//
// Index of this file:
// [SECTION] Lexical records
// [SECTION] Meanings
// [SECTION] Utterances and word forms
#include "memory/engine/word_meanings.h"

#include "core/crc32.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_memory.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Lexical records
//-------------------------------------------------------------------------

namespace {

TYPE_DESC* g_AssociationType = nullptr;
TYPE_DESC* g_WordTypeType = nullptr;

struct LEXICAL_TYPES_STARTER {
    LEXICAL_TYPES_STARTER() { RegisterLexicalRecordTypes(); }
};
LEXICAL_TYPES_STARTER g_lexicalTypesStarter;

} // namespace

void RegisterLexicalRecordTypes()
{
    g_AssociationType = CompleteElementType<ASSOCIATION>(StaticType(ST_ASSOCIATION));
    g_WordTypeType = CompleteElementType<WORD_TYPE>(StaticType(ST_WORD_TYPE));
}

bool WORD_FLAGS_t::IsNominal(const WORD_FLAGS_t& mask)
{
    return (mask.low & (kWordNoun | kWordAdjective | kWordArticle | kWordProperName)) != 0;
}

TYPE_DESC* ASSOCIATION::GetType() const
{
    return g_AssociationType;
}

ASSOCIATION* ASSOCIATION::Create(vMEMORY* memory, WORD_FLAGS_t mask)
{
    ASSOCIATION* association = CreateElement<ASSOCIATION>(g_AssociationType, memory);
    if (association)
        association->mask = mask;
    return association;
}

ASSOCIATION* ASSOCIATION::GetInterface(INTERFACEABLE* element)
{
    return static_cast<ASSOCIATION*>(GetFacet(element, g_AssociationType));
}

TYPE_DESC* WORD_TYPE::GetType() const
{
    return g_WordTypeType;
}

WORD_TYPE* WORD_TYPE::Create(vMEMORY* memory, WORD_FLAGS_t mask)
{
    WORD_TYPE* type = CreateElement<WORD_TYPE>(g_WordTypeType, memory);
    if (type)
        type->mask = mask;
    return type;
}

WORD_TYPE* WORD_TYPE::GetInterface(INTERFACEABLE* element)
{
    return static_cast<WORD_TYPE*>(GetFacet(element, g_WordTypeType));
}

//-------------------------------------------------------------------------
// [SECTION] Meanings
//-------------------------------------------------------------------------

MEANING_PAIR* NextMeaning(CONCEPT* word, MEANING_PAIR* out, RITER* iterator)
{
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean)
        return out;
    // Reached through the word's class, meanAction's own definition looks
    // like a meaning of every word.
    RELATION* definition = CONCEPT::GetDefiningRelation(mean);
    RITER local(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    if (iterator && iterator->NotStarted() && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(mean, 255);
    // Only the link end is a candidate; relations where the word is not the
    // subject are skipped.
    const uint32_t flags = 0x1B0u | (iterator && iterator->walkMask == 0 ? 0x1u : 0x0u);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(word, &found, mean, flags, it);
        if (!found.entry->relation)
            return out;
        if (it->IsInherited() && found.entry->relation == definition)
            continue;
        const RELATION_DATA_t* view = it->GetCurrentView();
        *out = {found.entry, view ? CONCEPT::Cast(view->T) : nullptr};
        return out;
    }
}

MEANING_PAIR* GetFirstMeaning(CONCEPT* word, MEANING_PAIR* out)
{
    return NextMeaning(word, out, nullptr);
}

CONCEPT* GetBestMeaning(CONCEPT* word)
{
    if (!word)
        return nullptr;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION* kept = nullptr;
    CONCEPT* keptMeaning = nullptr;
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation) {
        RELATION* candidate = pair.entry->relation;
        if (!kept) {
            kept = candidate;
            keptMeaning = pair.element;
            continue;
        }
        // A stronger general meaning does not displace a more specific one.
        const bool keptIsMoreSpecific = keptMeaning && pair.element && CONCEPT::IsA(keptMeaning, pair.element);
        if (candidate->fPower > kept->fPower && !keptIsMoreSpecific) {
            kept = candidate;
            keptMeaning = pair.element;
        }
    }
    return keptMeaning;
}

RELATION* AddMeaning(CONCEPT* word, CONCEPT* meaning, int32_t flags)
{
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean || !meaning)
        return nullptr;
    return CONCEPT::CreateRelation(word, mean, meaning, nullptr, 1.0f, flags);
}

MEANING_PAIR* FindMeaning(MEANING_PAIR* out, CONCEPT* word, CONCEPT* meaning)
{
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean || !meaning)
        return out;
    const RELATION_DATA_t pattern(word, mean, meaning, nullptr, 1.0f, 0);
    return CONCEPT::SearchRelations(word, out, &pattern, nullptr, 0x1);
}

int32_t HasOnlyActionMeanings(CONCEPT* word)
{
    if (!word)
        return 1;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation)
        if (!pair.element || !(pair.element->conceptFlags & kConceptAction))
            return 0;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Utterances and word forms
//-------------------------------------------------------------------------

MEANING_PAIR* FindUtteranceMeaning(CONCEPT* node, MEANING_PAIR* out, CONCEPT* speaker, CONCEPT* listener,
                                   CONCEPT** linkOut)
{
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return out;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* sentence = memory->GetAccessConcept(AX_sentence);
    CONCEPT* utterance = memory->GetAccessConcept(AX_sayAction);
    if (!mean || !sentence || !utterance)
        return out;
    if (!listener)
        listener = CONCEPT::GetSubElement(utterance, 2, 0);
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    const RELATION_DATA_t meaningPattern(sentence, mean, node, nullptr, 1.0f, 0);
    const uint32_t flags = 0x1C0u | (it.walkMask == 0 ? 0x1u : 0x0u);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(node, &found, &meaningPattern, &it, flags);
        if (!found.entry->relation)
            return out;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* said = view ? CONCEPT::Cast(view->S) : nullptr;
        if (!said || !speaker)
            continue;
        const RELATION_DATA_t utterancePattern(speaker, utterance, listener, said, 1.0f, 0);
        CONCEPT::SEARCH_RESULT spoken;
        CONCEPT::SearchRelations(said, &spoken, &utterancePattern, nullptr, 0);
        if (!spoken.entry->relation)
            continue;
        if (linkOut)
            *linkOut = CONCEPT::Cast(spoken.entry->relation->data.L);
        *out = {spoken.entry, said};
        return out;
    }
}

RELATION* CreateWordForTarget(CONCEPT* node, const char* text)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* wordClass = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!wordClass)
        return nullptr;
    CONCEPT* word = memory->CreateConcept(wordClass, nullptr, 0x200, 1.0f);
    if (!word)
        return nullptr;
    AddMeaning(word, CONCEPT::GetSubElement(node, 2, 0), 0);
    CONCEPT* value = CONCEPT::SetTextValue(word, text, 0, nullptr);
    return value ? AddFollower(value, word, 1.0f, 0) : nullptr;
}

CONCEPT* FindWordByText(MEMORY* memory, const char* text)
{
    // The name is built in a 256-byte buffer: a longer text is refused
    // rather than cut, since a cut name would find another word.
    if (!memory || !text || std::strlen(text) > static_cast<size_t>(kWordTextMax))
        return nullptr;
    char name[256];
    std::snprintf(name, sizeof(name), "word:%s", text);
    const uint32_t nameId = Crc32(name);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &nameId));
}
