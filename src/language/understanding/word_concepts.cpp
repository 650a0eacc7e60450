// Word concepts: look-up of a word text into its word form, the word concept
// of a form with its word types and meaning, and the forms that mean a
// concept.
//
// Index of this file:
// [SECTION] Look-up
// [SECTION] Word concepts
// [SECTION] Default meanings
// [SECTION] Word forms of a concept
#include "language/understanding/word_concepts.h"

#include "core/frame_allocator.h"
#include "core/key_text.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/action_naming.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Look-up
//-------------------------------------------------------------------------

ASSOCIATION* AnalyseWord(MEMORY* memory, const char* text, uint32_t flags, WORD_ANALYSIS_t* analysis)
{
    // What the analysis takes from the frame allocator goes back with the mark.
    FRAME_MARK mark;
    WORD_ANALYSIS_t local;
    WORD_ANALYSIS_t* used = analysis ? analysis : &local;
    return WORD_ANALYSIS_t::Analyse(used, memory, text, flags & WORDF_ANALYSIS_BITS);
}

CONCEPT* FindWordConcept(MEMORY* memory, const char* text, uint32_t flags, WORD_ANALYSIS_t* analysis)
{
    ASSOCIATION* form = AnalyseWord(memory, text, flags, analysis);
    return form ? WORD_ANALYSIS_t::GetConcept(form, flags) : nullptr;
}

CONCEPT* MakeWordConceptFromText(MEMORY* memory, const char* text)
{
    if (!memory || !text)
        return nullptr;
    // A stored form, else (for figures) the number's form.
    const WORD_KEY key(text);
    ASSOCIATION* form = LEXICON::FindFormByText(memory, key.uTextId);
    if (!form)
        form = LEXICON::FindKnownWord(memory, &key);
    return form ? CreateWordConcept(form, 0) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Word concepts
//-------------------------------------------------------------------------

namespace {

// The word concept in the form's cluster; null when it has none yet.
CONCEPT* OwnWordConcept(ASSOCIATION* form)
{
    return form ? CONCEPT::GetInterface(form) : nullptr;
}

// A number written in figures means its number concept.
void AttachFigureMeaning(CONCEPT* word, ASSOCIATION* form, MEMORY* memory)
{
    const float value = static_cast<float>(ParseFloatComma(form->szText));
    if (CONCEPT* number = memory->GetNumberConcept(value))
        AddMeaning(word, number, 0);
}

} // namespace

CONCEPT* WORD_ANALYSIS_t::GetConcept(ASSOCIATION* form, uint32_t flags)
{
    if (!form)
        return nullptr;
    FRAME_MARK mark;
    if (CONCEPT* word = OwnWordConcept(form))
        return word;
    return (flags & WORDF_NO_CREATE) ? nullptr : CreateWordConcept(form, flags);
}

CONCEPT* CreateWordConcept(ASSOCIATION* form, uint32_t flags)
{
    if (!form)
        return nullptr;
    if (CONCEPT* word = OwnWordConcept(form))
        return word;
    MEMORY* memory = INTERFACEABLE::GetMemory(form);
    CONCEPT* wordClass = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!wordClass)
        return nullptr;
    char name[sizeof("word:") + ASSOCIATION::kTextMax];
    std::snprintf(name, sizeof(name), "word:%s", form->szText);
    CONCEPT* word = memory->CreateConcept(wordClass, name, 0x200, 1.0f);
    if (!word)
        return nullptr;
    INTERFACEABLE::Attach(word, form, 0);
    if (form->Type.Shares(bFigure)) {
        AttachFigureMeaning(word, form, memory);
        return word;
    }
    SyncWordTypeParents(word, &form->Type);
    if (form->aSources.count > 0) {
        // The list may grow while the parents are made: read it by index.
        for (int32_t i = 0; i < form->aSources.count; ++i)
            AddWordParent(form, form->aSources[i]);
    } else if (!(flags & WORDF_NO_MEANING)) {
        AttachDefaultMeaning(form, nullptr, (flags & WORDF_NO_NEW_MEANING_CONCEPT) ? 1 : 0);
    }
    return word;
}

RELATION* AddWordParent(ASSOCIATION* form, ASSOCIATION* other)
{
    CONCEPT* child = WORD_ANALYSIS_t::GetConcept(form, WORDF_NO_MEANING);
    CONCEPT* parent = WORD_ANALYSIS_t::GetConcept(other, WORDF_NO_MEANING);
    return child && parent ? CONCEPT::AddParent(child, parent, 1.0f) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Default meanings
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kBestSiblingScore = 3;

// The sibling of the root that shares the most with the form: the same
// prefix, the same infix, and (for every sibling alike) an infinitive form.
ASSOCIATION* BestSibling(ASSOCIATION* form)
{
    WORD_ROOT* root = form->pRoot;
    if (!root)
        return nullptr;
    const int32_t base = form->Type.Shares(bInfinitive) ? 1 : 0;
    ASSOCIATION* best = nullptr;
    int32_t bestScore = -1;
    for (int32_t i = 0; i < root->aForms.count && bestScore < kBestSiblingScore; ++i) {
        ASSOCIATION* candidate = root->aForms[i];
        if (!candidate || candidate == form)
            continue;
        int32_t score = base;
        if (candidate->pPrefix == form->pPrefix)
            ++score;
        if (std::strcmp(candidate->szInfix, form->szInfix) == 0)
            ++score;
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// The meanings of the word, read before anything is added to another word.
constexpr int32_t kSiblingMeaningsMax = 64;
int32_t CollectMeanings(CONCEPT* word, CONCEPT** out)
{
    int32_t count = 0;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (count < kSiblingMeaningsMax && NextMeaning(word, &pair, &it)->entry->relation)
        if (pair.element)
            out[count++] = CONCEPT::Cast(pair.element);
    return count;
}

// The index of the concept among the memory's role concepts; -1 when none.
constexpr int32_t kRoleConceptCount = 7;
int32_t RoleIndex(MEMORY* memory, CONCEPT* node)
{
    for (int32_t i = 0; i < kRoleConceptCount; ++i)
        if (GetRoleConcept(memory, i) == node)
            return i;
    return -1;
}

} // namespace

void AttachDefaultMeaning(ASSOCIATION* form, CONCEPT* parent, int noNewConcept)
{
    if (!form)
        return;
    ASSOCIATION* sibling = BestSibling(form);
    if (sibling && DeriveMeaningFromSibling(sibling, form))
        return;
    if (noNewConcept)
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(form);
    CONCEPT* meaning = memory ? memory->CreateUnknownConcept(form->szText, parent) : nullptr;
    CONCEPT* word = meaning ? WORD_ANALYSIS_t::GetConcept(form, WORDF_NO_MEANING) : nullptr;
    if (word)
        AddMeaning(word, meaning, 0);
}

bool DeriveMeaningFromSibling(ASSOCIATION* sibling, ASSOCIATION* form)
{
    if (!sibling || !form)
        return false;
    CONCEPT* meanings[kSiblingMeaningsMax];
    if (form->Type.Shares(bVerb)) {
        if (sibling->Type.Shares(bVerb)) {
            AddWordParent(form, sibling);
            return true;
        }
        CONCEPT* siblingWord = OwnWordConcept(sibling);
        const int32_t count = siblingWord ? CollectMeanings(siblingWord, meanings) : 0;
        CONCEPT* word = count > 0 ? WORD_ANALYSIS_t::GetConcept(form, WORDF_NO_MEANING) : nullptr;
        for (int32_t i = 0; word && i < count; ++i)
            if (CONCEPT* action = CONCEPT::GetActionLink(meanings[i]))
                AddMeaning(word, action, 0);
        return true;
    }
    WORD_SUFFIX* suffix = form->pSuffix;
    CONCEPT* siblingWord = OwnWordConcept(sibling);
    if (!suffix || suffix->aConcepts.count == 0 || !siblingWord)
        return false;
    MEMORY* memory = INTERFACEABLE::GetMemory(form);
    const int32_t count = CollectMeanings(siblingWord, meanings);
    bool roleMet = false;
    for (int32_t i = 0; i < count; ++i) {
        CONCEPT* meaning = meanings[i];
        CONCEPT* action = (meaning->conceptFlags & kConceptAction) ? meaning : CONCEPT::GetActionLink(meaning);
        if (!action)
            continue;
        for (int32_t k = 0; k < suffix->aConcepts.count; ++k) {
            CONCEPT* role = suffix->aConcepts[k];
            if (!role || !(role->conceptFlags & kConceptRoot))
                continue;
            roleMet = true;
            const int32_t index = RoleIndex(memory, role);
            if (index < 0)
                continue;
            CONCEPT* element = CONCEPT::GetSubElement(action, index, 1);
            CONCEPT* word = element ? WORD_ANALYSIS_t::GetConcept(form, WORDF_NO_MEANING) : nullptr;
            if (word)
                AddMeaning(word, element, 0);
        }
    }
    return roleMet;
}

//-------------------------------------------------------------------------
// [SECTION] Word forms of a concept
//-------------------------------------------------------------------------

namespace {

// Whether one of the records at which the concept is the target (among
// them its meaning records) has a subject with a form of the mask.
bool AnyOwnWordForm(CONCEPT* node, WORD_FLAGS_t mask)
{
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (!relation || IsDestroyedElement(relation) || entry->EndIndex() != 2)
            continue;
        ASSOCIATION* form = ASSOCIATION::GetInterface(relation->data.S);
        if (form && !WORD_FLAGS_t::MatchAll(form->Type, mask).IsEmpty())
            return true;
    }
    return false;
}

} // namespace

ASSOCIATION* GetWordFormOfConcept(CONCEPT* node, RITER* iterator, WORD_FLAGS_t mask, int walk)
{
    if (!node)
        return nullptr;
    // A new walk that stops at the nearest words, on a concept with words of
    // its own, reads nothing but its own meaning records: without a form of
    // the mask among their words, there is nothing to walk for.
    if (!iterator && walk)
        if (CONCEPT* own = OwnWordsAnswerAlone(node); own && !AnyOwnWordForm(own, mask))
            return nullptr;
    RITER local(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RITER* it = iterator ? iterator : &local;
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindMeaningRelation(node, &found, it, nullptr, walk, 0);
        if (!found.entry->relation)
            return nullptr;
        ASSOCIATION* form = found.element ? ASSOCIATION::GetInterface(found.element) : nullptr;
        if (form && !WORD_FLAGS_t::MatchAll(form->Type, mask).IsEmpty())
            return form;
    }
}
