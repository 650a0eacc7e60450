// Verb forms of stored words of another kind (see shared_spellings.h).
#include "language/understanding/shared_spellings.h"

#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/noun_readings.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"

#include <cstring>

namespace TAL {

namespace {

// The word keeps its typed text: the verb's infinitive may stand for the
// form, which the tokeniser's flags do not make.
void TakeVerbForm(WORD_ANALYSIS_t* word)
{
    ASSOCIATION* verb = word->pVerbForm;
    const WORD_FLAGS_t type = word->VerbType;
    char typed[sizeof word->szText];
    std::memcpy(typed, word->szText, sizeof typed);
    word->TakeForm(verb);
    std::memcpy(word->szText, typed, sizeof typed);
    word->Type = type;
    word->pVerbForm = nullptr;
}

bool OpensOrdersComplement(const WORD_ANALYSIS_t& next);

bool IsNegationNe(const WORD_ANALYSIS_t& word)
{
    return word.pForm && word.Type.Shares(bAdverb) &&
           (std::strcmp(word.pForm->szText, "ne") == 0 || std::strcmp(word.pForm->szText, "n") == 0);
}

// The word before can be what a verb follows: its subject (a noun, a
// name, a pronoun that is no article) or the negation's ne. A determiner
// or a preposition opens a noun group instead ("la gare", "pomme de
// terre").
bool CanPrecedeVerb(const WORD_ANALYSIS_t& before)
{
    if (!before.pForm || before.Type.Shares(bArticle.Or(bPrep)))
        return false;
    return before.Type.Shares(bNoun.Or(bPropername).Or(bPronoun)) || IsNegationNe(before);
}

// A pronoun that stands before the verb for its object ("la", "l'", "en",
// "lui"): the object's pronoun when what a verb follows, or another such
// pronoun, stands before it ("Pierre la ferme.", "Je le lui donne.", "Marie
// en lit un."); le, la, l' and les anywhere else determine a noun group
// ("Paul voit la ferme."), and after a word that may be the verb itself
// ("Un homme gare les camions.").
bool IsObjectPronoun(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    const WORD_ANALYSIS_t& word = analysed[i];
    if (i == 0 || !word.pForm || !word.Type.Shares(bPronoun) || !word.Type.Shares(bPrevVerb))
        return false;
    const WORD_ANALYSIS_t& before = analysed[i - 1];
    return (CanPrecedeVerb(before) && !before.pVerbForm) || IsObjectPronoun(analysed, i - 1);
}

// A noun or a name before the word is the subject only of a verb of the
// third person: "les grandes lettres" holds no verb (tu lettres), and
// "Pierre lit les nouveaux livres" keeps lit for its verb. A word of no
// person (a participle, an infinitive) is left to the other rules.
bool AgreesWithNounBefore(const WORD_ANALYSIS_t& before, const WORD_ANALYSIS_t& word)
{
    if (!before.Type.Shares(bNoun.Or(bPropername)) || before.Type.Shares(bPronoun))
        return true;
    const WORD_FLAGS_t persons = (word.pVerbForm ? word.VerbType : word.Type).And(PERSONS);
    return persons.IsEmpty() || persons.Shares(bPers3.Or(bPers3P));
}

// Word i stands where a finite verb stands: after its subject, the
// negation's ne or an object pronoun, or first in an order followed by the
// verb's complement.
bool InVerbsPlace(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i == 0)
        return analysed.Count() > 1 && OpensOrdersComplement(analysed[1]);
    return (CanPrecedeVerb(analysed[i - 1]) && AgreesWithNounBefore(analysed[i - 1], analysed[i])) ||
           IsObjectPronoun(analysed, i - 1);
}

// Word i may be a finite verb where it stands: a conjugated form of the
// lexicon or of a spelling it shares with another kind, after its subject.
bool MayBeFiniteVerbAt(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i <= 0 || i >= analysed.Count() || !analysed[i].pForm)
        return false;
    const WORD_ANALYSIS_t& word = analysed[i];
    const WORD_FLAGS_t type = word.pVerbForm ? word.VerbType : word.Type;
    const bool verb = (word.pVerbForm || word.Type.Shares(bVerb)) && type.Shares(PERSONS) &&
                      !type.Shares(bInfinitive.Or(bPastPart));
    return verb && InVerbsPlace(analysed, i);
}

// Word i opens another clause with its own subject and verb after a
// clause that may hold one: a conjunction before a subject and its verb
// ("Marie boit du th\xE9 et elle lit un livre"), or a subject after a
// comma ("Marie lit un livre, Paul \xE9crit une lettre").
bool OpensJoinedClause(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    const WORD_ANALYSIS_t& word = analysed[i];
    int32_t verb = -1;
    if (word.pForm && word.Type.And(CATEGORY_MASK) == bConjunction)
        verb = i + 2;
    else if (WrittenBeforeComma(analysed[i - 1].szText))
        verb = i + 1;
    if (verb < 0 || !MayBeFiniteVerbAt(analysed, verb))
        return false;
    for (int32_t j = 1; j < i; ++j)
        if (MayBeFiniteVerbAt(analysed, j))
            return true;
    return false;
}

// The clauses a sentence may hold, one verb each: its own, and one more
// for each relative or conjunction that opens another ("qui", "que") and
// each clause joined to one before it. The que of "est-ce que" opens the
// question's own clause, and so does the qui of a question opened by its
// preposition ("\xC0 qui donnes-tu le livre ?"); a qui that ends the
// sentence opens none ("Tu parles \xE0 qui ?").
int32_t ClauseCount(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed)
{
    int32_t clauses = 1;
    for (int32_t i = 1; i + 1 < analysed.Count(); ++i) {
        const ASSOCIATION* form = analysed[i].pForm;
        const ASSOCIATION* before = analysed[i - 1].pForm;
        if (OpensJoinedClause(analysed, i)) {
            ++clauses;
            continue;
        }
        if (!form || !analysed[i].Type.Shares(bPronoun) || (before && std::strcmp(before->szText, "ce") == 0) ||
            (i == 1 && before && analysed[0].Type.Shares(bPrep)))
            continue;
        if (std::strcmp(form->szText, "qui") == 0 || std::strcmp(form->szText, "que") == 0 ||
            std::strcmp(form->szText, "qu") == 0)
            ++clauses;
    }
    return clauses;
}

// The verb of a compound tense's auxiliary stands before word i, with at
// most kAuxiliaryWordsBetweenMax adverbs or pronouns between.
bool FollowsAuxiliary(MEMORY* memory, const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    for (int32_t j = i - 1; j >= 0 && j >= i - 1 - kAuxiliaryWordsBetweenMax; --j) {
        const WORD_ANALYSIS_t& word = analysed[j];
        if (word.Type.Shares(bVerb))
            return word.Type.Shares(PERSONS) && !word.Type.Shares(bPastPart) && IsCompoundAuxiliary(memory, word.pForm);
        if (!word.Type.Shares(bAdverb.Or(bPronoun)))
            return false;
    }
    return false;
}

// The word after a preposition opens what it governs: a noun group or a
// pronoun ("entre les arbres", "entre deux arbres", "entre nous"). A
// spelling followed by none ("Le chat entre et dort.") is no preposition.
bool OpensPrepositionsComplement(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i + 1 >= analysed.Count())
        return false;
    const WORD_ANALYSIS_t& next = analysed[i + 1];
    return next.pForm && next.Type.Shares(bArticle.Or(bNoun).Or(bPropername).Or(bPronoun).Or(bAdjective));
}

// The word after the first one opens the complement of an order's verb:
// a determiner, a pronoun, a name or a preposition ("Gare la voiture !",
// "Aide Marie !", "Entre dans la maison !"). A word typed alone, or before
// the "de" of its own complement ("pomme de terre"), stays what the
// lexicon stores.
bool OpensOrdersComplement(const WORD_ANALYSIS_t& next)
{
    if (!next.pForm || !next.Type.Shares(bArticle.Or(bPronoun).Or(bPrep).Or(bPropername)))
        return false;
    return std::strcmp(next.pForm->szText, "de") != 0 && std::strcmp(next.pForm->szText, "d") != 0;
}

// A determiner or a preposition opens the noun group word i stands in:
// le, la, l', les, en that stand for the object of the verb after them
// open none.
bool OpensNounGroup(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed, int32_t i)
{
    if (i == 0 || !analysed[i - 1].pForm || !analysed[i - 1].Type.Shares(bArticle.Or(bPrep)))
        return false;
    return !IsObjectPronoun(analysed, i - 1);
}

} // namespace

int32_t ReadNounsOfSharedSpellings(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags)
{
    if (!memory || !analysed)
        return 0;
    int32_t read = 0;
    for (int32_t i = 1; i < analysed->Count(); ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        const bool finite = word.pForm && word.Type.Shares(bVerb) && word.Type.Shares(PERSONS) &&
                            !word.Type.Shares(bNoun.Or(bAdjective).Or(bInfinitive).Or(bPastPart));
        if (!finite || !OpensNounGroup(*analysed, i))
            continue;
        const WORD_KEY key(word.szText);
        WORD_ANALYSIS_t noun;
        if (!LEXICON::ReadFromNounTable(&noun, memory, &key, flags) || !noun.pForm || !noun.Type.Shares(bNoun))
            continue;
        word = noun;
        ++read;
    }
    return read;
}

int32_t ReadVerbFormsOfSharedSpellings(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed)
{
    if (!memory || !analysed)
        return 0;
    const int32_t count = analysed->Count();
    bool offered = false;
    int32_t verbs = 0;
    for (int32_t i = 0; i < count; ++i) {
        const WORD_ANALYSIS_t& word = (*analysed)[i];
        offered = offered || word.pVerbForm;
        // "est-ce que" asks the question; the clause's verb is another.
        const bool asking = i + 1 < count && (*analysed)[i + 1].pForm &&
                            std::strcmp((*analysed)[i + 1].pForm->szText, "ce") == 0 && word.pForm &&
                            std::strcmp(word.pForm->szText, "est") == 0;
        // A word read as noun and verb alike is the verb only where a verb
        // stands; elsewhere it is the noun ("les voitures", "deux lettres").
        const bool eitherNoun = word.Type.Shares(bNoun) && !InVerbsPlace(*analysed, i);
        // A finite verb that is an adjective's spelling too ("continue",
        // feminine of continu) is no clause's verb yet: after a noun it
        // would read as that noun's adjective.
        const bool eitherAdjective = word.Type.Shares(bAdjective);
        if (word.pForm && word.Type.Shares(bVerb) && !word.Type.Shares(bInfinitive.Or(bPastPart)) && !asking &&
            !eitherNoun && !eitherAdjective)
            ++verbs;
    }
    int32_t read = 0;
    // A clause without a verb of its own reads one from a spelling shared
    // with an adjective, where a verb stands ("Pierre continue son travail.").
    for (int32_t i = 0, missing = ClauseCount(*analysed) - verbs; i < count && missing > 0; ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (word.pForm && word.Type.Shares(bVerb) && word.Type.Shares(PERSONS) && word.Type.Shares(bAdjective) &&
            !word.Type.Shares(bInfinitive.Or(bPastPart)) && InVerbsPlace(*analysed, i)) {
            word.Type = word.Type.Without(bAdjective);
            ++verbs;
            --missing;
        }
    }
    if (!offered)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (!word.pVerbForm)
            continue;
        const bool participle = word.VerbType.Shares(bPastPart) && FollowsAuxiliary(memory, *analysed, i);
        const bool noPreposition = word.Type.Shares(bPrep) && !OpensPrepositionsComplement(*analysed, i);
        if (participle || noPreposition) {
            TakeVerbForm(&word);
            ++read;
        }
    }
    // Each clause reads one finite verb: a clause whose verb the lexicon
    // already gives reads none from a noun's spelling ("Pierre dort dans
    // le lit.").
    int32_t missing = ClauseCount(*analysed) - verbs - read;
    for (int32_t i = 0; i < count && missing > 0; ++i) {
        WORD_ANALYSIS_t& word = (*analysed)[i];
        if (word.pVerbForm && !word.VerbType.Shares(bPastPart.Or(bInfinitive)) && InVerbsPlace(*analysed, i)) {
            TakeVerbForm(&word);
            ++read;
            --missing;
        }
    }
    return read;
}

} // namespace TAL
