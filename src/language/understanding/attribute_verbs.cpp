// The attribute's verb before its attribute (see attribute_verbs.h).
#include "language/understanding/attribute_verbs.h"

#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/root_search.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

namespace {

// The infinitive among the auxiliaries' verbs that means the attribute
// action; null without one.
ASSOCIATION* AttributeVerb(MEMORY* memory)
{
    CONCEPT* auxiliary = memory->GetAccessConcept(AX_auxilary);
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    if (!auxiliary || !attribute)
        return nullptr;
    RITER kinds(auxiliary, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* kind = CONCEPT::NextChildConcept(auxiliary, &kinds)) {
        RITER words(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* word = CONCEPT::NextChildConcept(kind, &words)) {
            ASSOCIATION* form = ASSOCIATION::GetInterface(word);
            if (!form || !form->Type.Shares(bInfinitive) || !form->Type.Shares(bVerb))
                continue;
            RITER meanings(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            MEANING_PAIR pair;
            while (NextMeaning(word, &pair, &meanings)->entry->relation)
                if (pair.element == attribute)
                    return form;
        }
    }
    return nullptr;
}

bool WritesTheVerb(const ASSOCIATION* form, ASSOCIATION* verb)
{
    return form == verb || form->aSources.IndexOf(verb) >= 0;
}

constexpr WORD_FLAGS_t kWordClasses = bNoun.Or(bVerb)
                                          .Or(bAdverb)
                                          .Or(bAdjective)
                                          .Or(bArticle)
                                          .Or(bPrep)
                                          .Or(bPronoun)
                                          .Or(bConjunction)
                                          .Or(bPropername)
                                          .Or(bInterjection);

// The form is one of the indefinite articles' words (un, une, des).
bool IsIndefiniteArticle(MEMORY* memory, const ASSOCIATION* form)
{
    CONCEPT* indefinite = form ? memory->FindConceptByName("undefinedArticle") : nullptr;
    if (!indefinite)
        return false;
    RITER words(indefinite, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* word = CONCEPT::NextChildConcept(indefinite, &words))
        if (ASSOCIATION* article = ASSOCIATION::GetInterface(word))
            if (article == form || form->aSources.IndexOf(article) >= 0)
                return true;
    return false;
}

bool IsNegationNe(const WORD_ANALYSIS_t& word)
{
    return std::strcmp(word.szText, "ne") == 0 || std::strcmp(word.szText, "n") == 0;
}

// The pronoun right before word i is the verb's object: a subject or the
// negation's ne stands before it ("je te suis", "je ne te suis pas").
bool ObjectPronounBefore(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i < 2 || !analysed[i - 1].Type.Shares(bPronoun) || IsNegationNe(analysed[i - 1]))
        return false;
    return IsNegationNe(analysed[i - 2]) || analysed[i - 2].Type.Shares(bPronoun.Or(bNoun).Or(bPropername));
}

// What follows word i, adverbs passed ("pas", "tr\xE8s"), is an attribute:
// an adjective or a participle, a preposition, a noun without a
// determiner or after an indefinite article (one of a kind: "je suis un
// m\xE9" "decin" as "je suis m\xE9" "decin"), or the clause's end. A definite
// article names the one followed ("je suis le chien").
bool AttributeFollows(MEMORY* memory, const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    const WORD_FLAGS_t persons = analysed[i].Type.And(PERSON_MASK);
    for (int32_t j = i + 1; j < analysed.Count(); ++j) {
        const WORD_FLAGS_t type = analysed[j].Type;
        if (!type.Shares(kWordClasses))
            return true;
        if (type.Shares(bArticle) && !type.Shares(bPropername.Or(bPronoun).Or(bConjunction)) &&
            IsIndefiniteArticle(memory, analysed[j].pForm))
            return true;
        if (type.Shares(bArticle.Or(bPropername).Or(bPronoun).Or(bConjunction)))
            return false;
        if (type.Shares(bPrep.Or(bAdjective)))
            return true;
        // A finite form whose persons are none of the verb's is no second
        // verb of the clause but a word written like one ("content", an
        // adjective and conter's present).
        if (type.Shares(bVerb))
            return type.Shares(bPastPart) || !type.Shares(persons);
        if (type.Shares(bNoun))
            return true;
        if (!type.Shares(bAdverb))
            return false;
    }
    return true;
}

} // namespace

int32_t ReadAttributeVerbsBeforeAttributes(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!memory || !analysed)
        return 0;
    int32_t replaced = 0;
    ASSOCIATION* verb = nullptr;
    bool verbRead = false;
    for (int32_t i = 0; i < analysed->Count(); ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (!word.pForm || !word.Type.Shares(bVerb) || !word.Type.Shares(PERSONS) || word.Type.Shares(bPastPart) ||
            ObjectPronounBefore(*analysed, i) || !AttributeFollows(memory, *analysed, i))
            continue;
        if (!verbRead) {
            verb = AttributeVerb(memory);
            verbRead = true;
        }
        if (!verb || WritesTheVerb(word.pForm, verb))
            continue;
        const WORD_FLAGS_t mask = LEXICON::VerbFormMask(verb, word.szText);
        if (mask.IsEmpty())
            continue;
        // Read as an auxiliary is before its participle.
        ReadAsFormOf(&word, verb, mask);
        ++replaced;
    }
    return replaced;
}

} // namespace TAL
