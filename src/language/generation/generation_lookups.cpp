// Look-ups of sentence generation (see generation_lookups.h).
//
// Index of this file:
// [SECTION] Kinds and meanings
// [SECTION] Word concepts and word groups
// [SECTION] Noun groups
#include "language/generation/generation_lookups.h"

#include "language/generation/adjective_forms.h"
#include "language/generation/meaning_words.h"
#include "language/generation/own_relations.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/time_interval.h"
#include "memory/model/access_names.h"
#include "memory/model/access_struct.h"
#include "memory/model/element_memory.h"
#include "memory/model/kind_records.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>

namespace {

// Bound of the walks along element chains: a chain that loops ends here.
constexpr int32_t kChainLimit = 256;
// Bound of a walk over a concept's children (a question kind's, or those
// met by the speaker-and-listener test).
constexpr int32_t kChildWalkLimit = 4096;
// The records of a word group of a generated sentence: its class, its
// meaning, its words and their order, with room.
constexpr int32_t kFewGroupRecords = 16;

// The next <W, meanAction, node> after the relation end index *at; W or null.
CONCEPT* NextMeaningWord(CONCEPT* node, int32_t* at)
{
    return FindMeaningWordFrom(node, at, [](CONCEPT*) { return true; });
}

bool CarriesWordForm(CONCEPT* node)
{
    return node && ASSOCIATION::GetInterface(node) != nullptr;
}

} // namespace

bool IsMemberOf(CONCEPT* element, CONCEPT* group)
{
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    return element && AnyOwnSubjectRelation(group, [&](RELATION* g) {
               return LinkIsA(g, groupAction) && EndConcept(g, 2) == element;
           });
}

namespace {

// Whether the order relation <X, followAction, Y> was written together with
// the group's membership of X (tied to it through situationAction), as a
// locution or a grammar model is made element by element. Such an order is
// the group's own; an order recorded by a saying of the same words anywhere
// else is seen by every group that holds them ("de pommes" puts pomme after
// de, which "pomme de terre" does not).
bool OrderTiedTo(RELATION* order, CONCEPT* group)
{
    CONCEPT* link = EndConcept(order, 1);
    CONCEPT* situation = Handle(group, AX_situationAction);
    // The plain link is every untied order's: it is nobody's own.
    if (!link || !situation || link == Handle(group, AX_followAction))
        return false;
    return FindOwnRelationAt(link, 0x4, [&](RELATION* tie, int32_t) {
               CONCEPT* membership = EndConcept(tie, 0);
               return LinkIsA(tie, situation) && membership &&
                      FindOwnRelationAt(membership, 0x2,
                                        [&](RELATION* m, int32_t) { return EndConcept(m, 0) == group; }) != nullptr;
           }) != nullptr;
}

// The member that follows the current one (<X, followAction, current> with X
// a member of the group), or null. The group's own orders come first; an
// order of no group counts only for an element the group orders nowhere.
CONCEPT* NextInGroup(CONCEPT* current, CONCEPT* group)
{
    CONCEPT* follow = Handle(current, AX_followAction);
    const auto memberOrder = [&](RELATION* r, int32_t slot) {
        CONCEPT* other = EndConcept(r, slot == 2 ? 0 : 2);
        return (slot == 0 || slot == 2) && LinkIsA(r, follow) && other && other != current && IsMemberOf(other, group);
    };
    RELATION* found = FindOwnNonChildRelation(current, [&](RELATION* r, int32_t slot) {
        return slot == 2 && memberOrder(r, slot);
    });
    if (!found || OrderTiedTo(found, group))
        return EndConcept(found, 0);
    bool ordered = false;
    RELATION* own = FindOwnNonChildRelation(current, [&](RELATION* r, int32_t slot) {
        if (!memberOrder(r, slot) || !OrderTiedTo(r, group))
            return false;
        ordered = true;
        return slot == 2;
    });
    if (own)
        return EndConcept(own, 0);
    return ordered ? nullptr : EndConcept(found, 0);
}

// The first member in element order: one that follows no other member; when
// every member follows another (an order of no group closes a loop), the one
// that follows no other by the group's own orders.
CONCEPT* FirstInGroup(CONCEPT* group)
{
    CONCEPT* groupAction = Handle(group, AX_groupAction);
    CONCEPT* follow = Handle(group, AX_followAction);
    const auto firstBy = [&](bool ownOrdersOnly) {
        RELATION* found = FindOwnNonChildRelation(group, [&](RELATION* g, int32_t slot) {
            CONCEPT* e = EndConcept(g, 2);
            if (slot != 0 || !LinkIsA(g, groupAction) || !e)
                return false;
            return !AnyOwnSubjectRelation(e, [&](RELATION* r) {
                CONCEPT* t = EndConcept(r, 2);
                return LinkIsA(r, follow) && t && t != e && IsMemberOf(t, group) &&
                       (!ownOrdersOnly || OrderTiedTo(r, group));
            });
        });
        return EndConcept(found, 2);
    };
    CONCEPT* first = firstBy(false);
    return first ? first : firstBy(true);
}

// The element T preceding the element inside the group: <element, followAction, T>
// with T a kind of "word", carrying a word form, a member of the group.
CONCEPT* PrecedingWordInGroup(CONCEPT* element, CONCEPT* group)
{
    CONCEPT* follow = Handle(element, AX_followAction);
    CONCEPT* word = Handle(element, AX_word);
    RELATION* found = FindOwnRelation(element, [&](RELATION* r, int32_t slot) {
        CONCEPT* t = EndConcept(r, 2);
        if ((slot != 0 && slot != 1) || !LinkIsA(r, follow) || !t || t == element || !word || !CONCEPT::IsA(t, word) ||
            !CarriesWordForm(t))
            return false;
        return IsMemberOf(t, group);
    });
    return EndConcept(found, 2);
}

} // namespace

bool FormHas(const ASSOCIATION* form, const WORD_FLAGS_t& bits)
{
    return form && form->Type.Shares(bits);
}

bool ConceptIsAction(const CONCEPT* node)
{
    return node && (node->conceptFlags & kConceptAction);
}

bool IsVerbFormOfThing(const ASSOCIATION* form, const CONCEPT* node)
{
    return node && FormHas(form, bVerb) && !FormHas(form, bNoun) && !ConceptIsAction(node);
}

//-------------------------------------------------------------------------
// [SECTION] Kinds and meanings
//-------------------------------------------------------------------------

CONCEPT* FirstElementInOrder(CONCEPT* group)
{
    return FirstInGroup(group);
}

CONCEPT* NextElementInOrder(CONCEPT* current, CONCEPT* group)
{
    CONCEPT* next = NextInGroup(current, group);
    return next == current ? nullptr : next;
}

CONCEPT* NextWordMeaning(CONCEPT* node, int32_t* at)
{
    return at ? NextMeaningWord(node, at) : nullptr;
}

ASSOCIATION* QuestionWordForm(CONCEPT* kind, const WORD_FLAGS_t& bits)
{
    const auto meaning = [&](CONCEPT* node) -> ASSOCIATION* {
        int32_t at = 0;
        while (CONCEPT* w = NextWordMeaning(node, &at))
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(w); FormHas(form, bits))
                return form;
        return nullptr;
    };
    if (ASSOCIATION* own = meaning(kind))
        return own;
    RITER children(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kChildWalkLimit; ++step) {
        CONCEPT* child = CONCEPT::NextChildConcept(kind, &children);
        if (!child)
            break;
        if (ASSOCIATION* form = meaning(child))
            return form;
    }
    return nullptr;
}

bool IsFeminine(const ASSOCIATION* noun)
{
    return FormHas(noun, bGenderF) && !FormHas(noun, bGenderM);
}

void AppendAgreement(GENERATED_WORD* word, bool feminine, bool plural)
{
    if (!word)
        return;
    // An adjective has feminines and plurals of its own (blanche, vieux).
    if (const ASSOCIATION* form = word->pWordForm; form && form->Type.Shares(bAdjective) && !form->Type.Shares(bVerb)) {
        char said[GENERATED_WORD::kTextMax + 1];
        AdjectiveForm(word->szText, feminine, plural, said, sizeof said);
        word->SetText(said);
        return;
    }
    const auto endsWith = [word](char c) {
        const size_t n = std::strlen(word->szText);
        return n > 0 && word->szText[n - 1] == c;
    };
    const auto append = [word](const char* tail) {
        const size_t n = std::strlen(word->szText);
        std::strncat(word->szText, tail, static_cast<size_t>(GENERATED_WORD::kTextMax) - n);
    };
    if (feminine && !endsWith('e'))
        append("e");
    if (plural && !endsWith('s') && !endsWith('x'))
        append("s");
}

bool IsAByTruth(CONCEPT* a, CONCEPT* b, float truth)
{
    if (!a || !b)
        return false;
    if (truth > 0.0f)
        return CONCEPT::IsA(a, b) != 0;
    return CONCEPT::IsNotA(a, b, 1, 0, 1) != 0;
}

CONCEPT* GetOwnClass(CONCEPT* node)
{
    return EndConcept(FindOwnRelation(node,
                                      [](RELATION* r, int32_t slot) {
                                          CONCEPT* link = EndConcept(r, 1);
                                          return slot == 0 && link && (link->conceptFlags & kConceptInheritanceLink);
                                      }),
                      2);
}

ASSOCIATION* HourPreposition(MEMORY* memory, CONCEPT* time)
{
    CONCEPT* hour = memory ? memory->FindConceptByName("hour") : nullptr;
    if (!hour || !time || !CONCEPT::IsA(time, hour))
        return nullptr;
    CONCEPT* at = FindWordConcept(memory, "\xE0", 0, nullptr);
    return at ? ASSOCIATION::GetInterface(at) : nullptr;
}

int32_t HourCountOf(MEMORY* memory, CONCEPT* time)
{
    constexpr int64_t kHoursInADay = 24;
    CONCEPT* hour = memory ? memory->FindConceptByName("hour") : nullptr;
    // Understanding counts the hour its noun group means; the time the
    // sentence is read at is made of that one.
    const ITIME* count = hour && time ? FindInheritedITIME(time, hour) : nullptr;
    if (!count || !CONCEPT::IsA(time, hour) || count->t < 0 || count->t > kHoursInADay)
        return -1;
    return static_cast<int32_t>(count->t);
}

bool IsAskedConcept(CONCEPT* node)
{
    constexpr uint32_t kPlaceholderFlag = 0x1;
    CONCEPT* whWord = Handle(node, AX_whWord);
    return node && ((node->conceptFlags & kPlaceholderFlag) || (whWord && CONCEPT::IsA(node, whWord)));
}

CONCEPT* AskedCountOf(CONCEPT* node)
{
    CONCEPT* attribute = Handle(node, AX_attributeAction);
    CONCEPT* number = Handle(node, AX_numberResult);
    // A placeholder is asked itself: its own attributes ask nothing more.
    if (!attribute || !number || IsAskedConcept(node))
        return nullptr;
    CONCEPT* asked = nullptr;
    // The placeholder's flag is read first: a thing's other attributes
    // cost no walk up their classes.
    AnyOwnSubjectRelation(node, [&](RELATION* r) {
        CONCEPT* target = EndConcept(r, 2);
        if (!target || !(target->conceptFlags & kConceptWhWord) || !CONCEPT::IsA(target, number) ||
            !LinkIsA(r, attribute))
            return false;
        asked = target;
        return true;
    });
    return asked;
}

bool ChildrenHoldBoth(CONCEPT* node, CONCEPT* first, CONCEPT* second)
{
    int32_t count = 0;
    RITER children(node, &RITER_FILTERS[0], &RITER_FILTERS[0]);
    for (int32_t step = 0; step < kChildWalkLimit; ++step) {
        COMPLETE_RELATION* entry = CONCEPT::NextChild(node, &children, 0);
        if (!entry || !entry->relation)
            break;
        CONCEPT* child = EndConcept(entry->relation, 0);
        count += child && (child == first || child == second);
        if (count >= 2)
            return true;
    }
    return false;
}

bool IsNamedByWords(CONCEPT* node)
{
    CONCEPT* nominal = Handle(node, AX_nominalGR);
    CONCEPT* verbal = Handle(node, AX_verbalGroupGR);
    CONCEPT* said = Handle(node, AX_sentence);
    CONCEPT* mean = Handle(node, AX_meanAction);
    if (!node || !mean)
        return false;
    // A concept said in many sentences holds a meaning record for each of
    // their word groups, whose links are faces of their own, beside the
    // records of the relations it is the target of: its meanings are read
    // apart from the latter (NextMeaningWord). A meaning's group made under
    // one of the group classes is passed over by its own class relation. A
    // group has few records; the subject of many is left to the plain order.
    const auto madeUnder = [&](CONCEPT* w) {
        return w->RelationEndCount() <= kFewGroupRecords && AnyOwnSubjectRelation(w, [&](RELATION* r) {
            CONCEPT* link = EndConcept(r, 1);
            CONCEPT* cls = EndConcept(r, 2);
            return cls && link && (link->conceptFlags & kConceptInheritanceLink) && r->data.fTruth > 0.0f &&
                   (cls == nominal || cls == verbal || cls == said);
        });
    };
    // The meanings of the concept hold it as their target.
    return FindMeaningWord(node, [&](CONCEPT* w) {
               return !madeUnder(w) && !IsKindOf(w, nominal) && !IsKindOf(w, verbal) && !IsKindOf(w, said);
           }) != nullptr;
}

bool HasWordMember(CONCEPT* node)
{
    CONCEPT* groupAction = Handle(node, AX_groupAction);
    return groupAction && FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
               return (slot == 0 || slot == 1) && LinkIsA(r, groupAction) && CarriesWordForm(EndConcept(r, 2));
           }) != nullptr;
}

bool IsMeantBySentence(CONCEPT* node)
{
    CONCEPT* sentence = Handle(node, AX_sentence);
    return sentence &&
           FindMeaningWord(node, [&](CONCEPT* w) { return CONCEPT::IsA(w, sentence) && HasWordMember(w); }) != nullptr;
}

bool IsMeantByWord(CONCEPT* node)
{
    int32_t at = 0;
    return NextMeaningWord(node, &at) != nullptr;
}

CONCEPT* FindMeaningLocution(CONCEPT* node)
{
    return FindMeaningWord(node, [](CONCEPT* w) { return CONCEPT::IsWordGroup(w); });
}

bool IsActionKindDefinition(CONCEPT* node)
{
    RELATION* relation = node ? RELATION::GetInterface(node) : nullptr;
    CONCEPT* subject = EndConcept(relation, 0);
    return relation && !IsSaidInstance(node) && subject && !IsIndividual(subject);
}

bool IsDatePart(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return false;
    CONCEPT* const kinds[] = {memory->GetAccessConcept(AX_day), memory->GetGrammarConcept(GX_month),
                              memory->GetAccessConcept(AX_year)};
    for (CONCEPT* kind : kinds)
        if (kind && CONCEPT::IsA(node, kind))
            return true;
    return false;
}

CONCEPT* DayFromToday(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* dayClass = memory ? memory->GetAccessConcept(AX_day) : nullptr;
    const ITIME* itime = node ? ITIME::GetInterface(node) : nullptr;
    if (!itime || !dayClass || node == dayClass || !CONCEPT::IsA(node, dayClass))
        return nullptr;
    // The dated day is at its local noon; today is the date of the memory's
    // clock, as the memory makes today's day.
    TIME_RECORD dated;
    LocalTimeRecord(&dated, itime->t);
    const struct {
        int64_t shift;
        const char* name;
    } days[] = {{0, "today"}, {-86400, "yesterday"}, {86400, "tomorrow"}};
    for (const auto& d : days) {
        TIME_RECORD day;
        GmTimeRecord(&day, static_cast<int64_t>(memory->GetMemoryTime()) + d.shift);
        if (day.dayOfMonth == dated.dayOfMonth && day.month == dated.month && day.years == dated.years)
            return memory->FindConceptByName(d.name);
    }
    return nullptr;
}

uint32_t GetGrammarRole(CONCEPT* model)
{
    MEMORY* memory = MemoryOf(model);
    if (!memory)
        return GR_UNDEFINED;
    const struct {
        CONCEPT* kind;
        uint32_t role;
    } roles[] = {
        {memory->GetGrammarConcept(GX_subjectGR), GR_SUBJECT},
        {memory->GetAccessConcept(AX_verbalGroupGR), GR_ACTION},
        {memory->GetGrammarConcept(GX_object1GR), GR_DIRECT_OBJECT},
        {memory->GetGrammarConcept(GX_object2GR), GR_INDIRECT_OBJECT},
    };
    for (const auto& r : roles)
        if (r.kind && CONCEPT::IsA(model, r.kind))
            return r.role;
    return GR_UNDEFINED;
}

//-------------------------------------------------------------------------
// [SECTION] Word concepts and word groups
//-------------------------------------------------------------------------

CONCEPT* GetWordConcept(MEMORY* memory, const GENERATED_WORD* word)
{
    if (!memory || !word)
        return nullptr;
    if (word->pWordForm)
        if (CONCEPT* own = CONCEPT::GetInterface(word->pWordForm))
            return own;
    if (word->szText[0])
        if (CONCEPT* known = MakeWordConceptFromText(memory, word->szText))
            return known;
    if (FormHas(word->pWordForm, bVerb))
        for (ASSOCIATION* source : word->pWordForm->aSources)
            if (CONCEPT* c = source ? CONCEPT::GetInterface(source) : nullptr)
                return c;
    return nullptr;
}

void GENERATED_WORD_GROUP::RecordWordOrder()
{
    GENERATED_WORD_GROUP* group = this;
    MEMORY* memory = MemoryOf(group);
    CONCEPT* follow = memory ? memory->GetAccessConcept(AX_followAction) : nullptr;
    if (!follow)
        return;
    for (int32_t i = 1; i < group->aWords.count; ++i) {
        CONCEPT* before = GetWordConcept(memory, group->aWords[i - 1]);
        CONCEPT* after = GetWordConcept(memory, group->aWords[i]);
        if (before && after)
            CONCEPT::CreateRelation(after, follow, before, nullptr, 1.0f, 0);
    }
}

CONCEPT* FindGroupHeadElement(GENERATED_SENTENCE* sentence, CONCEPT* group)
{
    (void)sentence;
    if (!group)
        return nullptr;
    CONCEPT* element = FirstInGroup(group);
    CONCEPT* last = nullptr;
    CONCEPT* adjective = nullptr;
    for (int32_t step = 0; element && step < kChainLimit; ++step) {
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        if (FormHas(form, bNoun))
            return element;
        if (!adjective && FormHas(form, bAdjective))
            adjective = element;
        last = element;
        CONCEPT* next = NextInGroup(element, group);
        element = next == element ? nullptr : next;
    }
    return adjective ? adjective : last;
}

CONCEPT* GetGroupOfElement(CONCEPT* element)
{
    CONCEPT* groupAction = Handle(element, AX_groupAction);
    if (!groupAction)
        return nullptr;
    return EndConcept(QueryTarget(element, groupAction, nullptr, nullptr, 1), 2);
}

CONCEPT* FollowChainEnd(CONCEPT* group, CONCEPT* element)
{
    CONCEPT* follow = Handle(element, AX_followAction);
    if (!group || !follow)
        return element;
    CONCEPT* visited[kChainLimit];
    int32_t count = 0;
    CONCEPT* current = element;
    while (count < kChainLimit) {
        visited[count++] = current;
        RELATION* step = FindOwnRelation(current, [&](RELATION* r, int32_t slot) {
            CONCEPT* t = EndConcept(r, 2);
            return slot == 0 && LinkIsA(r, follow) && t && t != current && IsMemberOf(t, group);
        });
        CONCEPT* next = EndConcept(step, 2);
        bool seen = !next;
        for (int32_t i = 0; i < count && !seen; ++i)
            seen = visited[i] == next;
        if (seen)
            break;
        current = next;
    }
    return current;
}

ASSOCIATION* FindChildWordForm(CONCEPT* node, WORD_FLAGS_t mask)
{
    if (!node)
        return nullptr;
    RITER children(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(node, &children)) {
        ASSOCIATION* form = ASSOCIATION::GetInterface(child);
        if (form && !WORD_FLAGS_t::MatchAll(form->Type, mask).IsEmpty())
            return form;
    }
    return nullptr;
}

CONCEPT* FindChildWordConcept(CONCEPT* node, WORD_FLAGS_t mask)
{
    ASSOCIATION* form = FindChildWordForm(node, mask);
    return form ? CONCEPT::Cast(form) : nullptr;
}

bool FollowBelongsToGroup(CONCEPT* node, CONCEPT* a, CONCEPT* b)
{
    if (!a || !b)
        return true;
    CONCEPT* groupAction = Handle(node, AX_groupAction);
    return FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
               if ((slot != 0 && slot != 1) || !LinkIsA(r, a) || !LinkIsA(r, groupAction))
                   return false;
               CONCEPT* link = EndConcept(r, 1);
               return FindOwnRelation(link, [&](RELATION* q, int32_t) {
                          CONCEPT* ql = EndConcept(q, 1);
                          return LinkIsA(q, b) && ql && (ql->conceptFlags & 0x400);
                      }) != nullptr;
           }) != nullptr;
}

CONCEPT* GetLinkModel(CONCEPT* node, CONCEPT* word)
{
    if (!IsIndividual(node))
        return node;
    if (word && QueryLink(word, Handle(node, AX_meanAction), node, nullptr, 1))
        return node;
    return CONCEPT::GetEffectiveParent(node);
}

void AddPrecedingWords(CONCEPT* element, CONCEPT* word, CONCEPT* group, GENERATED_WORD_GROUP* target)
{
    (void)word;
    if (!element || !group || !target)
        return;
    // Earliest first: the chain is walked back, then written forwards.
    CONCEPT* chain[kChainLimit];
    int32_t count = 0;
    for (CONCEPT* t = PrecedingWordInGroup(element, group); t && count < kChainLimit;
         t = PrecedingWordInGroup(t, group)) {
        bool seen = false;
        for (int32_t i = 0; i < count; ++i)
            seen = seen || chain[i] == t;
        if (seen || t == element)
            break;
        chain[count++] = t;
    }
    for (int32_t i = count - 1; i >= 0; --i)
        target->AddWord(ASSOCIATION::GetInterface(chain[i]), chain[i]);
}

//-------------------------------------------------------------------------
// [SECTION] Noun groups
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::WantsRelativeClause(const GENERATED_WORD_GROUP* group) const
{
    if (!group)
        return false;
    return (group == pSubjectGroup && (uGenFlags & GF_RELATIVE_ON_SUBJECT)) ||
           (group == pTargetGroup && (uGenFlags & GF_RELATIVE_ON_TARGET));
}

bool GENERATED_SENTENCE::IsIdentifiable(CONCEPT* element, ASSOCIATION* form, GENERATED_WORD_GROUP* group,
                                        CONCEPT* meaningConcept)
{
    if (!element)
        return false;
    if (WantsRelativeClause(group))
        return true;
    CONCEPT* meaning = meaningConcept ? meaningConcept : (form ? CONCEPT::GetInterface(form) : nullptr);
    CONCEPT* mean = Handle(element, AX_meanAction);
    if (meaning && mean && FindOwnRelation(meaning, [&](RELATION* r, int32_t slot) {
            return (slot == 0 || slot == 1) && LinkIsA(r, mean) && EndConcept(r, 2) == element;
        }))
        return true;
    RELATION* said = pRelation;
    return FindOwnRelation(element, [&](RELATION* r, int32_t slot) {
               CONCEPT* link = EndConcept(r, 1);
               return slot == 0 && r != said && link && !(link->conceptFlags & kConceptInheritanceLink) &&
                      !(link->conceptFlags & 0x1000);
           }) != nullptr ||
           IsKnownConcept(element);
}

GENERATED_WORD_GROUP* GENERATED_SENTENCE::GetRoleGroup(uint32_t role)
{
    switch (role) {
    case GR_INDIRECT_OBJECT: return pTargetGroup;
    case GR_DIRECT_OBJECT: return pFourthGroup;
    case GR_SUBJECT: return pSubjectGroup;
    case GR_ACTION: return pVerbGroup;
    default: return nullptr;
    }
}

void ReleaseGrammarAccesses(MEMORY* memory)
{
    if (!memory || !memory->grammarAccesses)
        return;
    for (int32_t i = GX_COUNT - 1; i >= 0; --i)
        delete memory->grammarAccesses[i];
    delete[] memory->grammarAccesses;
    memory->grammarAccesses = nullptr;
}
