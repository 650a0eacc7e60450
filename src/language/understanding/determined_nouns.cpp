// Nouns read after a determiner (see determined_nouns.h).
#include "language/understanding/determined_nouns.h"

#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_key.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/word_meanings.h"

namespace TAL {

namespace {

// A null form answers false, so the caller can pass an analysed word that has no form without
// testing it first.
bool IsInfinitive(const ASSOCIATION* form)
{
    return form && form->Type.Shares(bVerb) && form->Type.Shares(bInfinitive);
}

} // namespace

ASSOCIATION* NounFormBesideVerb(MEMORY* memory, const ASSOCIATION* verb)
{
    if (!memory || !verb || !verb->Type.Shares(bVerb))
        return nullptr;
    // The root is looked up by the verb's whole written text, not taken from the verb's own stem:
    // "boulanger" needs a root keyed "boulanger".
    const WORD_KEY key(verb->szText);
    auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, key.uTextId, WORD_SNIPPET::kRoot));
    if (!root)
        return nullptr;
    // A root's forms can differ in spelling, so the text id must match too. A form flagged both
    // noun and verb is passed over, and the first match wins.
    for (ASSOCIATION* form : root->aForms)
        if (form && form != verb && form->uTextId == verb->uTextId && form->Type.Shares(bNoun) &&
            !form->Type.Shares(bVerb))
            return form;
    return nullptr;
}

int32_t ReadNounsAfterDeterminers(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!memory || !analysed)
        return 0;
    int32_t replaced = 0;
    // Starts at 1 because each word is judged by the one just before it; a word standing between
    // determiner and infinitive prevents the replacement.
    for (int32_t i = 1; i < analysed->Count(); ++i) {
        const ASSOCIATION* determiner = (*analysed)[i - 1].pForm;
        const ASSOCIATION* word = (*analysed)[i].pForm;
        if (!determiner || !determiner->Type.Shares(bArticle) || !IsInfinitive(word))
            continue;
        // Only a noun the lexicon gives a meaning: le, la, les before an
        // infinitive are its object pronoun as often ("veut le savoir").
        ASSOCIATION* noun = NounFormBesideVerb(memory, word);
        // Without a noun form the concept stays null, and the infinitive is kept.
        CONCEPT* nounWord = noun ? WORD_ANALYSIS_t::GetConcept(noun, WORDF_NO_CREATE) : nullptr;
        if (!nounWord || !GetBestMeaning(nounWord))
            continue;
        (*analysed)[i].TakeForm(noun);
        ++replaced;
    }
    return replaced;
}

} // namespace TAL
