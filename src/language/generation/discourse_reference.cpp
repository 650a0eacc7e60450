// Discourse reference: what the dialog already knows. The previous
// utterance and the relation it meant, whether a concept was one of that
// relation's ends or its target (also at the end of a chain of actions),
// and whether a concept is known to the listener: named in another
// utterance, the target of a relation an earlier sentence meant, or an end
// of an earlier relation of the sentence's own chain.
//
// Nothing here changes the memory; the caller holds its lock.
#include "language/generation/dialog_chain.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/meaning_words.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"

namespace {

// Bound of the walk along a chain of actions: a chain that loops ends here.
constexpr int32_t kActionChainLimit = 64;

MEMORY* SentenceMemory(const GENERATED_SENTENCE* sentence)
{
    MEMORY* memory = MemoryOf(sentence);
    return memory ? memory : MemoryOf(sentence->pSpeaker);
}

// The number of the relation's ends that are set (S, L, T, P).
int32_t SetEndCount(const RELATION* relation)
{
    int32_t set = 0;
    for (int32_t i = 0; i < 4; ++i)
        set += relation->data.End(i) != nullptr;
    return set;
}

} // namespace

bool IsActionChainTarget(CONCEPT* action, CONCEPT* node)
{
    for (int32_t step = 0; action && step < kActionChainLimit; ++step) {
        RELATION* relation = RELATION::GetInterface(action);
        CONCEPT* target = EndConcept(relation, 2);
        if (!relation)
            return false;
        if (!ConceptIsAction(target))
            return target == node;
        action = target;
    }
    return false;
}

namespace {

// The sentence of the utterance before the sentence's own (the last one when
// the sentence has none yet).
CONCEPT* PreviousUtteranceSentence(MEMORY* memory, CONCEPT* own)
{
    CONCEPT* previous = memory ? GetLastUtterance(memory) : nullptr;
    if (previous && previous == own)
        previous = GetPreviousUtterance(previous);
    return GetUtteranceSentence(previous);
}

} // namespace

RELATION* GENERATED_SENTENCE::GetPreviousUtteranceRelation()
{
    MEMORY* memory = SentenceMemory(this);
    if (!memory)
        return nullptr;
    CONCEPT* said = PreviousUtteranceSentence(memory, pUtterance);
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    if (!said || !mean || !action)
        return nullptr;
    RELATION* meaning = FindOwnRelation(said, [&](RELATION* r, int32_t slot) {
        CONCEPT* meant = EndConcept(r, 2);
        return slot == 0 && LinkIsA(r, mean) && meant && IsKindOf(meant, action) && RELATION::GetInterface(meant);
    });
    return meaning ? RELATION::GetInterface(EndConcept(meaning, 2)) : nullptr;
}

bool GENERATED_SENTENCE::WasInPreviousRelation(CONCEPT* node)
{
    RELATION* previous = node ? GetPreviousUtteranceRelation() : nullptr;
    if (!previous)
        return false;
    const int32_t set = SetEndCount(previous);
    for (int32_t i = 0; i < set; ++i) {
        CONCEPT* end = EndConcept(previous, i);
        if (end == node || (i != 1 && ConceptIsAction(end) && IsActionChainTarget(end, node)))
            return true;
    }
    CONCEPT* link = EndConcept(previous, 1);
    MEMORY* memory = SentenceMemory(this);
    CONCEPT* position = memory ? memory->GetAccessConcept(AX_positionAction) : nullptr;
    if (!link || !position)
        return false;
    RELATION* placed = FindOwnRelation(link, [&](RELATION* r, int32_t slot) {
        return slot == 0 && LinkIsA(r, position) && EndConcept(r, 2) == node;
    });
    return placed && placed != pRelation;
}

bool GENERATED_SENTENCE::WasPreviousTarget(CONCEPT* node)
{
    if (!node || (node->conceptFlags & kConceptWhWord))
        return false;
    CONCEPT* target = EndConcept(GetPreviousUtteranceRelation(), 2);
    return target && (target == node || (ConceptIsAction(target) && IsActionChainTarget(target, node)));
}

bool GENERATED_SENTENCE::PreviousSaidPartitive()
{
    MEMORY* memory = SentenceMemory(this);
    if (!memory)
        return false;
    CONCEPT* said = PreviousUtteranceSentence(memory, pUtterance);
    CONCEPT* group = memory->GetAccessConcept(AX_groupAction);
    CONCEPT* countless = memory->GetGrammarConcept(GX_countlessArticle);
    if (!said || !group || !countless)
        return false;
    return FindOwnRelation(said, [&](RELATION* r, int32_t slot) {
               CONCEPT* word = EndConcept(r, 2);
               // The mass nouns are countless too: only an article counts.
               return (slot == 0 || slot == 1) && LinkIsA(r, group) && word && word != countless &&
                      FormHas(ASSOCIATION::GetInterface(word), bArticle) && IsKindOf(word, countless);
           }) != nullptr;
}

bool GENERATED_SENTENCE::IsKnownConcept(CONCEPT* node)
{
    MEMORY* memory = SentenceMemory(this);
    // What a question asks is not known, however often it was asked
    // before: no pronoun may stand for "o\xF9" or "qui". A thing whose
    // number is asked is known all the same: "Combien en manges-tu ?".
    if (!node || !memory || IsAskedConcept(node))
        return false;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* group = memory->GetAccessConcept(AX_groupAction);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    CONCEPT* sentenceClass = memory->GetAccessConcept(AX_sentence);
    CONCEPT* ownSentence = GetUtteranceSentence(pUtterance);

    // A concept said in a long dialog is an end of a record for each of its
    // sentences, through a few links: what each link is a kind of is asked
    // once for the whole walk.
    LINK_KIND grouping(group);
    LINK_KIND meaning(mean);

    // Named in another utterance: a word group that means it belongs to an
    // utterance other than this sentence's.
    if (FindMeaningWord(node, [&](CONCEPT* word) {
            return IsKindOf(word, wordGroup) && FindOwnRelationAt(word, 0x4, [&](RELATION* r, int32_t) {
                       return grouping(r) && EndConcept(r, 0) && EndConcept(r, 0) != pUtterance;
                   });
        }))
        return true;

    // The target (or a kind of it) of a relation an earlier sentence meant:
    // only a link that stands for a relation has one.
    if (FindOwnRelation(node, [&](RELATION* r, int32_t) {
            // The meaning records, one for each word group that said the
            // concept, are passed over on their link alone.
            CONCEPT* link = EndConcept(r, 1);
            if (!link || link == mean || (link->conceptFlags & 0x100))
                return false;
            CONCEPT* target = EndConcept(RELATION::GetInterface(link), 2);
            if (!target || meaning(r))
                return false;
            const bool meantBySentence = FindOwnRelationAt(link, 0x4, [&](RELATION* m, int32_t) {
                                             CONCEPT* by = EndConcept(m, 0);
                                             return meaning(m) && by && by != ownSentence &&
                                                    IsKindOf(by, sentenceClass);
                                         }) != nullptr;
            return meantBySentence && IsKindOf(target, node);
        }))
        return true;

    // An end of an earlier relation of the sentence's chain.
    if (paRelationChain) {
        for (int32_t i = 0; i + 1 < paRelationChain->count; ++i) {
            RELATION* earlier = (*paRelationChain)[i];
            if (!earlier || earlier == pRelation)
                continue;
            const int32_t set = SetEndCount(earlier);
            for (int32_t end = 0; end < set; ++end)
                if (EndConcept(earlier, end) == node)
                    return true;
        }
    }
    return false;
}
