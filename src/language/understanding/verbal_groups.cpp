// Verbal groups: collecting the action candidates of a run, combining them
// word by word (every choice at once), and grouping the run under the
// surviving combinations.
//
// Index of this file:
// [SECTION] Candidates
// [SECTION] Extending a combination
// [SECTION] The pass
#include "language/understanding/verbal_groups.h"

#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/slot_words.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"
#include "language/understanding/word_groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <algorithm>
#include <utility>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Candidates
//-------------------------------------------------------------------------

namespace {

// The actions an element means, walked once per element while a pass runs:
// the pass reads every word again for each start position of a run, and a
// word's meanings are inherited through classes with thousands of members.
struct ACTION_CACHE {
    std::vector<std::pair<CONCEPT*, ACTION_CANDIDATES>> entries;
};
thread_local ACTION_CACHE* t_actionCache = nullptr;

const ACTION_CANDIDATES& ActionsOf(CONCEPT* element, ACTION_CANDIDATES* scratch)
{
    if (t_actionCache) {
        for (const auto& entry : t_actionCache->entries) {
            if (entry.first == element)
                return entry.second;
        }
    }
    scratch->clear();
    RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(element, &pair, &it)->entry->relation) {
        CONCEPT* m = CONCEPT::Cast(pair.element);
        if (m && (m->conceptFlags & kConceptAction) && std::find(scratch->begin(), scratch->end(), m) == scratch->end())
            scratch->push_back(m);
    }
    if (!t_actionCache)
        return *scratch;
    t_actionCache->entries.emplace_back(element, *scratch);
    return t_actionCache->entries.back().second;
}

// The pronoun right after an auxiliary is its subject read after it
// ("\xEAtes-vous arriv\xE9s", "est-elle venue"): nous, vous and elle,
// objects before a verb, are subjects there.
bool InvertedSubjectOfAuxiliary(CONCEPT* element, const ASSOCIATION* form, const ASSOCIATION* auxiliary)
{
    return form && auxiliary && form->Type.Shares(bPronoun) && IsPossibleSubjectPronoun(form) &&
           IsCompoundAuxiliary(INTERFACEABLE::GetMemory(element), auxiliary);
}

bool MeansNegation(CONCEPT* word)
{
    CONCEPT* negative = Handle(word, AX_negativeAction);
    MEANING_PAIR pair;
    return negative && FindMeaning(&pair, word, negative)->entry->relation;
}

} // namespace

int32_t CollectActionCandidates(CONCEPT* element, int first, ACTION_CANDIDATES* list, ASSOCIATION** verbFormSeen,
                                bool* questionSeen)
{
    if (!element || !list)
        return 0;
    ASSOCIATION* form = GetWordAssociation(element);
    const WORD_FLAGS_t mask = form ? form->Type : WORD_FLAGS_t{};
    CONCEPT* verbalGroupGR = Handle(element, AX_verbalGroupGR);
    const bool actionWord = mask.Shares(bVerb.Or(bAdverb).Or(bInvariable)) && (first || !mask.Shares(bPrep));
    if (actionWord || (verbalGroupGR && CONCEPT::IsA(element, verbalGroupGR))) {
        ACTION_CANDIDATES scratch;
        for (CONCEPT* m : ActionsOf(element, &scratch)) {
            if (std::find(list->begin(), list->end(), m) == list->end())
                list->push_back(m);
            if (m->conceptFlags & kConceptWhWord)
                *questionSeen = true;
        }
    }
    // The negation after a verb ("n'est pas venu", "n'a jamais mang\xE9") and
    // the subject of an inversion ("es-tu all\xE9") stand between the
    // auxiliary and its participle without being part of the action: a
    // position without action, set after the group.
    // So does an adverb that means no action ("ont d\xE9j\xE0 mang\xE9", "a bien
    // dormi").
    if (!first && *verbFormSeen && !mask.Shares(bVerb) &&
        ((!list->empty() && MeansNegation(element)) || IsSubjectPronoun(element) ||
         InvertedSubjectOfAuxiliary(element, form, *verbFormSeen) ||
         (list->empty() && mask.Shares(bAdverb) && !mask.Shares(bPrep.Or(bPronoun).Or(bConjunction)) &&
          IsCompoundAuxiliary(INTERFACEABLE::GetMemory(element), *verbFormSeen)))) {
        list->clear();
        list->push_back(nullptr);
        return 1;
    }
    const int32_t count = static_cast<int32_t>(list->size());
    if (mask.Shares(bVerb)) {
        *verbFormSeen = form;
        return count;
    }
    if (first || (*verbFormSeen && !*questionSeen))
        return count;
    if (!mask.Shares(bArticle.Or(bPronoun)) || (IsSubjectPronoun(element) && !*questionSeen))
        return count;
    list->push_back(nullptr);
    return static_cast<int32_t>(list->size());
}

//-------------------------------------------------------------------------
// [SECTION] Extending a combination
//-------------------------------------------------------------------------

int32_t NextConceptId(CONCEPT* any)
{
    MEMORY* memory = any ? INTERFACEABLE::GetMemory(any) : nullptr;
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    return table ? table->GetIdIndex()->nextFree : 0;
}

void DropTemporaryConcept(CONCEPT* node, int32_t idLimit)
{
    if (!node || IsDestroyedElement(node) || node->id < idLimit)
        return;
    if (MEMORY* memory = INTERFACEABLE::GetMemory(node))
        memory->DeleteConcept(node);
}

namespace {

void Note(std::vector<CONCEPT*>* made, CONCEPT* node)
{
    if (made && node)
        made->push_back(node);
}

// A relation <node, link, target> among the node's own.
bool HasRelation(CONCEPT* node, CONCEPT* link, CONCEPT* target)
{
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (r && r->data.S == node && r->data.L == link && r->data.T == target)
            return true;
    }
    return false;
}

// A question placeholder under the action whose relation stands for the
// action's definition with an unknown truth.
CONCEPT* QuestionOfAction(CONCEPT* action, MEMORY* memory, std::vector<CONCEPT*>* made)
{
    CONCEPT* placeholder = CreateWhWordConcept(memory, action, 0x200);
    Note(made, placeholder);
    RELATION* definition = placeholder ? CONCEPT::GetDefiningRelation(action) : nullptr;
    if (definition) {
        RELATION* r = CONCEPT::CreateRelation(CONCEPT::Cast(definition->data.S), placeholder, definition->data.T,
                                              definition->data.P, 0.0f, 0);
        if (r)
            GetOrCreateRelationConcept(r, placeholder);
    }
    return placeholder;
}

// Whether the word is an auxiliary in its run: aller (the near future's
// auxiliary) is one only before an infinitive ("va manger"); before
// anything else it is the verb of going ("va à l'école", typed "va a
// l'ecole" too, where a is avoir's form and no infinitive).
bool AuxiliaryInRun(CONCEPT* word, MEMORY* memory, bool nearFuture)
{
    CONCEPT* auxilary = memory->GetAccessConcept(AX_auxilary);
    if (!auxilary || !CONCEPT::IsA(word, auxilary))
        return false;
    CONCEPT* future = memory->FindConceptByName("auxilaryFuture");
    return nearFuture || !future || !CONCEPT::IsA(word, future);
}

// One goes or comes somewhere, or to do what an infinitive after the
// motion says ("viens manger", "Pierre vient manger"): the action done is
// the motion's end, as what one wants is wanting's.
bool IsMotion(CONCEPT* action, MEMORY* memory)
{
    CONCEPT* move = memory->FindConceptByName("moveAction");
    return move && CONCEPT::IsA(action, move);
}

bool MotionToDo(CONCEPT* motion, CONCEPT* candidate, CONCEPT* word, MEMORY* memory)
{
    const ASSOCIATION* form = GetWordAssociation(word);
    return IsMotion(motion, memory) && (candidate->conceptFlags & kConceptAction) && form &&
           form->Type.And(TENSE_MASK) == bInfinitive;
}

// A verb said in a person and a tense ("boit", "mange") is no complement of
// the verb before it: only an infinitive or a participle joins a verb.
// After the relative "que Paul aime", the next conjugated verb opens the
// main clause ("boit du th\xE9"), a clause of its own.
bool ConjugatedForm(WORD_FLAGS_t mask)
{
    constexpr WORD_FLAGS_t kJoining = bInfinitive.Or(bPastPart).Or(bPresentPart);
    return mask.Shares(TENSE_MASK.Without(kJoining)) && !mask.Shares(kJoining);
}

// ExtendActionCombination; the concepts it makes are appended to made.
// nearFuture: the run is aller before an infinitive; mask: the word's
// flags in its sentence, with the tense its ending gave.
bool Extend(CONCEPT** combination, CONCEPT* candidate, CONCEPT* word, WORD_FLAGS_t mask, bool* negationSeen,
            CONCEPT** auxiliaryAction, int32_t idLimit, std::vector<CONCEPT*>* made, bool nearFuture)
{
    MEMORY* memory = candidate ? INTERFACEABLE::GetMemory(candidate) : nullptr;
    if (!combination || !memory || !word)
        return false;
    ASSOCIATION* form = GetWordAssociation(word);
    if (form && !form->Type.Shares(bVerb)) {
        if (!*negationSeen)
            *negationSeen = MeansNegation(word);
        if (!(candidate->conceptFlags & kConceptWhWord))
            return false;
        *combination = candidate;
        return true;
    }
    CONCEPT* current = *combination;
    const bool afterVerb = current && !(current->conceptFlags & kConceptWhWord) && ConjugatedForm(mask);
    if (AuxiliaryInRun(word, memory, nearFuture)) {
        // After a verb of motion, a is the \xE0 of its place typed without
        // its accent ("va a l'ecole"); after any other verb a conjugated
        // auxiliary is the next clause's verb ("que Pierre veut est rouge").
        if (afterVerb && !IsMotion(current, memory))
            return false;
        *auxiliaryAction = candidate;
        return true;
    }
    if (!current) {
        *combination = candidate;
        return true;
    }
    if (afterVerb)
        return false;
    bool questionOpen = false;
    if (current->conceptFlags & kConceptWhWord) {
        CONCEPT* resultAction = memory->GetAccessConcept(AX_resultAction);
        CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
        questionOpen = resultAction && whWord && HasRelation(current, resultAction, whWord);
        if (!questionOpen && current->id < idLimit) {
            CONCEPT* placeholder = QuestionOfAction(candidate, memory, made);
            if (!placeholder)
                return false;
            *combination = placeholder;
            return true;
        }
    }
    if (CONCEPT::IsA(candidate, current)) {
        *combination = candidate;
        return true;
    }
    if (!questionOpen) {
        CONCEPT* target = CONCEPT::GetSubElement(current, 2, 0);
        if ((!target || !CONCEPT::IsA(candidate, target)) && !MotionToDo(current, candidate, word, memory))
            return false;
    }
    CONCEPT* subjectRole = CONCEPT::GetSubElement(current, 0, 0);
    CONCEPT* subject = current->id < idLimit && subjectRole ? memory->CreateConcept(subjectRole, nullptr, 0x200, 1.0f)
                                                            : subjectRole;
    if (!subject)
        return false;
    if (subject != subjectRole)
        Note(made, subject);
    RELATION* nested = CONCEPT::CreateRelation(subject, candidate, CONCEPT::GetSubElement(candidate, 2, 0), nullptr,
                                               1.0f, 0);
    CONCEPT* nestedConcept = nested ? GetOrCreateRelationConcept(nested, nullptr) : nullptr;
    if (!nestedConcept)
        return false;
    Note(made, nestedConcept);
    if (questionOpen) {
        CONCEPT::CreateRelation(current, memory->GetAccessConcept(AX_resultAction), nestedConcept, nullptr, 1.0f, 0);
    } else {
        RELATION* stands = RELATION::GetInterface(current);
        if (stands && stands->data.ContainsElement(subject, nullptr, 0)) {
            stands->data.SetEnd(2, nestedConcept);
        } else if (RELATION* outer = CONCEPT::CreateRelation(subject, current, nestedConcept, nullptr, 1.0f, 0)) {
            Note(made, GetOrCreateRelationConcept(outer, nullptr));
        }
    }
    *combination = nestedConcept;
    return true;
}

} // namespace

bool ExtendActionCombination(CONCEPT** combination, CONCEPT* candidate, CONCEPT* word, bool* negationSeen,
                             CONCEPT** auxiliaryAction, int32_t idLimit)
{
    return Extend(combination, candidate, word, WORD_FLAGS_t{}, negationSeen, auxiliaryAction, idLimit, nullptr,
                  false);
}

//-------------------------------------------------------------------------
// [SECTION] The pass
//-------------------------------------------------------------------------

namespace {

// The most combinations a run builds at once.
constexpr size_t kCombinationsMax = 256;

// One combination being built, with the concepts its extensions made;
// dropped ones leave at the end of each word.
struct COMBINATION {
    CONCEPT* action = nullptr;
    bool dropped = false;
    std::vector<CONCEPT*> made;
};

// Deletes what the run made that no kept combination holds: a failed
// combination leaves nothing behind, not even the subject instance or the
// relation concepts of its nesting.
// A concept the run made, with its identifier: a cell given back and used
// again for another concept is not taken for it.
struct MADE {
    CONCEPT* node;
    int32_t id;
};

void DropUnkept(const std::vector<MADE>& madeByRun, const std::vector<COMBINATION>& kept, int32_t idLimit)
{
    for (const MADE& made : madeByRun) {
        CONCEPT* node = made.node;
        if (IsDestroyedElement(node) || ElementIdOf(node) != made.id)
            continue;
        bool held = false;
        for (const COMBINATION& c : kept) {
            held = held || std::find(c.made.begin(), c.made.end(), node) != c.made.end();
        }
        if (!held)
            DropTemporaryConcept(node, idLimit);
    }
}

// The run's combinations taken word by word through the candidate lists.
std::vector<COMBINATION> Combine(const std::vector<ACTION_CANDIDATES>& lists, const WORD_SEQUENCE* sequence,
                                 int32_t first, int32_t runWords, int32_t idLimit, bool nearFuture,
                                 CONCEPT** auxiliaryAction, std::vector<MADE>* madeByRun)
{
    bool negationSeen = false;
    std::vector<COMBINATION> combinations(1);
    for (int32_t k = 0; k < runWords; ++k) {
        const ACTION_CANDIDATES& list = lists[static_cast<size_t>(k)];
        CONCEPT* word = sequence->words[first + k];
        const size_t m = combinations.size();
        if (m == 0)
            break; // every combination failed
        std::vector<CONCEPT*> before;
        for (const COMBINATION& c : combinations)
            before.push_back(c.action);
        // Typed words choose the product's size: beyond the bound, a word's
        // further candidates are not tried.
        const size_t tried = std::min(list.size(), std::max<size_t>(1, kCombinationsMax / m));
        combinations.resize(m * tried);
        for (size_t c = 1; c < tried; ++c)
            std::copy_n(combinations.begin(), m, combinations.begin() + static_cast<std::ptrdiff_t>(c * m));
        for (size_t c = 0; c < tried; ++c) {
            if (!list[c])
                continue; // the empty candidate keeps its block
            for (size_t e = 0; e < m; ++e) {
                COMBINATION& slot = combinations[c * m + e];
                if (slot.dropped)
                    continue;
                CONCEPT* old = slot.action;
                const size_t madeBefore = slot.made.size();
                const bool extended = Extend(&slot.action, list[c], word, sequence->masks[first + k], &negationSeen,
                                             auxiliaryAction, idLimit, &slot.made, nearFuture);
                for (size_t n = madeBefore; n < slot.made.size(); ++n)
                    madeByRun->push_back({slot.made[n], slot.made[n]->id});
                if (extended) {
                    auto at = std::find(before.begin(), before.end(), old);
                    if (at != before.end())
                        before.erase(at);
                    continue;
                }
                if (std::find(before.begin(), before.end(), old) == before.end()) {
                    slot.dropped = true; // another candidate took it further
                    continue;
                }
                DropTemporaryConcept(old, idLimit);
                for (COMBINATION& other : combinations) {
                    if (other.action == old)
                        other.dropped = true;
                }
            }
        }
        combinations.erase(std::remove_if(combinations.begin(), combinations.end(),
                                          [](const COMBINATION& c) { return c.dropped; }),
                           combinations.end());
    }
    return combinations;
}

} // namespace

namespace {
void GroupRuns(WORD_SEQUENCE* sequence);

// The run opens with the present of the near future's auxiliary (aller)
// and holds an infinitive after it: "va manger" says what will be done.
bool StartsNearFuture(const WORD_SEQUENCE* sequence, int32_t first, int32_t end)
{
    CONCEPT* word = sequence->words[first];
    MEMORY* memory = word ? INTERFACEABLE::GetMemory(word) : nullptr;
    CONCEPT* future = memory ? memory->FindConceptByName("auxilaryFuture") : nullptr;
    if (!future || !CONCEPT::IsA(word, future) || !sequence->masks[first].Shares(bPresentInd))
        return false;
    // Opening the sentence right before its infinitive, aller is an order
    // to go and do ("Va dormir !", "Allez jouer !"), not what will be done:
    // a statement names its subject first, a question its pronoun after.
    // So is it between the two words of its negation ("Ne va pas dormir !").
    int32_t opening = 0;
    while (opening < first && MeansNegation(sequence->words[opening]))
        ++opening;
    if (opening == first) {
        int32_t next = first + 1;
        while (first > 0 && next < sequence->Count() && MeansNegation(sequence->words[next]))
            ++next;
        if (next < sequence->Count() && sequence->masks[next].And(TENSE_MASK) == bInfinitive)
            return false;
    }
    for (int32_t k = first + 1; k < end && k < sequence->Count(); ++k)
        if (sequence->masks[k].And(TENSE_MASK) == bInfinitive)
            return true;
    return false;
}

// The pronoun at position at stands before the infinitive of a near future
// ("va se laver", "va le manger", "ne va pas le manger"): aller opens the
// run in the present, and every word after it up to the infinitive is a
// pronoun said before a verb, or, before the pronouns, the negation's
// second word.
bool PronounOfNearFutureInfinitive(const WORD_SEQUENCE* sequence, int32_t first, int32_t at)
{
    WORD_SEQUENCE* words = const_cast<WORD_SEQUENCE*>(sequence);
    CONCEPT* word = words->words[first];
    MEMORY* memory = word ? INTERFACEABLE::GetMemory(word) : nullptr;
    CONCEPT* future = memory ? memory->FindConceptByName("auxilaryFuture") : nullptr;
    if (!future || !CONCEPT::IsA(word, future) || !words->masks[first].Shares(bPresentInd))
        return false;
    const auto beforeVerb = [&](int32_t k) {
        const ASSOCIATION* form = GetWordAssociation(words->words[k]);
        return form && form->Type.Shares(bPronoun) && form->Type.Shares(bPrevVerb) && !form->Type.Shares(bVerb);
    };
    int32_t k = first + 1;
    while (k < at && MeansNegation(words->words[k]))
        ++k;
    for (; k <= at; ++k)
        if (!beforeVerb(k))
            return false;
    int32_t next = at + 1;
    while (next < words->Count() && beforeVerb(next))
        ++next;
    return next < words->Count() && words->masks[next].And(TENSE_MASK) == bInfinitive;
}

// A conjugated verb at position k: neither a participle nor an infinitive.
bool FiniteVerbAt(const WORD_SEQUENCE* sequence, int32_t k)
{
    constexpr WORD_FLAGS_t kFinite =
        bFutureInd.Or(bPresentInd).Or(bPastContInd).Or(bPastInd).Or(bPresentCond).Or(bPresentSub);
    const WORD_FLAGS_t mask = const_cast<WORD_SEQUENCE*>(sequence)->masks[k];
    return mask.Shares(bVerb) && mask.Shares(kFinite) && !mask.Shares(bPastPart.Or(bInfinitive));
}

// A pronominal verb whose verb alone means nothing ("se lever"): in its
// compound past se stands before \xEAtre ("s'est lev\xE9e"), so the
// participle has no action of its own and the run would end on it. It
// means there what se and its verb mean together. Null when the word is
// no such participle.
CONCEPT* PronominalParticipleAction(const WORD_SEQUENCE* sequence, int32_t first, int32_t at)
{
    if (first <= 0 || at <= first)
        return nullptr;
    const ASSOCIATION* se = GetWordAssociation(sequence->words[first - 1]);
    const ASSOCIATION* participle = GetWordAssociation(sequence->words[at]);
    CONCEPT* auxiliary = sequence->words[first];
    MEMORY* memory = auxiliary ? INTERFACEABLE::GetMemory(auxiliary) : nullptr;
    CONCEPT* auxilaryB = memory ? memory->GetAccessConcept(AX_auxilaryB) : nullptr;
    if (!se || !se->Type.Shares(bPronomVerb) || !se->Type.Shares(bPrevVerb) || !participle ||
        !participle->Type.Shares(bVerb) || !sequence->masks[at].Shares(bPastPart) || !auxilaryB ||
        !CONCEPT::IsA(auxiliary, auxilaryB))
        return nullptr;
    return PronominalVerbAction(sequence->words[first - 1], sequence->words[at]);
}
} // namespace

CONCEPT* PronominalVerbAction(CONCEPT* se, CONCEPT* verbWord)
{
    const ASSOCIATION* form = verbWord ? GetWordAssociation(verbWord) : nullptr;
    if (!se || !form)
        return nullptr;
    // A participle is read as its verb's word, or as a stored word of its
    // own ("lev\xE9s") among whose sources the verb is.
    for (int32_t k = -1; k < form->aSources.count; ++k) {
        CONCEPT* verb = k < 0 ? verbWord : WORD_ANALYSIS_t::GetConcept(form->aSources[k], WORDF_NO_CREATE);
        if (!verb)
            continue;
        CONCEPT* pair[2] = {se, verb};
        WORD_RUN run;
        run.wordCount = 2;
        run.runLength = 2;
        run.words = pair;
        CONCEPT* group = MatchWordGroups(se, &run, 1);
        CONCEPT* meaning = group && run.wordCount == 2 ? GetBestMeaning(group) : nullptr;
        if (meaning && (meaning->conceptFlags & kConceptAction))
            return meaning;
    }
    return nullptr;
}

void GroupVerbalRuns(WORD_SEQUENCE* sequence)
{
    if (!sequence)
        return;
    ACTION_CACHE cache;
    ACTION_CACHE* outer = t_actionCache;
    t_actionCache = &cache;
    GroupRuns(sequence);
    t_actionCache = outer;
}

namespace {

void GroupRuns(WORD_SEQUENCE* sequence)
{
    for (int32_t i = 0; i < sequence->Count() - 1; ++i) {
        ASSOCIATION* verbFormSeen = nullptr;
        bool questionSeen = false;
        int32_t withoutAction[kPositionsWithoutActionMax];
        int32_t withoutActionCount = 0;
        // The pronouns between aller and the infinitive of a near future,
        // which go before the group, where they stand before a verb.
        int32_t pronounsBefore = 0;
        int32_t pronounAt[kPositionsWithoutActionMax];
        const int32_t idLimit = NextConceptId(sequence->words[i]);

        std::vector<ACTION_CANDIDATES> lists;
        int32_t end = i;
        bool finiteSeen = false;
        for (; end < sequence->Count(); ++end) {
            // A conjugated verb right after a compound tense's participle is
            // the next clause's: "le v\xE9lo que Paul a achet\xE9 est bleu" ends
            // the relative's verb before est.
            if (FiniteVerbAt(sequence, end)) {
                if (finiteSeen && end > i && sequence->masks[end - 1].Shares(bPastPart))
                    break;
                finiteSeen = true;
            }
            lists.emplace_back();
            if (CollectActionCandidates(sequence->words[end], end == i, &lists.back(), &verbFormSeen,
                                        &questionSeen) == 0) {
                if (pronounsBefore < kPositionsWithoutActionMax && PronounOfNearFutureInfinitive(sequence, i, end)) {
                    lists.back().push_back(nullptr);
                    pronounAt[pronounsBefore++] = end;
                    continue;
                }
                // A known group said as an infinitive after aller ("va se
                // coucher"): the actions it means, as a verb's.
                if (end > i && !GetWordAssociation(sequence->words[end]) &&
                    sequence->masks[end].And(TENSE_MASK) == bInfinitive && StartsNearFuture(sequence, i, end + 1)) {
                    ACTION_CANDIDATES scratch;
                    for (CONCEPT* m : ActionsOf(sequence->words[end], &scratch))
                        lists.back().push_back(m);
                }
                if (!lists.back().empty())
                    continue;
                CONCEPT* pronominal = PronominalParticipleAction(sequence, i, end);
                if (!pronominal)
                    break;
                lists.back().push_back(pronominal);
                verbFormSeen = GetWordAssociation(sequence->words[end]);
            }
            if (!lists.back().front()) {
                if (withoutActionCount == kPositionsWithoutActionMax) {
                    lists.back().clear(); // the run ends before a fifth position without action
                    break;
                }
                withoutAction[withoutActionCount++] = end;
            }
        }
        if (lists.size() < 2 || lists[1].empty())
            continue;

        const bool nearFuture = StartsNearFuture(sequence, i, end);
        CONCEPT* auxiliaryAction = nullptr;
        std::vector<MADE> madeByRun;
        std::vector<COMBINATION> combinations =
            Combine(lists, sequence, i, end - i, idLimit, nearFuture, &auxiliaryAction, &madeByRun);
        CONCEPT* meaning = nullptr;
        if (end - i - withoutActionCount > 1 && !combinations.empty())
            meaning = combinations.front().action ? combinations.front().action : auxiliaryAction;
        if (!meaning) {
            DropUnkept(madeByRun, {}, idLimit); // no group: nothing of the run is kept
            continue;
        }
        DropUnkept(madeByRun, combinations, idLimit);
        // They follow aller (and the negation's second word): moved before
        // it, the run starts after; the words they passed move one on.
        for (int32_t k = 0; k < pronounsBefore; ++k) {
            const int32_t at = pronounAt[k];
            CONCEPT* word = sequence->words[at];
            const WORD_FLAGS_t mask = sequence->masks[at];
            sequence->Remove(at, 1);
            sequence->Insert(i + k, word, mask);
            for (int32_t w = 0; w < withoutActionCount; ++w)
                if (withoutAction[w] >= i + k && withoutAction[w] < at)
                    ++withoutAction[w];
        }
        i += pronounsBefore;
        if (withoutActionCount > 0 && withoutAction[withoutActionCount - 1] == end - 1) {
            --end; // a trailing article stays outside the group
            --withoutActionCount;
        }
        for (int32_t k = 0; k < withoutActionCount; ++k) {
            const int32_t at = withoutAction[k] - k;
            CONCEPT* word = sequence->words[at];
            const WORD_FLAGS_t mask = sequence->masks[at];
            sequence->Remove(at, 1);
            sequence->Insert(end - 1, word, mask);
        }
        CONCEPT* group = MakeGroupForRun(sequence, end - withoutActionCount, i, Handle(meaning, AX_verbalGroupGR),
                                         meaning, 1);
        if (!group)
            continue;
        if (nearFuture && combinations.front().action)
            sequence->masks[i] = sequence->masks[i].Without(TENSE_MASK).Or(bFutureInd);
        if (group->id < idLimit && !CONCEPT::IsMeaningLinked(group, meaning, 0)) {
            // A known group that means something else: what the run made goes.
            DropUnkept(madeByRun, {}, idLimit);
            continue;
        }
        // Combinations that arrived at one action give it once.
        for (size_t c = 1; c < combinations.size(); ++c) {
            MEANING_PAIR known;
            CONCEPT* action = combinations[c].action;
            if (action && !FindMeaning(&known, group, action)->entry->relation)
                AddMeaning(group, action, 0);
        }
    }
}

} // namespace

} // namespace TAL
