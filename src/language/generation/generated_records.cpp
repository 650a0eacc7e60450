// Generated sentence records: registration, creation, the word and group
// operations and the sentence's state (see generated_sentence.h).
//
// Index of this file:
// [SECTION] Registration
// [SECTION] Generated words
// [SECTION] Word groups
// [SECTION] Group chains
// [SECTION] Generated sentences
#include "language/generation/generated_sentence.h"

#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/relation.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Registration
//-------------------------------------------------------------------------

namespace {

// The three descriptors stay null until the starter object below has run during static
// initialisation. The Create methods pass them on, and both GetInterface methods answer null while
// theirs is unset.
TYPE_DESC* g_wordType = nullptr;
TYPE_DESC* g_groupType = nullptr;
TYPE_DESC* g_sentenceType = nullptr;

void RegisterGeneratedRecordTypes()
{
    TYPE_DESC* word = StaticType(ST_GENERATED_WORD);
    // A word has no virtual table, so its type is completed from its size and a pooled destroy
    // function. The two INTERFACEABLE records go through CompleteElementType instead.
    CompleteLeastType(word, static_cast<int32_t>(sizeof(GENERATED_WORD)), DestroyPooled<GENERATED_WORD>, nullptr,
                      nullptr);
    g_wordType = DescOfSize<GENERATED_WORD>(word);
    g_groupType = CompleteElementType<GENERATED_WORD_GROUP>(StaticType(ST_GENERATED_WORD_GROUP));
    g_sentenceType = CompleteElementType<GENERATED_SENTENCE>(StaticType(ST_GENERATED_SENTENCE));
}

struct GENERATED_RECORD_TYPES_STARTER {
    GENERATED_RECORD_TYPES_STARTER() { RegisterGeneratedRecordTypes(); }
};
// Defined after the descriptor pointers, which are constant-initialised to null beforehand, so
// nothing overwrites what registration stores in them.
GENERATED_RECORD_TYPES_STARTER g_generatedRecordTypesStarter;

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Generated words
//-------------------------------------------------------------------------

GENERATED_WORD::GENERATED_WORD(vMEMORY* memory) : pOwner(vMEMORY::FindMemory(memory))
{
    Reset();
}

GENERATED_WORD* GENERATED_WORD::Create(vMEMORY* memory)
{
    return CreateElement<GENERATED_WORD>(g_wordType, memory);
}

// The owner and the table slot iId are left alone, so a word can be cleared for reuse while it
// keeps its place in its memory's table.
void GENERATED_WORD::Reset()
{
    pWordForm = nullptr;
    szText[0] = 0;
    pszInText = nullptr;
    pConcept = nullptr;
    uWordFlags = 0;
    group = -1;
}

// The form is taken even when it is null, while an empty source text leaves the old text standing.
// Concept, flags and group number stay this word's own.
void GENERATED_WORD::CopyFrom(const GENERATED_WORD* other)
{
    if (!other)
        return;
    pWordForm = other->pWordForm;
    if (other->szText[0])
        SetText(other->szText);
}

const char* GeneratedRoleText(uint32_t role)
{
    // The match is on the exact value, not on bits: GR_SUBJECT | GR_ACTION (32 + 64 = 96) gives
    // null, as does 1.
    switch (role) {
    case GR_UNDEFINED: return "undefined role";
    case GR_INDIRECT_OBJECT: return "indirect object";
    case GR_DIRECT_OBJECT: return "direct object";
    case GR_TIME: return "time complement";
    case GR_PLACE: return "place complement";
    case GR_SUBJECT: return "subject";
    case GR_ACTION: return "action";
    case GR_LINKING: return "linking";
    case GR_OTHER: return "other complement";
    case GR_ACTION_COMPLEMENT: return "action complement";
    case GR_NOUN_COMPLEMENT: return "noun complement";
    case GR_WAY: return "way complement";
    case GR_COMPARISON: return "comparison complement";
    case GR_AMBIGUOUS: return "ambiguous role";
    default: return nullptr;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Word groups
//-------------------------------------------------------------------------

GENERATED_WORD_GROUP::GENERATED_WORD_GROUP(vMEMORY* memory) : INTERFACEABLE(memory)
{
    Reset();
}

TYPE_DESC* GENERATED_WORD_GROUP::GetType() const
{
    return g_groupType;
}

GENERATED_WORD_GROUP* GENERATED_WORD_GROUP::Create(vMEMORY* memory)
{
    return CreateElement<GENERATED_WORD_GROUP>(g_groupType, memory);
}

GENERATED_WORD_GROUP* GENERATED_WORD_GROUP::GetInterface(INTERFACEABLE* element)
{
    return element && g_groupType ? static_cast<GENERATED_WORD_GROUP*>(INTERFACEABLE::GetInterface(element, g_groupType))
                                  : nullptr;
}

void GENERATED_WORD_GROUP::Reset()
{
    // Only the count drops; the word records themselves are not freed. The links below are cleared
    // on this side only, so a group still in a chain must be unlinked first or its neighbours will
    // go on pointing at it.
    aWords.count = 0;
    uRole = GR_UNDEFINED;
    pConcept = nullptr;
    bQuestioned = 0;
    pHeadWord = nullptr;
    pNext = nullptr;
    pPrev = nullptr;
}

namespace {

// A new word of the group's memory appended to it; null when none could be made.
GENERATED_WORD* AppendNewWord(GENERATED_WORD_GROUP* group, ASSOCIATION* form, CONCEPT* meaningConcept, const char* text)
{
    GENERATED_WORD* word = GENERATED_WORD::Create(group->owner);
    if (!word)
        return nullptr;
    word->pWordForm = form;
    word->pConcept = meaningConcept;
    word->SetText(text);
    *group->aWords.Push() = word;
    return word;
}

} // namespace

GENERATED_WORD* GENERATED_WORD_GROUP::AddWord(ASSOCIATION* form, CONCEPT* meaningConcept)
{
    // The form is required because the text is read from it; without one no word is created.
    return form ? AppendNewWord(this, form, meaningConcept, form->szText) : nullptr;
}

GENERATED_WORD* GENERATED_WORD_GROUP::AddHeadWord(ASSOCIATION* form, CONCEPT* meaningConcept)
{
    GENERATED_WORD* word = AppendNewWord(this, form, meaningConcept, form ? form->szText : nullptr);
    if (word) {
        // The group's concept follows the new head even when meaningConcept is null, unlike in
        // ReplaceHeadWord. If no word could be made, the old head and concept stay.
        pHeadWord = word;
        pConcept = meaningConcept;
    }
    return word;
}

GENERATED_WORD* GENERATED_WORD_GROUP::ReplaceHeadWord(ASSOCIATION* form, CONCEPT* meaningConcept)
{
    if (!pHeadWord)
        return AddHeadWord(form, meaningConcept);
    // The form pointer is overwritten even by null, but the text changes only with a form: a head
    // reading "chat" given a null form still reads "chat".
    pHeadWord->pWordForm = form;
    if (form)
        pHeadWord->SetText(form->szText);
    if (meaningConcept) {
        pHeadWord->pConcept = meaningConcept;
        pConcept = meaningConcept;
    }
    return pHeadWord;
}

GENERATED_WORD* GENERATED_WORD_GROUP::AddEmptyWord()
{
    return AppendNewWord(this, nullptr, nullptr, nullptr);
}

GENERATED_WORD* GENERATED_WORD_GROUP::AddWordCopy(const GENERATED_WORD* other)
{
    // The copy is a separate record, so later changes to its text do not reach the original. Word
    // flags and group number are not carried over.
    return other ? AppendNewWord(this, other->pWordForm, other->pConcept, other->szText) : nullptr;
}

void GENERATED_WORD_GROUP::RemoveWord(GENERATED_WORD* word)
{
    const int32_t at = aWords.IndexOf(word);
    if (at < 0)
        return;
    // Closes the gap in place: removing B from A, B, C copies C into slot 1, then the count drops
    // to 2.
    for (int32_t i = at; i + 1 < aWords.count; ++i)
        aWords[i] = aWords[i + 1];
    aWords.count -= 1;
    // The head must be a word of the group, so it is dropped with its word. The group's concept is
    // kept, and the word record is not freed.
    if (pHeadWord == word)
        pHeadWord = nullptr;
}

// Unlike AddHeadWord, this leaves the group's concept as it was and gives the word none.
GENERATED_WORD* GENERATED_WORD_GROUP::AddHeadWordForm(ASSOCIATION* form)
{
    GENERATED_WORD* word = AppendNewWord(this, form, nullptr, form ? form->szText : nullptr);
    if (word)
        pHeadWord = word;
    return word;
}

GENERATED_WORD* GENERATED_WORD_GROUP::AddEmptyHeadWord()
{
    GENERATED_WORD* word = AddEmptyWord();
    if (word)
        pHeadWord = word;
    return word;
}

GENERATED_WORD* GENERATED_WORD_GROUP::SetWordAt(int32_t index, ASSOCIATION* form, CONCEPT* meaningConcept, const char* text)
{
    // An empty slot is refused like an index out of range. When the word is the head it stays so,
    // and the group's concept is not updated.
    if (index < 0 || index >= aWords.count || !aWords[index])
        return nullptr;
    GENERATED_WORD* word = aWords[index];
    word->pWordForm = form;
    word->pConcept = meaningConcept;
    word->SetText(text);
    return word;
}

void GENERATED_WORD_GROUP::AppendTextsOf(const GENERATED_WORD_GROUP* first)
{
    for (const GENERATED_WORD_GROUP* g = first; g; g = g->pNext) {
        // A group appended to itself would never end.
        const int32_t count = g->aWords.count;
        // With this group as first and two words in it, the count stays fixed at 2 and the loop
        // ends with four words. A word that cannot be created is skipped and the rest still
        // follow.
        for (int32_t i = 0; i < count; ++i)
            if (GENERATED_WORD* word = AddEmptyWord())
                std::snprintf(word->szText, sizeof word->szText, "%s", g->aWords[i]->szText);
    }
}

void GENERATED_WORD_GROUP::CopyFrom(const GENERATED_WORD_GROUP* other)
{
    // Copying from itself must stop here, since the next step empties the list that would then be
    // read.
    if (!other || other == this)
        return;
    aWords.count = 0;
    // The pointers are shared, not the words duplicated: changing a word's text through one group
    // shows in the other. Head word, questioned mark and links are not taken over.
    for (GENERATED_WORD* word : other->aWords)
        *aWords.Push() = word;
    uRole = other->uRole;
    pConcept = other->pConcept;
}

//-------------------------------------------------------------------------
// [SECTION] Group chains
//-------------------------------------------------------------------------

void GENERATED_WORD_GROUP::LinkBetween(GENERATED_WORD_GROUP* previous, GENERATED_WORD_GROUP* next)
{
    // Old neighbours of this group are not relinked, so it must be outside any chain, and the two
    // arguments must be adjacent or the ends of a chain.
    pPrev = previous;
    pNext = next;
    if (previous)
        previous->pNext = this;
    if (next)
        next->pPrev = this;
}

void GENERATED_WORD_GROUP::InsertBefore(GENERATED_WORD_GROUP* group)
{
    // With A, B chained, X.InsertBefore(B) links X between A and B. Before a first group pPrev is
    // null and X becomes the first; a sentence's pFirstGroup is not updated here.
    if (group && group != this)
        LinkBetween(group->pPrev, group);
}

GENERATED_WORD_GROUP* GENERATED_WORD_GROUP::InsertAfter(GENERATED_WORD_GROUP* group)
{
    if (!group || group == this)
        return nullptr;
    LinkBetween(group, group->pNext);
    return this;
}

GENERATED_WORD_GROUP* GENERATED_WORD_GROUP::FindByRole(uint32_t role)
{
    for (GENERATED_WORD_GROUP* g = this; g; g = g->pNext)
        if (g->uRole == role)
            return g;
    // Starts at pPrev because the forward pass has already tested this group. Going backwards, the
    // nearest match wins, not the first of the chain.
    for (GENERATED_WORD_GROUP* g = pPrev; g; g = g->pPrev)
        if (g->uRole == role)
            return g;
    return nullptr;
}

GENERATED_WORD_GROUP* GENERATED_WORD_GROUP::MoveToFront()
{
    GENERATED_WORD_GROUP* first = this;
    while (first->pPrev)
        first = first->pPrev;
    if (first == this)
        return nullptr;
    // Unlinked first, so that the neighbours close the gap.
    if (pPrev)
        pPrev->pNext = pNext;
    if (pNext)
        pNext->pPrev = pPrev;
    // Only now may the own links change, since closing the gap needed the old ones. From A, B, C,
    // moving C gives C, A, B and answers A; a sentence's pFirstGroup is left to the caller.
    pPrev = nullptr;
    pNext = first;
    first->pPrev = this;
    return first;
}

//-------------------------------------------------------------------------
// [SECTION] Generated sentences
//-------------------------------------------------------------------------

GENERATED_SENTENCE::GENERATED_SENTENCE(vMEMORY* memory) : INTERFACEABLE(memory)
{
    Reset();
}

TYPE_DESC* GENERATED_SENTENCE::GetType() const
{
    return g_sentenceType;
}

GENERATED_SENTENCE* GENERATED_SENTENCE::Create(vMEMORY* memory)
{
    return CreateElement<GENERATED_SENTENCE>(g_sentenceType, memory);
}

GENERATED_SENTENCE* GENERATED_SENTENCE::GetInterface(INTERFACEABLE* element)
{
    return element && g_sentenceType
               ? static_cast<GENERATED_SENTENCE*>(INTERFACEABLE::GetInterface(element, g_sentenceType))
               : nullptr;
}

void GENERATED_SENTENCE::Reset()
{
    szText[0] = 0;
    pListener = nullptr;
    pSpeaker = nullptr;
    pSpeechAct = nullptr;
    pSentenceKind = nullptr;
    iChainPos = 0;
    bTargetPlaced = 0;
    bFourthPlaced = 0;
    bAnswerMarker = 0;
    bThereIs = 0;
    bSubjectIsParticipant = 0;
    maskSubject = WORD_FLAGS_t{};
    pNegationTable = nullptr;
    pWordChoices = nullptr;
    uGenFlags = 0;
    pFirstGroup = nullptr;
    pSubjectGroup = nullptr;
    pVerbGroup = nullptr;
    pTargetGroup = nullptr;
    pFourthGroup = nullptr;
    aReserved[0].count = 0;
    aReserved[1].count = 0;
    agreementGroup = -1;
    agreementConcept = nullptr;
    // The remembered counted end is dropped together with its relation, so a reused sentence does
    // not answer from an earlier look-up.
    pCountRelation = nullptr;
    pCountedEnd = nullptr;
    roleMarkers = {};
}

void GENERATED_SENTENCE::SetContext(CONCEPT* speaker, CONCEPT* listener, CONCEPT* speechAct, RELATION* relation)
{
    pSpeaker = speaker;
    pListener = listener;
    pSpeechAct = speechAct;
    pRelation = relation;
    INTERFACEABLE* subject = relation ? relation->data.S : nullptr;
    // The null test comes first so that a missing subject does not match a missing speaker or
    // listener.
    bSubjectIsParticipant = subject && (subject == speaker || subject == listener) ? 1 : 0;
}

void GENERATED_SENTENCE::CopyStateFrom(const GENERATED_SENTENCE* other)
{
    if (!other || other == this)
        return;
    std::memcpy(szText, other->szText, sizeof szText);
    // The groups and the relation chain are shared by pointer, so a later change to either shows
    // in both sentences. Participants, speech act and pRelation stay this sentence's own.
    pFirstGroup = other->pFirstGroup;
    paRelationChain = other->paRelationChain;
    pSubjectGroup = other->pSubjectGroup;
    pVerbGroup = other->pVerbGroup;
    pTargetGroup = other->pTargetGroup;
    pFourthGroup = other->pFourthGroup;
    uGenFlags = other->uGenFlags;
    bTargetPlaced = other->bTargetPlaced;
    bFourthPlaced = other->bFourthPlaced;
    bAnswerMarker = other->bAnswerMarker;
    maskSubject = other->maskSubject;
}
