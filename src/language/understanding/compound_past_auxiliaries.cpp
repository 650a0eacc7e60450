// The auxiliary of a compound tense (see compound_past_auxiliaries.h).
#include "language/understanding/compound_past_auxiliaries.h"

#include "language/understanding/root_search.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <vector>

namespace TAL {

namespace {

// The infinitives of the compound tenses' auxiliaries: the verbs under the
// kinds of auxiliary, but the near future's (aller), which is one before an
// infinitive only.
std::vector<ASSOCIATION*> CompoundAuxiliaries(MEMORY* memory)
{
    std::vector<ASSOCIATION*> verbs;
    CONCEPT* auxiliary = memory->GetAccessConcept(AX_auxilary);
    CONCEPT* future = memory->FindConceptByName("auxilaryFuture");
    if (!auxiliary)
        return verbs;
    // Two levels are walked: the kinds under the auxiliary concept, then the words under each
    // kind.
    RITER kinds(auxiliary, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* kind = CONCEPT::NextChildConcept(auxiliary, &kinds)) {
        // If memory has no such concept, future is null and no kind is skipped.
        if (kind == future)
            continue;
        RITER words(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* word = CONCEPT::NextChildConcept(kind, &words)) {
            ASSOCIATION* form = ASSOCIATION::GetInterface(word);
            if (form && form->Type.Shares(bInfinitive) && form->Type.Shares(bVerb))
                verbs.push_back(form);
        }
    }
    return verbs;
}

bool StandsFor(const ASSOCIATION* form, ASSOCIATION* verb)
{
    // A conjugated form of the lexicon lists the verb it derives from among its sources; the
    // infinitive matches as itself.
    return form == verb || form->aSources.IndexOf(verb) >= 0;
}

// A past participle follows word i, with at most kAuxiliaryWordsBetweenMax
// adverbs or pronouns between them.
bool ParticipleFollows(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    // For an auxiliary at word 1, words 2 and 3 may stand between, and the participle is sought no
    // further than word 4.
    for (int32_t j = i + 1; j < analysed.Count() && j <= i + 1 + kAuxiliaryWordsBetweenMax; ++j) {
        const WORD_FLAGS_t type = analysed[j].Type;
        // The first verb met decides, even if it is also typed as an adverb or pronoun: another
        // verb form there ends the search.
        if (type.Shares(bVerb))
            return type.Shares(bPastPart);
        if (!type.Shares(bAdverb.Or(bPronoun)))
            return false;
    }
    return false;
}

} // namespace

void ReadAsFormOf(WORD_ANALYSIS_t* word, ASSOCIATION* verb, const WORD_FLAGS_t& mask)
{
    word->pForm = verb;
    word->pPrefix = verb->pPrefix;
    word->pRoot = verb->pRoot;
    // The suffix and infix belonged to the earlier analysis, and would not fit the root just set.
    word->pSuffix = nullptr;
    word->szInfix[0] = 0;
    // Assigned, not added to: the tense, persons and other flags of the former reading must not
    // remain beside those of mask.
    word->Type = mask.Or(bVerb).Or(verb->Type.And(VERB_GROUPS));
    if (verb->pRoot)
        word->Type = word->Type.Or(verb->pRoot->Type.And(ROOT_VERB_FEATURES));
}

int32_t ReadAuxiliariesBeforeParticiples(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!memory || !analysed)
        return 0;
    int32_t replaced = 0;
    std::vector<ASSOCIATION*> auxiliaries;
    // A flag of its own, because the list may be empty once read; memory is walked at most once
    // per call, and not at all when no word qualifies.
    bool auxiliariesRead = false;
    for (int32_t i = 0; i + 1 < analysed->Count(); ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (!word.pForm || !word.Type.Shares(bVerb) || !word.Type.Shares(PERSONS) || word.Type.Shares(bPastPart) ||
            !ParticipleFollows(*analysed, i))
            continue;
        if (!auxiliariesRead) {
            auxiliaries = CompoundAuxiliaries(memory);
            auxiliariesRead = true;
        }
        for (ASSOCIATION* verb : auxiliaries) {
            // The word already reads as this auxiliary, so it is left alone and not counted.
            if (StandsFor(word.pForm, verb))
                break;
            const WORD_FLAGS_t mask = LEXICON::VerbFormMask(verb, word.szText);
            // An empty mask means this verb does not write the word. For "suis" read as suivre,
            // avoir gives nothing and the loop goes on, while \xEAtre gives a mask and takes the
            // word.
            if (mask.IsEmpty())
                continue;
            ReadAsFormOf(&word, verb, mask);
            ++replaced;
            break;
        }
    }
    return replaced;
}

bool IsCompoundAuxiliary(MEMORY* memory, const ASSOCIATION* form)
{
    if (!memory || !form)
        return false;
    // The list is built again from memory at each call, so a caller testing many forms pays for
    // the walk each time.
    for (ASSOCIATION* verb : CompoundAuxiliaries(memory)) {
        if (StandsFor(form, verb))
            return true;
    }
    return false;
}

} // namespace TAL
