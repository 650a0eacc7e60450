// Slot words: the search for the word that fills a slot, its score, the
// pronoun rules and the record of a filled slot.
//
// Index of this file:
// [SECTION] Pronouns
// [SECTION] Scores
// [SECTION] Search
// [SECTION] Slots
#include "language/understanding/slot_words.h"

#include "language/understanding/liking_verbs.h"
#include "language/understanding/taken_up_places.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/riter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Pronouns
//-------------------------------------------------------------------------

namespace {

bool KeyIn(const ASSOCIATION* form, const char* const* list, int32_t n)
{
    if (!form)
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (std::strcmp(form->szKey, list[i]) == 0)
            return true;
    return false;
}

const char* const kSubjectPronouns[] = {"je", "j", "tu", "il", "ils", "on"};
// The demonstratives \xE7a and cela stand for a thing as the subject ("\xC7a
// va") as well as the object ("je veux \xE7a").
const char* const kPossibleSubjects[] = {"je",   "j",    "tu",    "il",  "ils",    "on",  "nous",
                                         "vous", "elle", "elles", "qui", "\xE7" "a", "cela"};

} // namespace

bool IsSubjectPronoun(const ASSOCIATION* form)
{
    return KeyIn(form, kSubjectPronouns, 6);
}

bool IsPossibleSubjectPronoun(const ASSOCIATION* form)
{
    // A negative pronoun is a subject too: "personne ne vient".
    return KeyIn(form, kPossibleSubjects, static_cast<int32_t>(std::size(kPossibleSubjects))) ||
           (form && form->Type.Shares(bNegativePronoun));
}

bool AsksGoalOrWay(MEMORY* memory, const ELEMENT_INFO& element)
{
    if (!(element.flags & ELEM_QUESTION_WORD))
        return false;
    CONCEPT* goal = memory ? memory->GetAccessConcept(AX_whGoal) : nullptr;
    CONCEPT* way = memory ? memory->GetGrammarConcept(GX_whWay) : nullptr;
    for (int32_t i = 0; i < element.meaningCount; ++i) {
        CONCEPT* meaning = element.meanings[i];
        if ((goal && meaning != goal && CONCEPT::IsA(meaning, goal)) ||
            (way && meaning != way && CONCEPT::IsA(meaning, way)))
            return true;
    }
    return false;
}

bool IsNegationWord(MEMORY* memory, const ELEMENT_INFO& element)
{
    CONCEPT* negative = memory ? memory->GetAccessConcept(AX_negativeAction) : nullptr;
    if (!negative || element.meaningCount == 0)
        return false;
    for (int32_t i = 0; i < element.meaningCount; ++i)
        if (!CONCEPT::IsA(element.meanings[i], negative))
            return false;
    return true;
}

bool IsThingPronoun(const ASSOCIATION* form)
{
    return form && form->Type.Shares(bPronoun) && std::strcmp(form->szKey, "en") == 0;
}

namespace {

bool IsAction(INTERFACEABLE* element)
{
    return (ConceptFlagsOf(element) & kConceptAction) != 0;
}

bool IsA(INTERFACEABLE* child, INTERFACEABLE* parent)
{
    return CONCEPT::ElementIsA(child, parent);
}

// The word before the link word is an object pronoun (le, la, l', en, or a
// pronoun that cannot be a subject).
bool ObjectPronounBeforeLink(const CANDIDATE* c)
{
    const int32_t w = c->linkWord - 1;
    if (c->linkWord < 1 || c->clauseStart > w || c->usedWords.Test(w))
        return false;
    const ASSOCIATION* form = c->recognizer->FormOf(w);
    if (!form)
        return false;
    const WORD_FLAGS_t categories = form->Type.And(CATEGORY_MASK);
    bool pronoun = (categories.Shares(bArticle) && form->szKey[0] == 'l') || std::strcmp(form->szKey, "en") == 0 ||
                   (categories.Shares(bPronoun) && !IsSubjectPronoun(form));
    if (pronoun && c->linkWord == 1 && IsPossibleSubjectPronoun(form))
        pronoun = false;
    return pronoun;
}

// An order's subject is unsaid, and its pronouns follow the verb unless it
// is negated: the word between ne and the verb of an order is its object
// pronoun ("Ne nous regarde pas !"), never a noun group.
bool NegatedOrderPronoun(const CANDIDATE* c)
{
    const int32_t w = c->linkWord - 1;
    if (w < 1 || w - 1 < c->clauseStart || !ReadsAnOrder(c))
        return false;
    const RECOGNIZER* r = c->recognizer;
    const ELEMENT_INFO& element = r->elements[w];
    return !element.firstMemberWord && !(element.flags & ELEM_HAS_NOUN) && IsNegationWord(c->memory, r->elements[w - 1]);
}

// A third-person object pronoun that is also an article (le, la, l', les):
// it stands for something already said, never for a role of its own.
bool IsArticlePronoun(const ASSOCIATION* form)
{
    return form && form->Type.Shares(bArticle) && form->Type.Shares(bPronoun) && form->Type.Shares(bPrevVerb) &&
           !form->Type.Shares(bPossessive);
}

// The pronoun stands right before the link word, after another word of the
// clause that can be a subject: "nous" and "vous" there are the verb's
// object ("Pierre nous voit"), at the clause's start its subject.
bool PreVerbPronounAfterSubject(const CANDIDATE* c, int32_t w, const ASSOCIATION* form)
{
    if (!form || !form->Type.Shares(bPrevVerb) || c->linkWord != w + 1 || w - 1 < c->clauseStart)
        return false;
    RECOGNIZER* r = c->recognizer;
    const ELEMENT_INFO& element = r->elements[w - 1];
    if (element.meaningCount == 0)
        return false;
    // A noun group without a preposition, or a single noun, name or subject
    // pronoun.
    if (element.flags & (ELEM_HAS_NOUN | ELEM_HAS_PREPOSITION))
        return !(element.flags & ELEM_HAS_PREPOSITION);
    const ASSOCIATION* before = r->FormOf(w - 1);
    return IsPossibleSubjectPronoun(before) ||
           (before && before->Type.Shares(bNoun.Or(bPropername)) && !before->Type.Shares(bPrep));
}

} // namespace

bool GenderAgrees(const ASSOCIATION* pronoun, CONCEPT* k)
{
    const WORD_FLAGS_t gender = pronoun->Type.And(GENDER_MASK);
    if (gender.IsEmpty() || gender == GENDER_MASK)
        return true;
    RITER it(k, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    bool worded = false;
    for (int32_t step = 0; step < 64; ++step) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindMeaningRelation(k, &found, &it, nullptr, 1, 1);
        if (!found.entry->relation)
            break;
        const ASSOCIATION* form = found.element ? ASSOCIATION::GetInterface(found.element) : nullptr;
        if (!form)
            continue;
        worded = true;
        if (form->Type.Shares(gender))
            return true;
    }
    return !worded;
}

namespace {

// The referent of an object pronoun before the verb: what the previous
// reading was about (its target, else its subject), when it fits the slot
// as a word meaning it would and agrees with the pronoun's gender. An end
// that is its link's own (the default of its slot: "Je vois.") was named
// by no word, and no pronoun stands for it. Null when nothing said before
// fits.
CONCEPT* PreviousReferent(CANDIDATE* c, const ASSOCIATION* pronoun, CONCEPT* expected, CONCEPT* fallback)
{
    const READING& previous = c->recognizer->previous;
    INTERFACEABLE* subject = c->pattern.Slot(0);
    // The relation made holds its own instance of the link, whose face it
    // is: the link's class defines the roles.
    RELATION* made = previous.createdRelation;
    CONCEPT* previousLink = made ? CONCEPT::Cast(made->data.L) : nullptr;
    if (previousLink && RELATION::GetInterface(previousLink) == made)
        previousLink = CONCEPT::GetEffectiveParent(previousLink);
    RELATION* definition = previousLink ? CONCEPT::GetDefiningRelation(previousLink) : nullptr;
    const int32_t slots[] = {2, 0};
    for (int32_t i = 0; i < 2; ++i) {
        INTERFACEABLE* said = previous.pattern.relation.End(slots[i]);
        CONCEPT* k = CONCEPT::Cast(said);
        if (!k || k == subject || (k->conceptFlags & (1 | kConceptAction)) || !GenderAgrees(pronoun, k))
            continue;
        if (definition && definition->data.End(slots[i]) == said)
            continue;
        if (ScoreMeaning(k, expected, fallback) > 0.0f)
            return k;
    }
    return nullptr;
}

// The bit of the order's question mask that the slot stands at.
bool AtQuestionPosition(const CANDIDATE* c, int32_t slot)
{
    if (!c->order || !c->order->questionMask || slot < 0)
        return false;
    const int32_t p = OrderPosition(c->order->order, slot);
    return p >= 0 && p < 32 && (c->order->questionMask >> p) & 1;
}

// The word stands next to the link word: right after it, or before it with
// nothing between them but the pronouns and the negation that stand before
// a verb ("Quel livre Pierre lui donne-t-il ?", "Que ne mange-t-il pas ?").
bool NextToLink(const CANDIDATE* c, int32_t w)
{
    if (w == c->linkWord + 1)
        return true;
    if (w >= c->linkWord)
        return false;
    const RECOGNIZER* r = c->recognizer;
    for (int32_t between = w + 1; between < c->linkWord; ++between) {
        // A group's form is its first word's: "le gar\xE7on" is no pronoun.
        const ASSOCIATION* form = r->elements[between].firstMemberWord ? nullptr : r->FormOf(between);
        const bool verbPronoun = form && form->Type.Shares(bPronoun) && form->Type.Shares(bPrevVerb) &&
                                 !IsSubjectPronoun(form);
        if (!verbPronoun && !IsNegationWord(c->memory, r->elements[between]))
            return false;
    }
    return true;
}

} // namespace

// Asked of Action's own parent records, each parent asked whether it is a
// kind of the default: what a search of <Action, inheriteAction, default>
// from Action finds (its own records, then its ancestors' through its plain
// parents), without the search's walk through every action the memory
// knows, instances included, which grows with each understood sentence.
bool DefaultIsActionAncestor(MEMORY* memory, CONCEPT* fallback)
{
    CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    CONCEPT* inherit = memory ? memory->GetAccessConcept(AX_inheriteAction) : nullptr;
    if (!action || !inherit || !fallback)
        return false;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(action, &next)) {
        if (IsDestroyedElement(entry->relation))
            continue;
        const RELATION_DATA_t& data = entry->relation->data;
        if (entry->EndIndex() == 0 && data.fTruth > 0.0f && CONCEPT::ElementIsA(data.L, inherit) &&
            CONCEPT::ElementIsA(data.T, fallback))
            return true;
    }
    return false;
}

namespace {

// Every meaning of the word is a day or a time ("demain", "lundi", "ce
// soir", and "quand", which asks it): the word says when, and the step's
// time search takes it.
bool IsTimeWord(MEMORY* memory, const ELEMENT_INFO& element)
{
    CONCEPT* day = memory ? memory->GetAccessConcept(AX_day) : nullptr;
    CONCEPT* time = memory ? memory->GetAccessConcept(AX_time) : nullptr;
    if ((!day && !time) || element.meaningCount == 0)
        return false;
    CONCEPT* questionMark = memory->GetAccessConcept(AX_whWord);
    for (int32_t i = 0; i < element.meaningCount; ++i) {
        CONCEPT* meaning = element.meanings[i];
        if (meaning == questionMark)
            continue; // the mark of a question word, beside what it asks
        if (!(day && CONCEPT::IsA(meaning, day)) && !(time && CONCEPT::IsA(meaning, time)))
            return false;
    }
    return true;
}

// The defined noun group right after a verb of liking (past the second
// word of its negation, an inverted subject pronoun or an adverb) is the
// kind liked, not when: "Marie aime les longues nuits", "Les enfants
// n'aiment pas les lundis", "Aimes-tu les dimanches ?". Before the verb
// ("Le soir, Paul lit") or after another verb ("Paul travaille les
// lundis") a time stays when.
bool LikedKindAfterVerb(const CANDIDATE* c, int32_t slot, int32_t w)
{
    const RECOGNIZER* r = c->recognizer;
    if (slot != 2 || c->linkWord < 0 || w <= c->linkWord)
        return false;
    for (int32_t between = c->linkWord + 1; between < w; ++between) {
        const ASSOCIATION* form = r->FormOf(between);
        const bool adverb = form && !r->elements[between].firstMemberWord && form->Type.And(CATEGORY_MASK) == bAdverb;
        if (!IsNegationWord(c->memory, r->elements[between]) && !IsSubjectPronoun(form) && !adverb)
            return false;
    }
    const ELEMENT_INFO& element = r->elements[w];
    const ASSOCIATION* first = r->FormOf(w);
    if (!first || !(element.flags & ELEM_HAS_NOUN) || (element.flags & ELEM_HAS_PREPOSITION) ||
        !first->Type.Shares(bArticle))
        return false;
    const char* key = first->szKey;
    const bool defined = std::strcmp(key, "le") == 0 || std::strcmp(key, "la") == 0 || std::strcmp(key, "les") == 0 ||
                         std::strcmp(key, "l") == 0;
    return defined && MeansLiking(c->memory, r->elements[c->linkWord]);
}

// "o\xF9" asks where: an end only of an action whose end there is a place
// ("O\xF9 va Pierre ?"); of another it asks where the action happens ("O\xF9
// mange Pierre ?" asks no thing eaten).
bool AsksWhereOfAnotherEnd(const CANDIDATE* c, int32_t slot, const ELEMENT_INFO& element)
{
    if ((slot != 2 && slot != 3) || !(element.flags & ELEM_QUESTION_WORD) || element.firstMemberWord ||
        !c->linkRelation)
        return false;
    CONCEPT* place = c->memory->FindConceptByName("Place");
    CONCEPT* wanted = CONCEPT::Cast(c->linkRelation->data.End(slot));
    if (!place || !wanted || CONCEPT::IsA(wanted, place))
        return false;
    for (int32_t i = 0; i < element.meaningCount; ++i)
        if (element.meanings[i] && (element.meanings[i]->conceptFlags & kConceptWhWord) &&
            CONCEPT::IsA(element.meanings[i], place))
            return true;
    return false;
}

// A complement whose preposition means a position ("dans la cuisine", "\xE0
// l'h\xF4pital", "chez Marie") fills the target or the fourth end only of an
// action whose end there is a place ("va \xE0 l'\xE9cole"); of another action,
// or of a motion that is not one to somewhere, it says where it happens.
bool PlaceForAnotherEnd(const CANDIDATE* c, int32_t slot, const ELEMENT_INFO& element)
{
    // A known group ("dans la cuisine") is no nominal group: its first
    // word tells.
    if ((slot != 2 && slot != 3) || !element.firstMemberWord)
        return false;
    CONCEPT* position = c->memory->GetAccessConcept(AX_geoPosAction);
    // "entre", "devant" or "vers" says a position of another kind, where
    // the action happens as well.
    CONCEPT* otherPosition = c->memory->GetAccessConcept(AX_positionAction);
    CONCEPT* place = c->memory->FindConceptByName("Place");
    if (!position || !place)
        return false;
    CONCEPT* preposition = nullptr;
    RITER it(element.firstMemberWord, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (!preposition && NextMeaning(element.firstMemberWord, &pair, &it)->entry->relation) {
        CONCEPT* meaning = CONCEPT::Cast(pair.element);
        if (meaning && (CONCEPT::IsA(meaning, position) || (otherPosition && CONCEPT::IsA(meaning, otherPosition))))
            preposition = meaning;
    }
    if (!preposition)
        return false;
    // A known group of the lexicon that means something else than a place is
    // no complement of place, whatever its first word: "au revoir" means a
    // farewell. A group the sentence made ("sous la table") is one.
    CONCEPT* group = c->recognizer->words.words[c->wordCursor];
    CONCEPT* nominal = c->memory->GetAccessConcept(AX_nominalGR);
    if (group && nominal && !CONCEPT::IsA(group, nominal) && element.meaningCount > 0) {
        bool someMeaningIsAPlace = false;
        for (int32_t i = 0; i < element.meaningCount && !someMeaningIsAPlace; ++i)
            someMeaningIsAPlace = element.meanings[i] && (CONCEPT::IsA(element.meanings[i], place) ||
                                                          CONCEPT::IsA(element.meanings[i], position));
        if (!someMeaningIsAPlace)
            return false;
    }
    CONCEPT* wanted = c->linkRelation ? CONCEPT::Cast(c->linkRelation->data.End(slot)) : nullptr;
    if (!wanted || !CONCEPT::IsA(wanted, place))
        return true;
    // A motion of its own manner ("court", "marche") goes where "\xE0" or
    // "chez" says; a position of its own ("dans", "sur", "sous") says where
    // it happens. A motion to somewhere ("va", "entre") goes there too.
    CONCEPT* action = CONCEPT::Cast(c->pattern.relation.L);
    CONCEPT* motion = c->memory->FindConceptByName("moveAction");
    CONCEPT* motionTo = c->memory->FindConceptByName("moveToAction");
    // A position beside a place ("pr\xE8s de la gare", "entre les arbres")
    // is no place one is at: a motion to somewhere goes toward it ("va vers
    // la gare"), of any other action it says where that happens ("habite
    // pr\xE8s de la gare" is not where one lives).
    if (!CONCEPT::IsA(preposition, position))
        return !(action && motionTo && CONCEPT::IsA(action, motionTo));
    return preposition != position && action && motion && CONCEPT::IsA(action, motion) &&
           !(motionTo && CONCEPT::IsA(action, motionTo));
}

// A group opened by an indefinite article that is also a preposition
// ("des enfants"): a noun group, not a complement.
bool OpensWithIndefiniteArticle(MEMORY* memory, const ELEMENT_INFO& element, const ASSOCIATION* form)
{
    if (!form || !(element.flags & ELEM_HAS_NOUN) || !form->Type.Shares(bArticle) || !element.firstMemberWord)
        return false;
    CONCEPT* indefinite = memory ? memory->FindConceptByName("undefinedArticle") : nullptr;
    return indefinite && CONCEPT::IsA(element.firstMemberWord, indefinite);
}

// The number a word's mask says: 1 singular, 2 plural, 0 when its
// analyses say both. A noun or name says nothing of plural when singular.
int32_t NumberOf(const WORD_FLAGS_t& mask)
{
    if (!mask.Shares(bQtyMul))
        return 1;
    return mask.Shares(bQtyOne) ? 0 : 2;
}

// The number of the third person a conjugated verb's mask says, 0 when it
// says both or neither.
int32_t VerbNumberOf(const WORD_FLAGS_t& mask)
{
    const bool singular = mask.Shares(bPers3);
    const bool plural = mask.Shares(bPers3P);
    return singular == plural ? 0 : singular ? 1 : 2;
}

// One of the element's meanings is a kind of the class.
bool MeansAKindOf(const ELEMENT_INFO& element, CONCEPT* cls)
{
    for (int32_t i = 0; cls && i < element.meaningCount; ++i)
        if (element.meanings[i] && CONCEPT::IsA(element.meanings[i], cls))
            return true;
    return false;
}

// The class an end of the action's definition stands for (eatActor is a
// person, eatTarget a food); null without one.
CONCEPT* EndClass(const RELATION* definition, int32_t end)
{
    CONCEPT* role = definition ? CONCEPT::Cast(definition->data.End(end)) : nullptr;
    return role ? CONCEPT::GetMainParent(role).parent : nullptr;
}

// "Quelle pomme mange Pierre ?": after a group that asks which one, the noun
// group or name right after the verb (past the second word of a
// negation), with no subject pronoun before the verb nor after it, is the
// inverted subject when the verb agrees with it and not with the asked
// group ("Quel livre donnent les gar\xE7ons ?"), or when the asked group is
// of the kind of the action's target and not of its actor's while the
// other is of its actor's (a pomme eats nothing). "Quel gar\xE7on mange la
// pomme ?" keeps the asked group as its subject.
bool SubjectAfterVerbOfAskedGroup(const CANDIDATE* c, int32_t w)
{
    RECOGNIZER* r = c->recognizer;
    if (w >= c->linkWord)
        return false;
    // The second word of a negation stands between ("Quelle pomme ne mange
    // pas Pierre ?").
    int32_t after = c->linkWord + 1;
    while (after < r->WordCount() && IsNegationWord(c->memory, r->elements[after]))
        ++after;
    if (after >= r->WordCount() || (c->clauseLimit >= 0 && after >= c->clauseLimit))
        return false;
    const ELEMENT_INFO& asking = r->elements[w];
    if (!(asking.flags & ELEM_QUESTION_WORD) || !(asking.flags & ELEM_HAS_NOUN) || !asking.firstMemberWord)
        return false;
    for (int32_t between = w + 1; between < c->linkWord; ++between)
        if (IsSubjectPronoun(r->FormOf(between)))
            return false;
    const ELEMENT_INFO& named = r->elements[after];
    const ASSOCIATION* form = r->FormOf(after);
    // nous or vous after a verb of their person is its subject ("Quels
    // livres lisez-vous ?"): the asked group, a third person, cannot be.
    if (form && !named.firstMemberWord && form->Type.Shares(bPronoun) && IsPossibleSubjectPronoun(form) &&
        form->Type.Shares(bPers1P.Or(bPers2P)) &&
        r->words.masks[c->linkWord].Shares(form->Type.And(bPers1P.Or(bPers2P))))
        return true;
    const bool nounGroup = (named.flags & ELEM_HAS_NOUN) && !(named.flags & ELEM_HAS_PREPOSITION);
    const bool name = !named.firstMemberWord && form && form->Type.Shares(bPropername);
    if ((!nounGroup && !name) || (named.flags & ELEM_QUESTION_WORD))
        return false;
    const int32_t verb = VerbNumberOf(r->words.masks[c->linkWord]);
    const int32_t asked = NumberOf(r->words.masks[w]);
    if (verb != 0 && NumberOf(r->words.masks[after]) == verb && asked != 0 && asked != verb)
        return true;
    CONCEPT* actor = EndClass(c->linkRelation, 0);
    CONCEPT* target = EndClass(c->linkRelation, 2);
    return actor && target && MeansAKindOf(asking, target) && !MeansAKindOf(asking, actor) &&
           MeansAKindOf(named, actor);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Scores
//-------------------------------------------------------------------------

float ScoreMeaning(CONCEPT* meaning, CONCEPT* expected, CONCEPT* fallback)
{
    if (!meaning || !expected || !CONCEPT::IsA(meaning, expected))
        return 0.0f;
    if (!fallback)
        return 1.0f;
    // A meaning known not to be a kind of the default weighs as one not
    // known to be one: a negated statement makes its subject so ("Marie ne
    // dort jamais."), and a sentence that asks or says the contrary ("Marie
    // dort-elle ?") is about it all the same.
    return ((CONCEPT::IsA(meaning, fallback) ? 1.0f : 0.0f) + 2.0f) / 3.0f;
}

float ScoreWord(CANDIDATE* c, CONCEPT* expected, CONCEPT* fallback, CONCEPT** out, float best, bool strict,
                int32_t slot)
{
    const int32_t w = c->wordCursor;
    const ELEMENT_INFO& element = c->recognizer->elements[w];
    if (fallback && (element.flags & ELEM_ARTICLE)) {
        *out = fallback;
        c->currentWord = static_cast<int8_t>(w);
        return 0.5f;
    }
    float factor = 1.0f;
    if (c->linkWord >= 0) {
        int32_t d = std::abs(c->linkWord - w);
        // The pronouns that stand before the verb ("Pierre lui donne", "Paul
        // y va") are the verb's own: they set the subject no further off.
        for (int32_t between = w + 1; between < c->linkWord; ++between) {
            const ASSOCIATION* pronoun = c->recognizer->FormOf(between);
            if (pronoun && pronoun->Type.Shares(bPronoun) && pronoun->Type.Shares(bPrevVerb))
                --d;
        }
        factor = 1.0f / ((std::max(d, 1) - 1) * 0.25f + 1.0f);
    }
    const bool questionOnly = AtQuestionPosition(c, slot);
    for (int32_t i = 0; i < element.meaningCount; ++i) {
        CONCEPT* meaning = element.meanings[i];
        // A group whose number is asked means its things.
        if (questionOnly && !(meaning->conceptFlags & 1) && !c->recognizer->countAsked.Test(w))
            continue;
        const float s = ScoreMeaning(meaning, expected, fallback);
        const float e = s * factor;
        if (e > best && (s >= 0.99f || !strict)) {
            *out = meaning;
            c->currentWord = static_cast<int8_t>(w);
            best = e;
        }
    }
    return best;
}

//-------------------------------------------------------------------------
// [SECTION] Search
//-------------------------------------------------------------------------

bool CanFillSlot(const CANDIDATE* c, int32_t slot)
{
    const int32_t w = c->wordCursor;
    const RECOGNIZER* r = c->recognizer;
    const ELEMENT_INFO& element = r->elements[w];
    const ASSOCIATION* form = r->FormOf(w);
    const bool swapped = (c->flags & kCandidateSwapped) != 0;
    if (slot != -1 && form && form->Type.And(CATEGORY_MASK) == bConjunction && element.meaningCount > 0 &&
        (element.flags & ELEM_ALL_ACTIONS))
        return false;
    // Negation words belong to the negation test of the step: as ends they
    // would stand in for the verb's object ("ne ... pas").
    if (slot != -1 && IsNegationWord(c->memory, element))
        return false;
    if (!swapped && slot != 0 && slot != -1 && IsSubjectPronoun(form))
        return false;
    if (slot == 2 && StressedPronounToWhom(c, w))
        return false;
    // A day or a time fills no end of the relation: "Pierre vient demain",
    // "Lundi, Pierre ..." keep their subject and object. What a verb of
    // liking takes is a time as well ("Les enfants aiment les beaux jours").
    if (slot >= 0 && slot != 1 && IsTimeWord(c->memory, element) && !LikedKindAfterVerb(c, slot, w))
        return false;
    if (PlaceForAnotherEnd(c, slot, element) || AsksWhereOfAnotherEnd(c, slot, element))
        return false;
    // An adverb says how, how often or how much ("mal", "beaucoup",
    // "lentement"): it fills no end. A question adverb asks an end.
    if (slot >= 0 && slot != 1 && form && form->Type.And(CATEGORY_MASK) == bAdverb &&
        !(element.flags & ELEM_QUESTION_WORD))
        return false;
    // Nor does the article of "un peu": it opens the adverb, not a noun.
    if (slot >= 0 && slot != 1 && (element.flags & ELEM_ARTICLE) && w + 1 < r->WordCount()) {
        const ASSOCIATION* next = r->FormOf(w + 1);
        if (next && next->Type.And(CATEGORY_MASK) == bAdverb)
            return false;
    }
    // "pourquoi" and "comment" ask the goal of the relation and the way of
    // its action: they are none of its ends.
    if (slot >= 0 && slot != 1 && AsksGoalOrWay(c->memory, element))
        return false;
    if (AtQuestionPosition(c, slot) && !NextToLink(c, w))
        return false;
    // The subject was read after the verb: what stands before it is none.
    if (slot == 0 && r->subjectMovedAfterVerb && w < c->linkWord)
        return false;
    if (slot == 0 && SubjectAfterVerbOfAskedGroup(c, w))
        return false;
    if (slot == 0) {
        // A question adverb (o\xF9, quand, comment) asks about the clause and
        // is never its subject: "O\xF9 va Pierre ?" asks the place Pierre goes to.
        if (form && (element.flags & ELEM_QUESTION_WORD) && form->Type.Shares(bAdverb) &&
            !form->Type.Shares(bPronoun))
            return false;
        // A group's form is its first word's: in "le gar\xE7on" (or "le
        // gar\xE7on et la fille") the article that is also an object pronoun
        // opens a group of nouns, which can be a subject; le, la, les
        // standing alone before the verb stay pronouns.
        const bool nounGroup = (element.flags & ELEM_HAS_NOUN) ||
                               (element.firstMemberWord && element.meaningCount > 0 &&
                                !(element.flags & ELEM_ALL_ACTIONS));
        const bool pronoun = form && form->Type.Shares(bPronoun) && !nounGroup;
        if (!swapped && pronoun && !IsPossibleSubjectPronoun(form))
            return false;
        if (!swapped && pronoun && PreVerbPronounAfterSubject(c, w, form))
            return false;
        // nous and vous after the ne that opens the clause, before a verb of
        // another person, are its object: "Ne nous regarde pas !" is an
        // order, not what we do.
        if (pronoun && form->Type.Shares(bPrevVerb) && w < c->linkWord && w >= 1 && w - 1 <= c->clauseStart &&
            IsNegationWord(c->memory, r->elements[w - 1])) {
            const WORD_FLAGS_t verbPersons = r->words.masks[c->linkWord].And(PERSON_MASK);
            if (!verbPersons.IsEmpty() && !verbPersons.Shares(form->Type.And(PERSON_MASK)))
                return false;
        }
        if (const_cast<RECOGNIZER*>(r)->words.masks[w].Shares(bPrep) &&
            !OpensWithIndefiniteArticle(c->memory, element, form) && !r->countAsked.Test(w))
            return false;
    }
    if (slot == 1) {
        // A pronominal verb's group opens with its pronoun ("se arr\xEAter").
        const bool pronominal = form && form->Type.Shares(bPronomVerb) && element.firstMemberWord &&
                                (element.flags & ELEM_ALL_ACTIONS);
        const bool verb =
            pronominal || (form ? form->Type.Shares(bVerb) : const_cast<RECOGNIZER*>(r)->words.masks[w].Shares(bVerb));
        if (!verb)
            return false;
    }
    return true;
}

CONCEPT* FindSlotWord(CANDIDATE* c, CONCEPT* expected, int32_t slot, float* outScore, int32_t limit, int32_t start)
{
    RECOGNIZER* r = c->recognizer;
    CONCEPT* fallback = nullptr;
    if (c->linkRelation && slot >= 0 && slot < 4 && !(c->flags & kCandidateFollowTest))
        fallback = CONCEPT::Cast(c->linkRelation->data.GetEndIfA(expected, slot));
    if (limit < 0 || limit > r->WordCount())
        limit = r->WordCount();
    if (start == -1)
        start = c->clauseStart;
    const bool strict = expected && !(expected->conceptFlags & kConceptAction) && start == c->clauseLimit &&
                        r->phase == 0;
    const bool usableInStrict = strict && fallback && DefaultIsActionAncestor(c->memory, fallback);
    float best = 0.0f;
    CONCEPT* found = nullptr;
    for (int32_t w = start < 0 ? 0 : start; w < limit; ++w) {
        if (c->usedWords.Test(w))
            continue;
        c->wordCursor = static_cast<int8_t>(w);
        if (!CanFillSlot(c, slot))
            continue;
        if (!(strict && !usableInStrict))
            best = ScoreWord(c, expected, fallback, &found, best, strict, slot);
        if (strict)
            break;
    }
    if (outScore)
        *outScore = best;
    return best > 0.0f ? found : nullptr;
}

float MatchSlotAt(CANDIDATE* c, CONCEPT* expected, INTERFACEABLE** out, int32_t slot, int32_t start, int32_t limit)
{
    RECOGNIZER* r = c->recognizer;
    c->currentWord = static_cast<int8_t>(c->lastWord + 1);
    INTERFACEABLE* previousLink = r->previous.pattern.relation.L;
    if (slot == 0 && previousLink && expected && (expected->conceptFlags & kConceptAction)) {
        CONCEPT* link = CONCEPT::Cast(previousLink);
        RELATION* face = RELATION::GetInterface(previousLink);
        bool questionEnd = false;
        for (int32_t i = 0; face && i < 4; ++i)
            questionEnd = questionEnd || (ConceptFlagsOf(face->data.End(i)) & 1);
        if (link && IsAOrNegated(link, expected, 0) && !questionEnd) {
            *out = previousLink;
            c->currentWord = kOutside;
            return 1.0f;
        }
    }
    bool pronounStart = false;
    if (slot != 0 && slot != 1 && (c->slotWords[0] != -1 || NegatedOrderPronoun(c)) && c->linkWord >= 0 &&
        ObjectPronounBeforeLink(c)) {
        c->flags |= kCandidateObjectPronoun;
        start = c->linkWord - 1;
        pronounStart = true;
    }
    // en and y before the verb take up what the sentence before named: en
    // its thing ("Pierre ach\xE8te du pain. Marie en mange."), y its place
    // ("Paul va \xE0 la gare. Marie y va."). y standing for no end of this
    // action is left to say where it happens.
    if (pronounStart && (IsThingPronoun(r->FormOf(start)) || IsPlacePronoun(r->FormOf(start)))) {
        const ASSOCIATION* pronoun = r->FormOf(start);
        CONCEPT* fallback = nullptr;
        if (c->linkRelation && slot < 4 && !(c->flags & kCandidateFollowTest))
            fallback = CONCEPT::Cast(c->linkRelation->data.GetEndIfA(expected, slot));
        // y is an end only of an action whose end there is a place ("va");
        // of another it says where it happens.
        CONCEPT* wanted = c->linkRelation && slot < 4 ? CONCEPT::Cast(c->linkRelation->data.End(slot)) : nullptr;
        CONCEPT* place = c->memory->FindConceptByName("Place");
        const bool placeEnd = wanted && place && CONCEPT::IsA(wanted, place);
        CONCEPT* referent = !IsPlacePronoun(pronoun) ? PreviousReferent(c, pronoun, expected, fallback)
                            : placeEnd               ? PlaceTakenUp(c->memory, r->previous)
                                                     : nullptr;
        if (referent && ScoreMeaning(referent, expected, fallback) > 0.0f) {
            *out = referent;
            c->currentWord = static_cast<int8_t>(start);
            return 0.5f;
        }
        c->flags &= ~kCandidateObjectPronoun;
        start = c->linkWord;
        pronounStart = false;
    }
    float score = 0.0f;
    *out = FindSlotWord(c, expected, slot, &score, limit, start);
    // le, la, les before the verb mean nothing of their own: they stand for
    // what was said before, consumed as a lone article is for its default.
    if (pronounStart && !*out && IsArticlePronoun(r->FormOf(start))) {
        CONCEPT* fallback = nullptr;
        if (c->linkRelation && slot < 4 && !(c->flags & kCandidateFollowTest))
            fallback = CONCEPT::Cast(c->linkRelation->data.GetEndIfA(expected, slot));
        if (CONCEPT* referent = PreviousReferent(c, r->FormOf(start), expected, fallback)) {
            *out = referent;
            c->currentWord = static_cast<int8_t>(start);
            return 0.5f;
        }
    }
    // \xE7a and cela opening the clause stand for what the sentence does not
    // name ("\xC7a va", "Cela m'aide"): the subject keeps its slot's default,
    // the word consumed, so that the verb is not read as a command.
    if (slot == 0 && !*out && c->linkWord > 0 && c->linkWord < r->WordCount()) {
        const int32_t w = c->clauseStart > 0 ? c->clauseStart : 0;
        CONCEPT* demonstrative = c->memory->GetGrammarConcept(GX_demonstrativePronoun);
        CONCEPT* word = w < c->linkWord && !c->usedWords.Test(w) ? r->words.words[w] : nullptr;
        CONCEPT* fallback = c->linkRelation && !(c->flags & kCandidateFollowTest)
                                ? CONCEPT::Cast(c->linkRelation->data.GetEndIfA(expected, slot))
                                : nullptr;
        if (word && demonstrative && fallback && CONCEPT::IsA(word, demonstrative)) {
            *out = fallback;
            c->currentWord = static_cast<int8_t>(w);
            return 0.5f;
        }
    }
    if (pronounStart && c->currentWord != start)
        c->flags &= ~kCandidateObjectPronoun;
    return *out ? score : 0.0f;
}

//-------------------------------------------------------------------------
// [SECTION] Slots
//-------------------------------------------------------------------------

int32_t RecordSlot(CANDIDATE* c, int32_t slot, int32_t position, float score)
{
    INTERFACEABLE* end = c->pattern.Slot(slot);
    if (position >= 0) {
        const ELEMENT_INFO& element = c->recognizer->elements[position];
        for (int32_t i = 0; i < element.meaningCount; ++i)
            if (element.meanings[i] == end) {
                c->ownMeanings |= 1u << slot;
                break;
            }
        c->usedWords.Set(position);
    }
    c->score += score;
    if (slot >= 0 && slot < 4)
        c->slotWords[slot] = static_cast<int8_t>(position);
    if (c->firstWord == -1 || position < c->firstWord) {
        c->firstWord = static_cast<int8_t>(position);
        c->firstConcept = end;
    }
    if (position > c->lastWord)
        c->lastWord = static_cast<int8_t>(position);
    c->pattern.order.order.Push(position);
    return c->currentWord + 1;
}

bool MatchSlot(CANDIDATE* c, CONCEPT* expected, int32_t slot, int32_t* position)
{
    RECOGNIZER* r = c->recognizer;
    if (slot == 1) {
        *position = c->linkWord + 1;
        c->currentWord = c->linkWord;
        RecordSlot(c, 1, c->linkWord, 1.0f);
        return c->pattern.relation.L != nullptr;
    }
    int32_t limit = *position <= c->linkWord ? c->linkWord : r->WordCount();
    // A main clause ends where its relative clauses were moved to.
    if (r->clauseBreak > c->linkWord && limit > r->clauseBreak)
        limit = r->clauseBreak;
    // Nor past the clause joined after it ("Paul parle \xE0 Pierre, puis il
    // part"): its words are ends of its own verb.
    if (c->joinedClause > c->linkWord && limit > c->joinedClause)
        limit = c->joinedClause;
    INTERFACEABLE* found = nullptr;
    const float score = MatchSlotAt(c, expected, &found, slot, *position, limit);
    if (score != 0.0f && found) {
        c->pattern.SetSlot(slot, found);
        *position = RecordSlot(c, slot, c->currentWord, score);
        return true;
    }
    if (slot == 0) {
        INTERFACEABLE* previousSubject = r->previous.pattern.relation.S;
        const bool sameUtterance = r->group && r->group == r->previous.group;
        const bool actionOk = !(expected && (expected->conceptFlags & kConceptAction)) ||
                              (IsAction(previousSubject) && IsA(previousSubject, expected));
        if (previousSubject && sameUtterance && c->linkWord >= *position && c->model && !c->model->HasLocutionary() &&
            actionOk) {
            CONCEPT* fallback = nullptr;
            if (c->linkRelation && IsA(c->linkRelation->data.S, expected))
                fallback = CONCEPT::Cast(c->linkRelation->data.S);
            const float s = ScoreMeaning(CONCEPT::Cast(previousSubject), expected, fallback);
            // A subject of another kind is no subject: it would read a wrong relation.
            if (s > 0.0f) {
                c->pattern.SetSlot(0, previousSubject);
                c->currentWord = kOutside;
                RecordSlot(c, 0, kOutside, s);
                return true;
            }
        }
    }
    return c->pattern.Slot(slot) != nullptr;
}

// The candidate reads an order: the structure whose subject is the one
// spoken to, unsaid.
bool ReadsAnOrder(const CANDIDATE* c)
{
    const auto* structure = c->model && !c->model->HasLocutionary() ? static_cast<const MODEL::STRUCTURE*>(c->source)
                                                                     : nullptr;
    return structure && structure->implicitSlot == 0;
}

// The action goes to someone (a kind of toSomeoneAction: donner, montrer):
// its fourth end is the one it goes to.
bool GoesToSomeone(const CANDIDATE* c)
{
    CONCEPT* action = CONCEPT::Cast(c->pattern.relation.L);
    CONCEPT* toSomeone = c->memory ? c->memory->FindConceptByName("toSomeoneAction") : nullptr;
    return action && toSomeone && CONCEPT::IsA(action, toSomeone);
}

// A personal pronoun stands for the one the action goes to when something
// else is given, the same before the verb and joined after the verb of an
// order: "Pierre me donne un livre", "Ne nous donne pas de pain !",
// "Donne-moi le livre !", "Apportez-nous du pain !", "Donne-le-moi !". With
// nothing else it is the target ("Pierre nous regarde", "\xC9" "coute-moi !"),
// unless the action goes to someone: me, te, nous and vous are then the
// ones it goes to ("Pierre me donne.", "Donne-moi !"), never the thing.
// nous or vous after a verb of their own person is its subject asked
// ("Mangez-vous une pomme ?"); y and en, of no person, stand for a place or
// a thing.
bool StressedPronounToWhom(const CANDIDATE* c, int32_t w)
{
    const RECOGNIZER* r = c->recognizer;
    const ASSOCIATION* form = r->FormOf(w);
    if (!form || !form->Type.Shares(bPronoun) || form->Type.Shares(bArticle) || c->linkWord < 0 ||
        (r->elements[w].flags & ELEM_QUESTION_WORD))
        return false;
    const WORD_FLAGS_t person = form->Type.And(PERSON_MASK);
    if (person.IsEmpty())
        return false;
    const int32_t limit = c->clauseLimit >= 0 ? c->clauseLimit : r->WordCount();
    const bool speakerOrListener = person.Shares(bPers1.Or(bPers2).Or(bPers1P).Or(bPers2P));
    if (w + 1 == c->linkWord) {
        if (!form->Type.Shares(bPrevVerb) || c->slotWords[0] == w || w < c->clauseStart)
            return false;
        if (speakerOrListener && GoesToSomeone(c))
            return true;
        // What is given: a noun group or a name right after the verb (and
        // its negation), which is no time.
        int32_t given = c->linkWord + 1;
        while (given < limit && IsNegationWord(c->memory, r->elements[given]))
            ++given;
        if (given >= limit || IsTimeWord(c->memory, r->elements[given]))
            return false;
        const ELEMENT_INFO& element = r->elements[given];
        const ASSOCIATION* first = r->FormOf(given);
        // du and de open some of a thing given ("du pain", "pas de pain"),
        // not whom it goes to.
        const bool partitive = first && (std::strcmp(first->szKey, "du") == 0 || std::strcmp(first->szKey, "de") == 0 ||
                                         std::strcmp(first->szKey, "d") == 0 || std::strcmp(first->szKey, "des") == 0);
        const bool noun = (element.flags & ELEM_HAS_NOUN) && (!(element.flags & ELEM_HAS_PREPOSITION) || partitive);
        const bool name = !element.firstMemberWord && first && first->Type.Shares(bPropername);
        return element.meaningCount > 0 && (noun || name) && !(element.flags & ELEM_QUESTION_WORD);
    }
    if (w <= c->linkWord ||
        (IsPossibleSubjectPronoun(form) &&
         (!form->Type.Shares(bPrevVerb) || r->words.masks[c->linkWord].Shares(person))))
        return false;
    const int32_t opening = c->clauseStart > 0 ? c->clauseStart : 0;
    if (c->linkWord != opening || !ReadsAnOrder(c))
        return false;
    for (int32_t between = c->linkWord + 1; between < w; ++between)
        if (!IsArticlePronoun(r->FormOf(between)))
            return false;
    return w > c->linkWord + 1 || w + 1 < limit || (speakerOrListener && GoesToSomeone(c));
}

} // namespace TAL
