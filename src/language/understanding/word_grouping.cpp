// Word grouping: the passes over a word sequence (known groups, noun
// chains, places, coordinations), the replacement of a run by its group,
// and the coordination concepts "X/Y".
//
// Index of this file:
// [SECTION] Concepts made by the current grouping
// [SECTION] Replacing runs
// [SECTION] Known groups and noun chains
// [SECTION] Places
// [SECTION] Coordinations
// [SECTION] The passes
#include "language/understanding/word_grouping.h"

#include "core/frame_allocator.h"
#include "core/key_text.h"
#include "language/understanding/element_analysis.h"
#include "language/understanding/genitive_complements.h"
#include "language/understanding/number_word_values.h"
#include "language/understanding/relative_clauses.h"
#include "language/understanding/verbal_groups.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/concept_walk.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Concepts made by the current grouping
//-------------------------------------------------------------------------

namespace {

// The coordination concepts the running grouping made on this thread: a
// phrase that turns out to be a known group with another meaning gives
// back only what was made for it, never a concept that existed before.
thread_local std::vector<CONCEPT*> t_madeMeanings;

void NoteMadeMeaning(CONCEPT* node)
{
    if (node)
        t_madeMeanings.push_back(node);
}

bool MadeByThisGrouping(CONCEPT* node)
{
    for (CONCEPT* made : t_madeMeanings) {
        if (made == node)
            return true;
    }
    return false;
}

void ForgetMadeMeaning(CONCEPT* node)
{
    for (size_t i = 0; i < t_madeMeanings.size(); ++i) {
        if (t_madeMeanings[i] == node) {
            t_madeMeanings.erase(t_madeMeanings.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The word form's text of the element; "" without form.
const char* ElementFormText(CONCEPT* element)
{
    ASSOCIATION* form = element ? ASSOCIATION::GetInterface(element) : nullptr;
    return form ? form->szText : "";
}

// The element's word form holds one of the bits.
bool FormHas(CONCEPT* element, const WORD_FLAGS_t& bits)
{
    ASSOCIATION* form = element ? GetWordAssociation(element) : nullptr;
    return form && form->Type.Shares(bits);
}

// A verb: a word whose form is one, or a verbal group made of words.
bool IsVerbOrVerbalGroup(CONCEPT* word)
{
    CONCEPT* verbalGroupGR = Handle(word, AX_verbalGroupGR);
    return FormHas(word, bVerb) || (verbalGroupGR && CONCEPT::IsA(word, verbalGroupGR));
}

// The et at position j joins a ten to its unit inside one number ("vingt
// et un livres").
bool EtInsideNumber(TAL::WORD_SEQUENCE* sequence, int32_t j)
{
    if (j < 1 || j + 1 >= sequence->Count())
        return false;
    auto form = [&](int32_t k) { return sequence->words[k] ? GetWordAssociation(sequence->words[k]) : nullptr; };
    return TAL::UnitJoinedByEt(form(j - 1), form(j), form(j + 1)) >= 0.0;
}

// A word group (no word form of its own) whose first word is an article or
// a preposition.
bool OpensWithArticleOrPreposition(CONCEPT* element, const WORD_FLAGS_t& mask)
{
    if (!element || GetWordAssociation(element))
        return false;
    TAL::ELEMENT_INFO info;
    TAL::AnalyseElement(&info, element, mask);
    ASSOCIATION* first = info.firstMemberWord ? GetWordAssociation(info.firstMemberWord) : nullptr;
    return first && first->Type.Shares(bArticle.Or(bPrep));
}

} // namespace

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Replacing runs
//-------------------------------------------------------------------------

CONCEPT* ReplaceRunByGroup(WORD_SEQUENCE* sequence, WORD_RUN* run, CONCEPT* kindOrKnown, int32_t first, CONCEPT* meaning)
{
    if (!sequence || !run || first < 0 || run->runLength < 1 || first + run->runLength > sequence->Count())
        return nullptr;
    CONCEPT* group = MakeWordGroupConcept(kindOrKnown, run, meaning);
    if (!group)
        return nullptr;
    WORD_FLAGS_t mask = {};
    for (int32_t k = 0; k < run->runLength; ++k)
        mask = mask.Or(sequence->masks[first + k]);
    sequence->words[first] = group;
    sequence->masks[first] = mask;
    sequence->Remove(first + 1, run->runLength - 1);
    return group;
}

CONCEPT* ReplaceRunByKnownGroup(WORD_SEQUENCE* sequence, int32_t first, int32_t wordCount, int32_t makeNew,
                                CONCEPT* known)
{
    if (!sequence || first < 0 || first >= sequence->Count())
        return nullptr;
    WORD_RUN run;
    run.wordCount = wordCount;
    run.runLength = wordCount;
    run.words = &sequence->words[first];
    run.makeNewConcept = makeNew;
    return ReplaceRunByGroup(sequence, &run, known, first, nullptr);
}

CONCEPT* FindKnownGroupForRun(WORD_RUN* run)
{
    if (!run || !run->words || run->runLength < 2)
        return nullptr;
    CONCEPT* group = MatchWordGroups(run->words[0], run, 1);
    // Only a group that covers the whole run counts.
    if (!group || run->makeNewConcept || run->wordCount != run->runLength) {
        run->makeNewConcept = 1;
        return nullptr;
    }
    return group;
}

CONCEPT* MakeGroupForRun(WORD_SEQUENCE* sequence, int32_t end, int32_t first, CONCEPT* kind, CONCEPT* meaning,
                         int tryKnown)
{
    if (!sequence || first < 0 || end > sequence->Count() || end - first < 1)
        return nullptr;
    WORD_RUN run;
    run.wordCount = end - first;
    run.runLength = end - first;
    run.words = &sequence->words[first];
    run.makeNewConcept = 1;
    CONCEPT* known = tryKnown ? FindKnownGroupForRun(&run) : nullptr;
    CONCEPT* group = ReplaceRunByGroup(sequence, &run, known ? known : kind, first, meaning);
    if (group && known && group == known && meaning && !CONCEPT::IsMeaningLinked(group, meaning, 0) &&
        MadeByThisGrouping(meaning)) {
        ForgetMadeMeaning(meaning);
        INTERFACEABLE::Destroy(meaning);
    }
    return group;
}

//-------------------------------------------------------------------------
// [SECTION] Known groups and noun chains
//-------------------------------------------------------------------------

namespace {

CONCEPT* ListMemberAt(WORD_SEQUENCE* sequence, int32_t j);

// A conjunction stands among the count elements from first on.
bool RunJoins(WORD_SEQUENCE* sequence, int32_t first, int32_t count)
{
    for (int32_t k = first; k < first + count && k < sequence->Count(); ++k)
        if (FormHas(sequence->words[k], bConjunction))
            return true;
    return false;
}

} // namespace

void GroupKnownWordGroups(WORD_SEQUENCE* sequence, int meaningRequired, uint32_t flags)
{
    if (!sequence)
        return;
    struct PENDING {
        CONCEPT* group = nullptr;
        int32_t position = 0;
        int32_t wordCount = 0;
        int32_t makeNew = 0;
    } pending;
    const bool atStartOnly = (flags & WORDF_GROUPS_AT_START) != 0;
    for (int32_t i = 0; i <= sequence->Count() - 2; ++i) {
        if (atStartOnly && i > 0)
            break;
        WORD_RUN run;
        run.wordCount = sequence->Count() - i;
        run.runLength = sequence->Count() - i;
        run.words = &sequence->words[i];
        run.makeNewConcept = 1;
        CONCEPT* group = MatchWordGroups(sequence->words[i], &run, meaningRequired);
        // A group known from an earlier sentence ("deux pommes") is none
        // inside a number of several words ("vingt-deux pommes").
        if (group && i > 0 && NumberWordValue(GetWordAssociation(sequence->words[i - 1])) >= 0.0 &&
            NumberWordValue(GetWordAssociation(sequence->words[i])) >= 0.0)
            group = nullptr;
        // Nor one that starts on the unit of "vingt et un livres".
        if (group && EtInsideNumber(sequence, i - 1))
            group = nullptr;
        // Nor the last two of a list ("Pierre, Marie et Paul" after "Marie
        // et Paul"): the list is joined whole.
        if (group && ListMemberAt(sequence, i - 1) && RunJoins(sequence, i, run.wordCount))
            group = nullptr;
        if (group) {
            if (FormHas(sequence->words[i], bArticle) && !pending.group) {
                pending = {group, i, run.wordCount, run.makeNewConcept};
            } else {
                ReplaceRunByKnownGroup(sequence, i, run.wordCount, run.makeNewConcept, group);
                pending.group = nullptr;
            }
        } else if (pending.group) {
            // The pending group covers this position: the element after it,
            // now at this position, is tried next.
            ReplaceRunByKnownGroup(sequence, pending.position, pending.wordCount, pending.makeNew, pending.group);
            pending.group = nullptr;
            --i;
        }
    }
    // A pending group is replaced where it was found.
    if (pending.group)
        ReplaceRunByKnownGroup(sequence, pending.position, pending.wordCount, pending.makeNew, pending.group);
}

void GroupNounChains(WORD_SEQUENCE* sequence)
{
    if (!sequence || sequence->Count() < 2)
        return;
    CONCEPT* nominalGR = Handle(sequence->words[0], AX_nominalGR);
    if (!nominalGR)
        return;
    const WORD_FLAGS_t nominal = bArticle.Or(bNoun).Or(bAdjective).Or(bPropername);
    const WORD_FLAGS_t prepArticle = bPrep.Or(bArticle);
    for (int32_t i = 0; i < sequence->Count(); ++i) {
        WORD_FLAGS_t prev = {};
        int32_t j = i;
        for (; j < sequence->Count(); ++j) {
            // "vingt et un": the et and the unit after it are the number's,
            // though et is a conjunction and un an article.
            if (j > i && EtInsideNumber(sequence, j)) {
                GetWordTypeMask(sequence->words[++j], &prev);
                continue;
            }
            WORD_FLAGS_t cur = {};
            GetWordTypeMask(sequence->words[j], &cur);
            // A spelling the neighbours read as a verb only is no adjective
            // here ("Pierre continue": continue, feminine of continu).
            if (!sequence->masks[j].IsEmpty() && !sequence->masks[j].Shares(bAdjective))
                cur = cur.Without(bAdjective);
            const WORD_FLAGS_t change = {prev.low ^ cur.low, prev.high ^ cur.high};
            if (!prev.IsEmpty() && cur.Shares(bArticle) && !prev.HasAll(prepArticle))
                break; // a new article starts a new phrase
            // A group known from an earlier sentence reads as a noun, but it
            // opens as its first word does: "à Pierre" grouped once is still
            // a complement of its own in "du caf\xE9 \xE0 Pierre", as its two
            // words are when no sentence grouped them before.
            if (j > i && OpensWithArticleOrPreposition(sequence->words[j], sequence->masks[j]) &&
                !prev.HasAll(prepArticle))
                break;
            if (!cur.Shares(nominal))
                break;
            // Two words that may each be an adjective, one of them also a
            // noun, are a noun and its adjective in either order ("un grand
            // chien noir", "un caf\xE9 chaud"), never one word twice; two
            // adjectives alone, or two nouns, are not one phrase.
            const bool adjectives = prev.Shares(bAdjective) && cur.Shares(bAdjective);
            const bool nounAndAdjective = adjectives && (prev.Shares(bNoun) || cur.Shares(bNoun)) &&
                                          sequence->words[j] != sequence->words[j - 1];
            // The words of one number stay one phrase ("vingt-deux pommes",
            // typed as "vingt deux", "deux cents billets").
            const bool numberWords = j > i && NumberWordValue(GetWordAssociation(sequence->words[j - 1])) >= 0.0 &&
                                     NumberWordValue(GetWordAssociation(sequence->words[j])) >= 0.0;
            if (!change.Shares(nominal) && !prev.Shares(bPrep) && !nounAndAdjective && !numberWords)
                break; // no new nominal category
            if (adjectives && !nounAndAdjective && !numberWords)
                break;
            // A name after a noun starts a phrase of its own ("Lundi,
            // Pierre ..."): French joins a noun to a name with a preposition.
            if (cur.Shares(bPropername) && prev.Shares(bNoun) && !prev.Shares(bPropername))
                break;
            prev = cur;
        }
        if (j - i >= 2)
            MakeGroupForRun(sequence, j, i, nominalGR, nullptr, 0);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Places
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kPlaceNotesMax = 16;

struct PLACE_NOTES {
    CONCEPT* places[kPlaceNotesMax] = {};
    int32_t placeCount = 0;
    CONCEPT* extras[kPlaceNotesMax] = {};
    int32_t extraCount = 0;

    static void Note(CONCEPT** list, int32_t* count, CONCEPT* node)
    {
        for (int32_t k = 0; k < *count; ++k) {
            if (list[k] == node)
                return;
        }
        if (node && *count < kPlaceNotesMax)
            list[(*count)++] = node;
    }
};

// The preposition's first meaning that is positionAction or a kind of it.
CONCEPT* PositionMeaning(CONCEPT* preposition, CONCEPT* positionAction)
{
    RITER it(preposition, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(preposition, &pair, &it)->entry->relation) {
        CONCEPT* m = CONCEPT::Cast(pair.element);
        if (m && CONCEPT::IsA(m, positionAction))
            return m;
    }
    return nullptr;
}

bool MeansExactly(CONCEPT* word, CONCEPT* meaning)
{
    MEANING_PAIR pair;
    return meaning && FindMeaning(&pair, word, meaning)->entry->relation;
}

// The place of the meaning M (found, or made for a person or a thing),
// noted as the Part of a place complement asks.
void NotePlacesOf(CONCEPT* m, CONCEPT* preposition, MEMORY* memory, PLACE_NOTES* notes)
{
    CONCEPT* positionAction = memory->GetAccessConcept(AX_positionAction);
    CONCEPT* geoPosAction = memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* placeKind = positionAction ? CONCEPT::GetSubElement(positionAction, 2, 0) : nullptr;
    if (placeKind && CONCEPT::IsA(m, placeKind)) {
        if (CONCEPT* t = PositionMeaning(preposition, positionAction)) {
            CONCEPT* g = CONCEPT::GetSubElement(t, 2, 0);
            if (g && CONCEPT::IsA(g, m))
                PLACE_NOTES::Note(notes->extras, &notes->extraCount, g);
            else if (g && !CONCEPT::IsA(m, g))
                CONCEPT::AddParent(m, g, 1.0f);
        }
        PLACE_NOTES::Note(notes->places, &notes->placeCount, m);
        return;
    }
    if (!geoPosAction || !MeansExactly(preposition, geoPosAction))
        return;
    CONCEPT* geoTarget = CONCEPT::GetSubElement(geoPosAction, 2, 0);
    CONCEPT::SEARCH_RESULT found = {SharedEndEntry(), nullptr};
    CONCEPT::GetGeoPos(m, &found, nullptr, geoPosAction);
    // The generic target is what every entity inherits from the link's
    // definition: it is no place of M's own, so M still gets one.
    if (found.entry && found.entry->relation && found.element && found.element != geoTarget) {
        PLACE_NOTES::Note(notes->places, &notes->placeCount, found.element);
        return;
    }
    CONCEPT* person = memory->GetAccessConcept(AX_person);
    const bool isPerson = person && CONCEPT::IsA(m, person);
    CONCEPT* parent = isPerson ? memory->GetAccessConcept(AX_home) : geoTarget;
    CONCEPT* place = parent ? memory->CreateConcept(parent, nullptr, 0x200, 1.0f) : nullptr;
    if (!place)
        return;
    const char* name = INTERFACEABLE::GetName(m);
    place->SetName(isPerson ? "%s'sPlace" : "%s'sGeoPosition", name ? name : "");
    CONCEPT::AddGeoPos(m, place, 1.0f);
    PLACE_NOTES::Note(notes->places, &notes->placeCount, place);
}

// The verb nearest before position i is a passive: a past participle after
// the auxiliary "\xEAtre" (as words, or as their verbal group), whose action
// does not aim at a place ("il est venu par la route" tells a move).
bool FollowsPassive(WORD_SEQUENCE* sequence, int32_t i, MEMORY* memory)
{
    CONCEPT* auxilaryB = memory->GetAccessConcept(AX_auxilaryB);
    int32_t verb = i - 1;
    while (verb >= 0 && !IsVerbOrVerbalGroup(sequence->words[verb]))
        --verb;
    if (verb < 0 || !auxilaryB)
        return false;
    TAL::ELEMENT_INFO info;
    TAL::AnalyseElement(&info, sequence->words[verb], sequence->masks[verb]);
    if (TAL::AimsAtPlace(info, memory))
        return false;
    if (info.flags & TAL::ELEM_AUXILIARY_B)
        return true;
    if (!sequence->masks[verb].Shares(bPastPart))
        return false;
    int32_t auxiliary = verb - 1; // "n'est pas mang\xE9e": the negation stands between
    while (auxiliary >= 0 && !FormHas(sequence->words[auxiliary], bVerb))
        --auxiliary;
    return auxiliary >= 0 && CONCEPT::IsA(sequence->words[auxiliary], auxilaryB);
}

} // namespace

void GroupPlaces(WORD_SEQUENCE* sequence)
{
    if (!sequence || sequence->Count() < 2)
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(sequence->words[0]);
    CONCEPT* nominalGR = memory ? memory->GetAccessConcept(AX_nominalGR) : nullptr;
    if (!nominalGR)
        return;
    // A sentence needs a verb: a preposition that is also a verb's form (a,
    // the preposition and avoir's form, keyed alike) is the verb when no
    // other word of the sentence is one ("Pierre a une voiture").
    int32_t verbs = 0;
    for (int32_t i = 0; i < sequence->Count(); ++i)
        verbs += IsVerbOrVerbalGroup(sequence->words[i]) ? 1 : 0;
    for (int32_t i = 0; i + 1 < sequence->Count(); ++i) {
        CONCEPT* preposition = sequence->words[i];
        ASSOCIATION* form = GetWordAssociation(preposition);
        if (!form || !form->Type.Shares(bPrep))
            continue;
        if (form->Type.Shares(bVerb) && verbs == 1)
            continue;
        CONCEPT* next = sequence->words[i + 1];
        WORD_FLAGS_t nextMask = {};
        GetWordTypeMask(next, &nextMask);
        bool grouped = false;
        // "par" after a passive brings the agent, the subject of the action:
        // no place, whatever the position's target lets through.
        const bool agent = std::strcmp(form->szText, "par") == 0 && FollowsPassive(sequence, i, memory);
        if (!agent &&
            (nextMask.Shares(bPronoun) || IsSimpleWordType(nextMask) || CONCEPT::IsA(next, nominalGR))) {
            // The meanings are read before the taxonomy changes under them.
            constexpr int32_t kMeaningsMax = 32;
            CONCEPT* meanings[kMeaningsMax];
            int32_t meaningCount = 0;
            RITER it(next, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            MEANING_PAIR pair;
            while (meaningCount < kMeaningsMax && NextMeaning(next, &pair, &it)->entry->relation) {
                if (CONCEPT* m = CONCEPT::Cast(pair.element))
                    meanings[meaningCount++] = m;
            }
            PLACE_NOTES notes;
            for (int32_t k = 0; k < meaningCount; ++k)
                NotePlacesOf(meanings[k], preposition, memory, &notes);
            for (int32_t k = 0; k < notes.extraCount; ++k)
                AddMeaning(next, notes.extras[k], 0);
            if (notes.placeCount > 0) {
                WORD_RUN run;
                run.wordCount = 2;
                run.runLength = 2;
                run.words = &sequence->words[i];
                run.makeNewConcept = 1;
                CONCEPT* group = ReplaceRunByGroup(sequence, &run, nominalGR, i, notes.places[0]);
                for (int32_t k = 1; group && k < notes.placeCount; ++k)
                    AddMeaning(group, notes.places[k], 0);
                grouped = group != nullptr;
            }
        }
        if (!grouped && std::strcmp(form->szText, "par") == 0)
            sequence->Remove(i, 1); // the element after "par" is not a preposition of its own
    }
}

//-------------------------------------------------------------------------
// [SECTION] Coordinations
//-------------------------------------------------------------------------

namespace {

// The words a comma follows, as the tokeniser writes them (WORDS_BEFORE_COMMAS).
thread_local std::vector<std::string> t_wordsBeforeCommas;

} // namespace

WORDS_BEFORE_COMMAS::WORDS_BEFORE_COMMAS(std::vector<std::string> words)
{
    t_wordsBeforeCommas = std::move(words);
}

WORDS_BEFORE_COMMAS::~WORDS_BEFORE_COMMAS()
{
    t_wordsBeforeCommas.clear();
}

bool IsSubjectPronoun(CONCEPT* word)
{
    static const char* const kSubjects[] = {"je", "j", "tu", "il", "on", "ils"};
    const char* text = ElementFormText(word);
    for (const char* subject : kSubjects) {
        if (std::strcmp(text, subject) == 0)
            return true;
    }
    return false;
}

namespace {

CONCEPT* FirstAction(const ELEMENT_INFO& info)
{
    for (int32_t k = 0; k < info.meaningCount; ++k) {
        if (info.meanings[k]->conceptFlags & kConceptAction)
            return info.meanings[k];
    }
    return nullptr;
}

// The first action the word means; null when none.
CONCEPT* FirstActionMeaning(CONCEPT* word)
{
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation) {
        CONCEPT* m = CONCEPT::Cast(pair.element);
        if (m && (m->conceptFlags & kConceptAction))
            return m;
    }
    return nullptr;
}

// The weight of the path from the concept to its ancestor, over the ancestor's weight.
float PathWeight(CONCEPT* node, CONCEPT* ancestor)
{
    CONCEPT::IS_A_STRENGTH path{};
    CONCEPT::IsAWithStrength(node, &path, ancestor);
    const float weight = INTERFACEABLE::GetWeight(ancestor);
    return path.found && weight > 0.0f ? path.strength / weight : 1.0f;
}

// The weights of the two sides from the relations the conjunction's action links.
void CoordinationWeights(CONCEPT* action, float* wX, float* wY)
{
    for (COMPLETE_RELATION* entry : action->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (!r || r->data.L != action)
            continue;
        CONCEPT* s = CONCEPT::Cast(r->data.S);
        CONCEPT* t = CONCEPT::Cast(r->data.T);
        if (!s || !t)
            continue;
        uint32_t distance = 0;
        CONCEPT* k = CONCEPT::FindNearestCommonAncestor(s, t, &distance, 0, nullptr);
        if (!k)
            continue;
        CONCEPT::SEARCH_RESULT result = {SharedEndEntry(), nullptr};
        if (CONCEPT::FindResult(k, &result, action)->element != action)
            continue;
        *wX = PathWeight(s, k);
        *wY = PathWeight(t, k);
    }
}

// A clause starts at position j: its verb, conjugated (not an infinitive,
// a participle or an imperative), after the negation and the pronouns
// that stand before a verb.
bool OpensClause(WORD_SEQUENCE* sequence, int32_t j)
{
    constexpr WORD_FLAGS_t kFinite =
        bFutureInd.Or(bPresentInd).Or(bPastContInd).Or(bPastInd).Or(bPresentCond).Or(bPresentSub);
    while (j < sequence->Count() && !FormHas(sequence->words[j], bVerb) &&
           FormHas(sequence->words[j], bAdverb.Or(bPrevVerb)))
        ++j;
    if (j >= sequence->Count())
        return false;
    return IsVerbOrVerbalGroup(sequence->words[j]) && sequence->masks[j].Shares(kFinite);
}

// A verb stands before position i: the words before a conjunction there
// make a clause of their own.
bool VerbBefore(WORD_SEQUENCE* sequence, int32_t i)
{
    for (int32_t j = 0; j < i; ++j)
        if (IsVerbOrVerbalGroup(sequence->words[j]))
            return true;
    return false;
}

} // namespace

ASSOCIATION* LastWordForm(CONCEPT* element)
{
    if (!element)
        return nullptr;
    if (ASSOCIATION* form = ASSOCIATION::GetInterface(element))
        return form;
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(element, nullptr, &members, &visits);
    for (int32_t m = members.count - 1; m >= 0; --m)
        if (ASSOCIATION* form = members[m] ? ASSOCIATION::GetInterface(members[m]) : nullptr)
            return form;
    return nullptr;
}

bool WrittenBeforeComma(const char* text)
{
    if (t_wordsBeforeCommas.empty() || !text || !*text)
        return false;
    // The text as the tokeniser writes a typed word: lowered.
    std::string copy(text);
    std::string normal(NormaliseTypedText(copy.data(), copy.data()));
    while (!normal.empty() && normal.back() == ' ')
        normal.pop_back();
    for (const std::string& word : t_wordsBeforeCommas)
        if (word == normal)
            return true;
    return false;
}

bool CommaFollows(CONCEPT* element)
{
    const ASSOCIATION* last = t_wordsBeforeCommas.empty() ? nullptr : LastWordForm(element);
    return last && WrittenBeforeComma(last->szText);
}

namespace {

// The meaning of the element at j when it is one more member of the list
// whose "et" comes after it: a noun group or a name followed by a comma,
// meaning a thing, not an action nor a time ("Lundi, Pierre et Marie
// mangent": the day is when, not who). Null otherwise.
CONCEPT* ListMemberAt(WORD_SEQUENCE* sequence, int32_t j)
{
    if (j < 0 || !CommaFollows(sequence->words[j]) || IsSubjectPronoun(sequence->words[j]) ||
        !sequence->masks[j].Shares(bNoun.Or(bPropername)) || sequence->masks[j].Shares(bVerb))
        return nullptr;
    ELEMENT_INFO info;
    AnalyseElement(&info, sequence->words[j], sequence->masks[j]);
    if (info.meaningCount == 0 || FirstAction(info))
        return nullptr;
    CONCEPT* day = Handle(info.meanings[0], AX_day);
    CONCEPT* time = Handle(info.meanings[0], AX_time);
    for (int32_t k = 0; k < info.meaningCount; ++k)
        if ((day && CONCEPT::IsA(info.meanings[k], day)) || (time && CONCEPT::IsA(info.meanings[k], time)))
            return nullptr;
    return info.meanings[0];
}

// The members of a list stop at this many: a longer one is cut at its first.
constexpr int32_t kListMembersMax = 16;

// The list members set apart by commas before position end, put before
// the members (to kListMembersMax); the position of the first.
int32_t TakeListMembersBefore(WORD_SEQUENCE* sequence, int32_t end, std::vector<CONCEPT*>* members)
{
    int32_t first = end;
    while (static_cast<int32_t>(members->size()) < kListMembersMax)
        if (CONCEPT* member = ListMemberAt(sequence, first - 1)) {
            members->insert(members->begin(), member);
            --first;
        } else {
            break;
        }
    return first;
}

} // namespace

void GroupCoordinations(WORD_SEQUENCE* sequence)
{
    if (!sequence)
        return;
    for (int32_t i = 1; i + 1 < sequence->Count(); ++i) {
        CONCEPT* conjunction = sequence->words[i];
        if (!FormHas(conjunction, bConjunction) || IsSubjectPronoun(sequence->words[i - 1]) ||
            IsSubjectPronoun(sequence->words[i + 1]))
            continue;
        ELEMENT_INFO left;
        ELEMENT_INFO right;
        AnalyseElement(&left, sequence->words[i - 1], sequence->masks[i - 1]);
        AnalyseElement(&right, sequence->words[i + 1], sequence->masks[i + 1]);
        CONCEPT* a = FirstAction(left);
        CONCEPT* b = FirstAction(right);
        // "Pierre mange une pomme et Marie boit": the noun phrase is the
        // subject of the next clause, and the conjunction stays to link
        // the two clauses. Without a verb before the conjunction ("Pierre
        // et Marie mangent") the two nouns are the one subject.
        if (!b && OpensClause(sequence, i + 2) && VerbBefore(sequence, i))
            continue;
        // "Le gar\xE7on que Paul \xE9coute mange", "la maison o\xF9 Marie
        // habite": a conjunction that is also a relative pronoun (or o\xF9,
        // the place's), before a subject and its verb, opens a clause about
        // the noun before it; the two nouns are no one subject.
        if (!b && (FormHas(conjunction, bPronoun) || IsPlaceRelative(conjunction)) && OpensClause(sequence, i + 2))
            continue;
        const bool alike = (a != nullptr) == (b != nullptr);
        CONCEPT* coordination = nullptr;
        int32_t first = i - 1;
        if (alike && left.meaningCount > 0 && right.meaningCount > 0) {
            float wX = 1.0f;
            float wY = 1.0f;
            if (CONCEPT* action = FirstActionMeaning(conjunction))
                CoordinationWeights(action, &wX, &wY);
            // "Pierre, Marie et Paul": the members set apart by commas
            // before the pair are one list with it, joined by its "et".
            std::vector<CONCEPT*> members = {left.meanings[0], right.meanings[0]};
            if (!a)
                first = TakeListMembersBefore(sequence, first, &members);
            coordination = a                   ? MakeCoordinationAction(a, b, wX, wY)
                           : members.size() > 2 ? MakeCoordinationOfMembers(members.data(),
                                                                            static_cast<int32_t>(members.size()))
                                                : MakeCoordinationClass(left.meanings[0], right.meanings[0], wX, wY);
        }
        if (coordination) {
            CONCEPT* verbalGroupGR = Handle(conjunction, AX_verbalGroupGR);
            MakeGroupForRun(sequence, i + 2, first, verbalGroupGR, coordination, 1);
            i = first + 1;
        } else if (alike) {
            sequence->Remove(i, 1);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] The passes
//-------------------------------------------------------------------------

void FindWordGroups(WORD_SEQUENCE* sequence, int meaningRequired, uint32_t flags)
{
    if (!sequence)
        return;
    t_madeMeanings.clear();
    GroupKnownWordGroups(sequence, meaningRequired, flags);
    if (!(flags & WORDF_KNOWN_GROUPS_ONLY)) {
        GroupNounChains(sequence);
        GroupGenitives(sequence);
        GroupPlaces(sequence);
        GroupCoordinations(sequence);
        GroupVerbalRuns(sequence);
    }
    t_madeMeanings.clear();
}

} // namespace TAL

//-------------------------------------------------------------------------
// [SECTION] Coordination concepts
//-------------------------------------------------------------------------

namespace {

// X itself when X is Y (made false); else the new concept "X/Y" under X's
// and Y's most specific common ancestor and a child of all their common
// ancestors (made true); null when either is missing or they have no
// common ancestor.
CONCEPT* CoordinationOf(CONCEPT* x, CONCEPT* y, bool* made)
{
    *made = false;
    if (!x || !y)
        return nullptr;
    if (x == y)
        return x;
    MEMORY* memory = INTERFACEABLE::GetMemory(x);
    CONCEPT* ancestor = memory ? CONCEPT::FindCommonAncestor(x, y) : nullptr;
    CONCEPT* coordination = ancestor ? memory->CreateConcept(ancestor, nullptr, 0x200, 1.0f) : nullptr;
    if (!coordination)
        return nullptr;
    CONCEPT::AddCommonAncestorsAsParents(coordination, x, y);
    const char* nameX = INTERFACEABLE::GetName(x);
    const char* nameY = INTERFACEABLE::GetName(y);
    coordination->SetName("%s/%s", nameX ? nameX : "", nameY ? nameY : "");
    NoteMadeMeaning(coordination);
    *made = true;
    return coordination;
}

void WeighRelation(RELATION* relation, CONCEPT* made, float w)
{
    if (relation)
        INTERFACEABLE::SetWeight(relation, INTERFACEABLE::GetWeight(made) * w);
}

} // namespace

CONCEPT* MakeCoordinationClass(CONCEPT* x, CONCEPT* y, float wX, float wY)
{
    bool made = false;
    CONCEPT* coordination = CoordinationOf(x, y, &made);
    if (made) {
        WeighRelation(CONCEPT::AddParent(x, coordination, 1.0f), coordination, wX);
        WeighRelation(CONCEPT::AddParent(y, coordination, 1.0f), coordination, wY);
    }
    return coordination;
}

namespace {

// The list's class and the members after its first two.
struct LIST_ANCESTORS {
    CONCEPT* list;
    CONCEPT* const* others;
    int32_t otherCount;
};

// A common ancestor of the first two members that every other member is a
// kind of becomes a parent of the list's class.
int32_t AddSharedAncestorAsParent(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    constexpr int32_t kGoOn = 2;
    constexpr int32_t kSkip = 1;
    const COMMON_WALK_DATA* data = static_cast<const COMMON_WALK_DATA*>(walk->user);
    const LIST_ANCESTORS* list = static_cast<const LIST_ANCESTORS*>(data->user);
    if (std::memcmp(node->visitMark, data->firstMark, sizeof(data->firstMark)) != 0)
        return kGoOn;
    if (CONCEPT::IsA(list->list, node))
        return kSkip; // nothing above it is missing
    for (int32_t k = 0; k < list->otherCount; ++k)
        if (!CONCEPT::IsA(list->others[k], node))
            return kGoOn;
    CONCEPT::AddParent(list->list, node, 1.0f, 0);
    return kGoOn;
}

int32_t PassAncestor(CONCEPT*, RELATION*, CONCEPT_WALK*)
{
    return 2;
}

} // namespace

CONCEPT* MakeCoordinationOfMembers(CONCEPT* const* members, int32_t count)
{
    if (!members || count < 2)
        return nullptr;
    if (count == 2)
        return MakeCoordinationClass(members[0], members[1], 1.0f, 1.0f);
    for (int32_t k = 0; k < count; ++k)
        if (!members[k])
            return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(members[0]);
    CONCEPT* ancestor = memory ? CONCEPT::FindCommonAncestor(members[0], members[1]) : nullptr;
    for (int32_t k = 2; ancestor && k < count; ++k)
        if (!CONCEPT::IsA(members[k], ancestor))
            ancestor = CONCEPT::FindCommonAncestor(ancestor, members[k]);
    CONCEPT* list = ancestor ? memory->CreateConcept(ancestor, nullptr, 0x200, 1.0f) : nullptr;
    if (!list)
        return nullptr;
    LIST_ANCESTORS shared = {list, members + 2, count - 2};
    CONCEPT::WalkAncestorsOfBoth(members[0], members[1], nullptr, PassAncestor, AddSharedAncestorAsParent, &shared);
    std::string name;
    for (int32_t k = 0; k < count; ++k) {
        const char* memberName = INTERFACEABLE::GetName(members[k]);
        name += (k > 0 ? "/" : "") + std::string(memberName ? memberName : "");
    }
    list->SetName("%s", name.c_str());
    NoteMadeMeaning(list);
    for (int32_t k = 0; k < count; ++k)
        WeighRelation(CONCEPT::AddParent(members[k], list, 1.0f), list, 1.0f);
    return list;
}

CONCEPT* MakeCoordinationAction(CONCEPT* x, CONCEPT* y, float wX, float wY)
{
    bool made = false;
    CONCEPT* coordination = CoordinationOf(x, y, &made);
    if (!made)
        return coordination;
    MEMORY* memory = INTERFACEABLE::GetMemory(coordination);
    if (CONCEPT* instanceX = memory->CreateConcept(x, nullptr, 0x200, 1.0f))
        WeighRelation(AddSituation(coordination, instanceX, 1.0f, 0), coordination, wX);
    if (CONCEPT* instanceY = memory->CreateConcept(y, nullptr, 0x200, 1.0f))
        WeighRelation(AddSituation(coordination, instanceY, 1.0f, 0), coordination, wY);
    return coordination;
}
