// Generation through stored sentences (see stored_sentences.h).
//
// Index of this file:
// [SECTION] Candidates and choice
// [SECTION] Groups tied to the utterance
// [SECTION] Entry
//
// Recursion ends on any memory content: a situation whose relation is
// already in the relation chain (being said by this sentence or by one it
// is part of) is passed over, so a cycle of situations is said once.
#include "language/generation/stored_sentences.h"

#include "core/log.h"
#include "core/random_range.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/sentence_entry.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <cstdio>
#include <cstring>

namespace {

// The words of one stored sentence walked at most (a chain that loops).
constexpr int32_t kStoredWordLimit = 256;
// The text of a word with its comma: the word's 47 characters at most.
constexpr size_t kWordWithCommaSize = 48;
// The concept flag of a situation link whose situations are said as sub-clauses.
constexpr uint32_t kSubClauseSituation = 0x400;

SUB_CLAUSE_GENERATOR g_subClauseGenerator = &GenerateSentenceFromRel;

//-------------------------------------------------------------------------
// [SECTION] Candidates and choice
//-------------------------------------------------------------------------

// The stored sentences meaning the link, in the order of its relations.
void CollectStoredSentences(CONCEPT* link, DYN_ARRAY<CONCEPT*>* out)
{
    CONCEPT* sentence = Handle(link, AX_sentence);
    if (!sentence)
        return;
    int32_t at = 0;
    while (CONCEPT* x = NextWordMeaning(link, &at))
        if (x != link && CONCEPT::IsA(x, sentence) && HasWordMember(x))
            *out->Push() = x;
}

// The relation's link; for a relation that has its concept face, the face
// is its link (an instance of the link): then the face's class.
CONCEPT* LinkClass(RELATION* relation)
{
    CONCEPT* link = EndConcept(relation, 1);
    if (link && RELATION::GetInterface(link) == relation)
        return CONCEPT::GetEffectiveParent(link);
    return link;
}

// The index among n candidates, from the fixed seed alone.
int32_t ChooseStoredSentence(int32_t n)
{
    uint32_t state = kStoredSentenceSeed;
    return RandomRange(0, n - 1, state);
}

//-------------------------------------------------------------------------
// [SECTION] Groups tied to the utterance
//-------------------------------------------------------------------------

// A new group of the concept, said in the utterance: a word-group concept
// meaning the concept, that meaning a situation of the utterance.
GENERATED_WORD_GROUP* CreateSaidGroup(MEMORY* memory, CONCEPT* node, CONCEPT* utterance)
{
    GENERATED_WORD_GROUP* group = GENERATED_WORD_GROUP::Create(memory);
    if (!group)
        return nullptr;
    group->pConcept = node;
    CONCEPT* groupConcept = memory->CreateConcept(memory->GetAccessConcept(AX_wordGroup), nullptr, 0, 1.0f);
    RELATION* meaning = groupConcept && node ? AddMeaning(groupConcept, node, 0) : nullptr;
    if (CONCEPT* face = meaning ? GetOrCreateRelationConcept(meaning, nullptr) : nullptr; face && utterance)
        AddSituation(utterance, face, 1.0f, 0);
    return group;
}

GENERATED_WORD_GROUP* LastGroup(GENERATED_SENTENCE* sentence)
{
    GENERATED_WORD_GROUP* last = sentence->pFirstGroup;
    for (int32_t step = 0; last && last->pNext && step < 4096; ++step)
        last = last->pNext;
    return last;
}

// The last word of the last group that has words takes a comma.
void AppendComma(GENERATED_SENTENCE* sentence)
{
    for (GENERATED_WORD_GROUP* g = LastGroup(sentence); g; g = g->pPrev) {
        if (g->aWords.count == 0)
            continue;
        GENERATED_WORD* word = g->aWords[g->aWords.count - 1];
        char text[kWordWithCommaSize];
        std::snprintf(text, sizeof text, "%s%s", word->szText, ",");
        word->SetText(text);
        return;
    }
}

int32_t CountWords(const GENERATED_SENTENCE* sentence)
{
    int32_t count = 0;
    int32_t step = 0;
    for (GENERATED_WORD_GROUP* g = sentence->pFirstGroup; g && step < 4096; g = g->pNext, ++step)
        count += g->aWords.count;
    return count;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry
//-------------------------------------------------------------------------

SUB_CLAUSE_GENERATOR SetSubClauseGenerator(SUB_CLAUSE_GENERATOR generator)
{
    SUB_CLAUSE_GENERATOR previous = g_subClauseGenerator;
    g_subClauseGenerator = generator;
    return previous;
}

void GENERATED_SENTENCE::CopyWordsInto(GENERATED_WORD_GROUP* target)
{
    if (!target)
        return;
    int32_t step = 0;
    for (GENERATED_WORD_GROUP* g = pFirstGroup; g && step < 4096; g = g->pNext, ++step) {
        for (int32_t i = 0; i < g->aWords.count; ++i) {
            GENERATED_WORD* word = g->aWords[i];
            GENERATED_WORD* copy = target->AddWordCopy(word);
            if (copy)
                copy->uWordFlags = word->uWordFlags;
            if (word->pConcept)
                AddMeaningSituations(word->pConcept);
        }
    }
    target->RecordWordOrder();
}

int32_t GenerateRelationClause(RELATION* relation, CONCEPT** utterance, GENERATED_SENTENCE* sentence,
                               uint32_t flags)
{
    CONCEPT* link = LinkClass(relation);
    MEMORY* memory = link ? MemoryOf(link) : nullptr;
    if (!memory || !sentence)
        return 0;
    // 1-3. The candidates and the one chosen.
    DYN_ARRAY<CONCEPT*> candidates;
    CollectStoredSentences(link, &candidates);
    if (candidates.count == 0)
        return 0;
    CONCEPT* stored = candidates[ChooseStoredSentence(candidates.count)];

    // 4. The utterance relation and its concept.
    RELATION* said = CONCEPT::CreateRelation(sentence->pSpeaker, memory->GetGrammarConcept(GX_speakAction),
                                             sentence->pListener, stored, 1.0f, 0);
    sentence->pUtterance = said ? GetOrCreateRelationConcept(said, nullptr) : nullptr;
    if (utterance)
        *utterance = sentence->pUtterance;

    // 5. The stored sentence's words, or the sentence it already carries.
    GENERATED_SENTENCE* carried = GENERATED_SENTENCE::GetInterface(stored);
    if (carried && carried != sentence) {
        sentence->CopyStateFrom(carried);
    } else if (GENERATED_WORD_GROUP* group = CreateSaidGroup(memory, link, sentence->pUtterance)) {
        sentence->pFirstGroup = group;
        CONCEPT* element = FirstElementInOrder(stored);
        for (int32_t step = 0; element && step < kStoredWordLimit;
             ++step, element = NextElementInOrder(element, stored)) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(element))
                group->AddWord(form, stored);
            else if (GENERATED_WORD* empty = group->AddEmptyWord())
                empty->pConcept = stored;
        }
    }

    // 6. One sub-clause per situation of the link that asks for one. The
    // chain is the caller's; without one, this call's own.
    DYN_ARRAY<RELATION*> ownChain;
    DYN_ARRAY<RELATION*>* chain = sentence->paRelationChain ? sentence->paRelationChain : &ownChain;
    sentence->paRelationChain = chain;
    if (!sentence->IsInRelationChain(relation))
        *chain->Push() = relation;
    // The link's own situations, in relation order.
    DYN_ARRAY<RELATION*> situations;
    CONCEPT* situationAction = memory->GetAccessConcept(AX_situationAction);
    FindOwnRelation(link, [&](RELATION* e, int32_t slot) {
        if (slot == 0 && situationAction && LinkIsA(e, situationAction))
            *situations.Push() = e;
        return false;
    });
    for (int32_t i = 0; i < situations.count; ++i) {
        RELATION* e = situations[i];
        CONCEPT* situationLink = EndConcept(e, 1);
        RELATION* q = RELATION::GetInterface(EndConcept(e, 2));
        if (!situationLink || !(situationLink->conceptFlags & kSubClauseSituation) || !q)
            continue;
        if (sentence->IsInRelationChain(q)) {
            LogPrintf("GenerateRelationClause : a situation leads back to a relation being said, passed over\n");
            continue;
        }
        if (!g_subClauseGenerator) {
            LogPrintf("GenerateRelationClause : no sentence generator for a sub-clause, left out\n");
            continue;
        }
        *chain->Push() = e;
        GENERATED_SENTENCE* sub = g_subClauseGenerator(sentence->pSpeechAct, q, sentence->pSpeaker,
                                                       sentence->pListener, nullptr, flags, chain, nullptr);
        // A sub-clause that says nothing leaves no group and no comma behind.
        if (!sub || sub == sentence || CountWords(sub) == 0)
            continue;
        GENERATED_WORD_GROUP* h = CreateSaidGroup(memory, LinkClass(q), sentence->pUtterance);
        if (!h)
            continue;
        sentence->iChainPos = chain->count + 1;
        AppendComma(sentence);
        sub->CopyWordsInto(h);
        if (GENERATED_WORD_GROUP* last = LastGroup(sentence))
            h->InsertAfter(last);
        else
            sentence->pFirstGroup = h;
    }
    if (sentence->paRelationChain == &ownChain)
        sentence->paRelationChain = nullptr;
    return 1;
}
