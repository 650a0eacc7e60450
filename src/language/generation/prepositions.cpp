// Prepositions and noun complements: the role marker that introduces a
// group (the preposition a word meaning the role leads to), the preposition
// of a link, a noun's complement and its strongest qualifier (an agreeing
// adjective or a complement); also the word groups the complements get
// and the nominal model that orders a noun group (see generated_sentence.h).
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Role markers
// [SECTION] Complements and qualifiers
// [SECTION] Concept groups
// [SECTION] The nominal model
#include "language/generation/generated_sentence.h"

#include "core/frame_array.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/utterance_meanings.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/subject_index.h"

#include <algorithm>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// A relation that may give a concept its strongest qualifier.
struct QUALIFIER_CANDIDATE {
    RELATION* relation;
    float weight;
    int32_t position; // of the concept's record in its array
};

// visit(relation, position of the record) for each live relation of which
// the concept is the subject: through its index of its records other than
// its children's and its link records when it keeps one that matches the
// array, else along the array.
template <typename VISIT>
void ForEachOwnSubjectEnd(CONCEPT* node, VISIT visit)
{
    FRAME_ARRAY<COMPLETE_RELATION*> indexed = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
    if (GatherFromSoundSubjectIndex(node, indexed, [](const COMPLETE_RELATION* entry) {
            return entry->EndIndex() == 0 && entry->relation && !IsDestroyedElement(entry->relation);
        })) {
        for (COMPLETE_RELATION* entry : indexed)
            visit(entry->relation, entry->Position());
        return;
    }
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (relation && !IsDestroyedElement(relation) && entry->EndIndex() == 0)
            visit(relation, i);
    }
}

// Bound of the walks: a chain of markers or elements that loops ends here.
constexpr int32_t kMarkerWalkLimit = 256;
constexpr uint32_t kPlaceholderConcept = 0x1;
// A link whose step towards a preposition the marker may take.
constexpr uint32_t kMarkerStepLinkFlag = 0x400;
// A link said by an adjective of its result.
constexpr uint32_t kAdjectiveLink = 0x1000;
// Index of the result among a link's sub-elements.
constexpr int32_t kResultElement = 5;
// How far up its classes a link's allowed marker steps are looked for.
constexpr int32_t kFrameDepth = 16;

CONCEPT* Access(MEMORY* memory, ACCESS_INDEX name)
{
    return memory ? memory->GetAccessConcept(name) : nullptr;
}

CONCEPT* GrammarConcept(MEMORY* memory, GRAMMAR_ACCESS_INDEX name)
{
    return memory ? memory->GetGrammarConcept(name) : nullptr;
}

// The link carries the concept flag, itself or as the instance of its class.
bool CarriesFlag(CONCEPT* link, uint32_t flag)
{
    CONCEPT* cls = link ? CONCEPT::GetEffectiveParent(link) : nullptr;
    return link && ((link->conceptFlags & flag) || (cls && (cls->conceptFlags & flag)));
}

// Calls visit(X) for the concept and its ancestors, nearest first, until it
// answers true; each concept once.
template <typename VISIT>
void ForSelfAndAncestors(CONCEPT* node, VISIT visit)
{
    CONCEPT* queue[kMarkerWalkLimit];
    int32_t count = 0;
    if (node)
        queue[count++] = node;
    for (int32_t at = 0; at < count; ++at) {
        if (visit(queue[at]))
            return;
        int32_t next = 0;
        while (CONCEPT* parent = CONCEPT::NextPlainParentConcept(queue[at], &next)) {
            bool seen = false;
            for (int32_t i = 0; i < count && !seen; ++i)
                seen = queue[i] == parent;
            if (!seen && count < kMarkerWalkLimit)
                queue[count++] = parent;
        }
    }
}

// The frame holds, as subject or link of one of its own relations, a link
// of flag 0x400 towards a class the step's link is a kind of. The records
// the frame is the link of (thousands for a common link) all have the frame
// as their link: they are read only when the frame carries the flag.
bool FrameAllowsStep(CONCEPT* frame, CONCEPT* stepLink)
{
    auto allows = [&](RELATION* a) {
        CONCEPT* target = EndConcept(a, 2);
        return CarriesFlag(EndConcept(a, 1), kMarkerStepLinkFlag) && target && CONCEPT::IsA(stepLink, target);
    };
    if (AnyOwnSubjectRelation(frame, allows))
        return true;
    if (!CarriesFlag(frame, kMarkerStepLinkFlag))
        return false;
    return FindOwnRelation(frame, [&](RELATION* a, int32_t slot) { return slot == 1 && allows(a); }) != nullptr;
}

// The word may lead to a marker: one of its own relations, as subject or
// link, goes through a kind of followAction, the only steps the marker
// search takes (FindRoleMarkerWord). A role's class is meant by a word group
// of every sentence that said it, each with a few records and none of them
// a step: they are passed over on those few records before the costlier
// tests. A word with an index of its records is not read here: it may.
bool MayStepToMarker(CONCEPT* word, LINK_KIND& following)
{
    if (!word || word->subjectIndexed)
        return true;
    return FindOwnRelationAt(word, 0x3, [&](RELATION* r, int32_t) { return following(r); }) != nullptr;
}

// The first of the node's relations <node, meanAction, target> (node as
// subject or link), or null.
RELATION* OwnMeaning(CONCEPT* node, CONCEPT* mean)
{
    return FindOwnRelationAt(node, 0x3, [&](RELATION* r, int32_t slot) { return (slot == 0 || slot == 1) && LinkIsA(r, mean); });
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Role markers
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::AddRoleMarker(GENERATED_WORD_GROUP* group, RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* node = group ? group->pConcept : nullptr;
    CONCEPT* link = EndConcept(relation, 1);
    if (!memory || !node || !link)
        return;
    const float truth = relation->data.fTruth;
    int32_t i = -1;
    if (node == link)
        i = 1;
    else if (IsAByTruth(link, Access(memory, AX_geoPosAction), truth) ||
             IsAByTruth(link, GrammarConcept(memory, GX_moveAction), truth))
        i = (node->conceptFlags & kPlaceholderConcept) ? GetEndIndex(this, node, relation) : FindPlaceEndIndex(node, relation);
    else
        i = GetEndIndex(this, node, relation);
    if (i < 0 || i == 1)
        return;
    // The link's own definition first: a childless action counts as an
    // instance for GetLinkModel, which would give the generic roles.
    RELATION* model = RELATION::Cast(link);
    if (!model)
        model = RELATION::Cast(GetLinkModel(link));
    CONCEPT* role = model ? EndConcept(model, i) : nullptr;
    if (!role)
        return;

    CONCEPT* verbClass = GrammarConcept(memory, GX_verb);
    CONCEPT* conjugated = GrammarConcept(memory, GX_conjugatedVerb);
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    RELATION* said = RELATION::Cast(node);
    const bool action = node->conceptFlags & kConceptAction;
    // The words that mean the role or a class it is a kind of.
    const int32_t wordsBefore = group->aWords.count;
    // A role's class has a record for each of its instances, one more with
    // every sentence said: its meanings, in the order of its records, are
    // read apart from them (NextWordMeaning).
    LINK_KIND following(Access(memory, AX_followAction));
    ForSelfAndAncestors(role, [&](CONCEPT* x) {
        ASSOCIATION* chosen = nullptr;
        const auto marks = [&](CONCEPT* w) {
            if (w == role || !MayStepToMarker(w, following))
                return false;
            const bool verbMarker = verbClass && CONCEPT::IsA(w, verbClass);
            if (verbMarker != action)
                return false;
            // A clause of the subject's own ("je veux manger"), a kind of
            // action among them, takes no conjugated-verb marker; nor does
            // an action that is no relation, said by its infinitive alone
            // ("ne veut pas acheter"), whose doer is the subject's.
            const bool ownClause =
                said ? subject && (EndConcept(said, 0) == subject || IsActionKindDefinition(node)) : action;
            if (ownClause && conjugated && CONCEPT::IsA(w, conjugated))
                return false;
            if (!RoleAcceptsConcept(w, node, role))
                return false;
            ASSOCIATION* marker = nullptr;
            if (!RoleMarkerWordOf(w, link, &marker) || !marker)
                return false;
            chosen = marker;
            return true;
        };
        int32_t at = 0;
        bool meant = false;
        while (CONCEPT* w = !meant ? NextWordMeaning(x, &at) : nullptr)
            meant = marks(w);
        // The marker of the first meaning in the records' order.
        if (meant)
            group->AddWord(chosen, role);
        return meant;
    });
    // A person as the place is said after "chez" instead of "\xE0" ("Je vais
    // chez le m\xE9" "decin").
    if (group->aWords.count == wordsBefore + 1) {
        GENERATED_WORD* marker = group->aWords[wordsBefore];
        const char* text = marker && marker->pWordForm ? marker->pWordForm->szText : "";
        if (std::strcmp(text, "a") == 0 || std::strcmp(text, "\xE0") == 0)
            if (ASSOCIATION* form = PersonPlacePreposition(memory, link, node, truth))
                group->SetWordAt(wordsBefore, form, role, form->szText);
    }
    // The place a position points to, which no role marker introduces, is
    // introduced by the preposition that says the position itself ("sur
    // une route", "après le camion"): the verb of a position says no place.
    if (group == pTargetGroup && group->aWords.count == wordsBefore && i == 2 &&
        IsAByTruth(link, Access(memory, AX_geoPosAction), truth))
        if (ASSOCIATION* preposition = ChoosePreposition(link, node))
            group->AddWord(preposition, role);
}

bool GENERATED_SENTENCE::FindRoleMarkerWord(CONCEPT* marker, CONCEPT* link, ASSOCIATION** found, int32_t* firstPass)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* follow = Access(memory, AX_followAction);
    CONCEPT* mean = Access(memory, AX_meanAction);
    CONCEPT* wordClass = Access(memory, AX_word);
    if (!marker || !link || !follow || !found || !firstPass)
        return false;
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    bool success = false;
    LINK_KIND following(follow);
    bool stepAsked = false;
    CONCEPT* askedStepLink = nullptr;
    bool stepAllowed = false;
    // The link allows a step through the step's link: it (or a class it
    // inherits from: the motion verbs share moveAction's steps) holds the
    // step's link through a relation of flag 0x400 whose target the step's
    // link is a kind of.
    // (A relation's link may be its own instance of the class named.)
    const auto linkAllows = [&](CONCEPT* stepLink) {
        bool allowed = false;
        CONCEPT* frame = link;
        for (int32_t depth = 0; frame && !allowed && depth < kFrameDepth; ++depth) {
            allowed = FrameAllowsStep(frame, stepLink);
            frame = CONCEPT::GetEffectiveParent(frame);
        }
        return allowed;
    };
    // A common word follows another in every sentence that said it, through
    // followAction itself: when the link allows no such step, those records
    // are passed over together.
    int32_t plainFollowAllowed = -1;
    const auto passes = [&](CONCEPT* l) {
        if (!following.Link(l))
            return false;
        if (l != follow)
            return true;
        if (plainFollowAllowed < 0)
            plainFollowAllowed = linkAllows(follow) ? 1 : 0;
        return plainFollowAllowed == 1;
    };
    // The word is an end of a record for every sentence that said it; its
    // steps are the few of its records through a kind of followAction.
    FindOwnRelationThrough(marker, passes, [&](RELATION* s, int32_t) {
        CONCEPT* y = EndConcept(s, 2);
        CONCEPT* stepLink = EndConcept(s, 1);
        ASSOCIATION* yForm = ASSOCIATION::GetInterface(y);
        if (!y || (!yForm && !CONCEPT::IsWordGroup(y)))
            return false;
        // The answer depends on the step's link alone: the marker's steps,
        // one more with each sentence that said the word, mostly share it.
        if (!stepAsked || askedStepLink != stepLink) {
            stepAsked = true;
            askedStepLink = stepLink;
            stepAllowed = linkAllows(stepLink);
        }
        if (!stepAllowed)
            return false;
        // A step towards a verb's own marker: taken when the verb of the verb
        // group is the one the step means.
        if (RELATION* meaning = OwnMeaning(y, mean); meaning && pVerbGroup && pVerbGroup->pConcept &&
                                                      IsAByTruth(pVerbGroup->pConcept, EndConcept(meaning, 2), truth) &&
                                                      !FormHas(yForm, bPrep)) {
            CONCEPT* locution = nullptr;
            int32_t at = 0;
            CONCEPT* verb = FindVerb(&locution, {}, pVerbGroup->pConcept, &at);
            if (*firstPass && verb && (locution ? locution : verb) == EndConcept(meaning, 0)) {
                *found = ASSOCIATION::GetInterface(EndConcept(s, 0));
                success = true;
                return true;
            }
            if (verb)
                *firstPass = 0;
        }
        if (wordClass && CONCEPT::IsA(y, wordClass) && FormHas(yForm, bPrep.Or(bConjunction))) {
            if (FindRoleMarkerWord(y, link, found, firstPass))
                success = true;
            if (*firstPass) {
                *found = yForm;
                *firstPass = 0;
                success = true;
            }
            return success;
        }
        return false;
    });
    return success;
}

// The groups of a sentence ask for the markers of the same words (the
// meanings of the classes their roles share), each a walk of the word's
// records, one more with every sentence that said it.
bool GENERATED_SENTENCE::RoleMarkerWordOf(CONCEPT* marker, CONCEPT* link, ASSOCIATION** found)
{
    ROLE_MARKERS& kept = roleMarkers;
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    const bool nameGiven = (uGenFlags & GF_NAME_GIVEN) != 0;
    const uint32_t generation = RelationGeneration();
    if (kept.generation != generation || kept.relation != pRelation || kept.verb != verb ||
        kept.nameGiven != nameGiven) {
        kept.generation = generation;
        kept.relation = pRelation;
        kept.verb = verb;
        kept.nameGiven = nameGiven;
        kept.count = 0;
    }
    for (int32_t i = 0; i < kept.count; ++i)
        if (kept.words[i] == marker && kept.links[i] == link) {
            *found = kept.found[i];
            return kept.success[i];
        }
    ASSOCIATION* word = nullptr;
    int32_t first = 1;
    const bool success = FindRoleMarkerWord(marker, link, &word, &first);
    if (kept.count < ROLE_MARKERS::kKept && RelationGeneration() == generation) {
        kept.words[kept.count] = marker;
        kept.links[kept.count] = link;
        kept.found[kept.count] = word;
        kept.success[kept.count++] = success;
    }
    *found = word;
    return success;
}

bool GENERATED_SENTENCE::RoleAcceptsConcept(CONCEPT* marker, CONCEPT* node, CONCEPT* role)
{
    CONCEPT* mean = Access(MemoryOf(this), AX_meanAction);
    bool restricted = false;
    // A restriction is a plain meaning: a marker's own kind of meaning
    // (<marker, townLiveMeaning, liveTarget>) names the role it introduces,
    // which the end of a said relation is a kind of whatever its class.
    const bool accepted = FindOwnRelationAt(marker, 0x3, [&](RELATION* r, int32_t slot) {
                              CONCEPT* y = EndConcept(r, 2);
                              if ((slot != 0 && slot != 1) || EndConcept(r, 1) != mean || !y ||
                                  ASSOCIATION::GetInterface(y) || y == role)
                                  return false;
                              restricted = true;
                              return node && CONCEPT::IsA(node, y) != 0;
                          }) != nullptr;
    return accepted || !restricted;
}

ASSOCIATION* PersonPlacePreposition(MEMORY* memory, CONCEPT* link, CONCEPT* place, float truth)
{
    CONCEPT* person = Access(memory, AX_person);
    if (!link || !place || !person || !CONCEPT::IsA(place, person))
        return nullptr;
    if (!IsAByTruth(link, Access(memory, AX_geoPosAction), truth) &&
        !IsAByTruth(link, GrammarConcept(memory, GX_moveAction), truth))
        return nullptr;
    CONCEPT* chez = FindWordConcept(memory, "chez", 0, nullptr);
    return chez ? ASSOCIATION::GetInterface(chez) : nullptr;
}

ASSOCIATION* GENERATED_SENTENCE::ChoosePreposition(CONCEPT* link, CONCEPT* target)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* mean = Access(memory, AX_meanAction);
    CONCEPT* action = Access(memory, AX_Action);
    CONCEPT* situation = Access(memory, AX_situationAction);
    CONCEPT* follow = Access(memory, AX_followAction);
    if (!link || !mean)
        return nullptr;
    // A said relation's link is its own instance of the link class: the
    // class's prepositions are its own.
    if (!IsMeantByWord(link))
        link = GetLinkModel(link);
    RITER forms(link, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kMarkerWalkLimit; ++step) {
        ASSOCIATION* w = GetWordFormOfConcept(link, &forms, bPrep, 0);
        if (!w)
            return nullptr;
        // A contracted article (au, aux) is no preposition of its own: the
        // noun group writes the article and the text contracts the two.
        if (FormHas(w, bArticle))
            continue;
        CONCEPT* q = AsConcept(w);
        // The role the preposition's word means in an action's relation.
        CONCEPT* role = nullptr;
        FindOwnRelation(q, [&](RELATION* r, int32_t slot) {
            RELATION* meant = RELATION::Cast(EndConcept(r, 2));
            if (slot != 0 || !LinkIsA(r, mean) || !meant || (action && !CONCEPT::IsA(EndConcept(r, 2), action)))
                return false;
            role = EndConcept(meant, 2);
            return role != nullptr;
        });
        bool constrained = false, accepted = false;
        FindOwnRelation(role, [&](RELATION* b, int32_t slot) {
            CONCEPT* x = EndConcept(b, 0);
            if (slot != 2 || !LinkIsA(b, mean) || !x || ASSOCIATION::GetInterface(x) || CONCEPT::IsWordGroup(x))
                return false;
            // The marker's constraint: a situation of the meaning's link that
            // follows towards this preposition's word.
            CONCEPT* bLink = EndConcept(b, 1);
            FindOwnRelation(bLink, [&](RELATION* s, int32_t sSlot) {
                RELATION* followed = RELATION::Cast(EndConcept(s, 2));
                if (sSlot != 0 || !LinkIsA(s, situation) || !followed || !LinkIsA(followed, follow) ||
                    EndConcept(followed, 2) != q)
                    return false;
                constrained = true;
                accepted = accepted || RoleAcceptsConcept(x, target, role);
                return accepted;
            });
            return accepted;
        });
        if (!constrained || accepted)
            return w;
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Complements and qualifiers
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::RealiseComplement(RELATION* relation, GENERATED_WORD_GROUP* group, bool useGroup,
                                           int32_t* adjectivePosition)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* link = EndConcept(relation, 1);
    if (!memory || !link || !group)
        return;
    GENERATED_WORD_GROUP* into = group;
    if (!useGroup) {
        into = CreateConceptGroup(relation, link, 0);
        if (!into)
            return;
        into->LinkBetween(group, group->pNext);
    }
    if (ASSOCIATION* preposition = ChoosePreposition(link, EndConcept(relation, 2)))
        into->AddWord(preposition, link);
    else if (GENERATED_WORD* empty = into->AddEmptyWord())
        empty->pConcept = link;

    // The link is the result of an action a noun says (la vente de...).
    CONCEPT* result = Access(memory, AX_resultAction);
    RELATION* produced = result ? QuerySubject(nullptr, result, link, nullptr, 1) : nullptr;
    if (ASSOCIATION* noun = EndConcept(produced, 0) ? GetWordFormOfConcept(EndConcept(produced, 0), nullptr, bNoun, 1)
                                                    : nullptr) {
        into->AddWord(noun, link);
        return;
    }
    CONCEPT* target = EndConcept(relation, 2);
    if (!target)
        return;
    ASSOCIATION* noun = GetWordFormOfConcept(target, nullptr, bNoun, 1);
    if (!noun)
        noun = GetWordFormOfConcept(target, nullptr, bPropername, 1);
    // The noun is the new group's head word (not yet one of its words), as
    // the clause's groups have theirs: an individual has no word of its own.
    if (noun && !useGroup && into->AddHeadWord(noun, target)) {
        --into->aWords.count;
        // The group keeps the concept it was made for: its meaning is what
        // ties it to the utterance, and the text stops at a group not tied.
        into->pConcept = link;
    }
    WORD_FLAGS_t mask = RealiseNounGroup(target, into);
    RealiseWord(this, noun, target, into, &mask);
    AddStrongestQualifier(into, target, adjectivePosition, &mask);
}

void GENERATED_SENTENCE::AddStrongestQualifier(GENERATED_WORD_GROUP* group, CONCEPT* node, int32_t* adjectivePosition,
                                               WORD_FLAGS_t* mask)
{
    if (!group || !node)
        return;
    // A qualifier tells one thing from the others its class's word names
    // ("le chat avec une pomme"). A concept a word of its own names needs
    // none: the word says which it is, and a class's relations hold of all
    // its members ("les boulangers" are all in a bakery).
    if (IsNamedByWords(node))
        return;
    int32_t unusedPosition = 0;
    int32_t* A = adjectivePosition ? adjectivePosition : &unusedPosition;
    // The strongest is the heaviest qualifying relation, the first in the
    // concept's order among equals. The speaker is the subject of a relation
    // for every sentence said, whose link's word forms each cost a search:
    // the candidates are asked heaviest first, and the first that qualifies
    // is the answer.
    FRAME_ARRAY<QUALIFIER_CANDIDATE> candidates = FRAME_ARRAY<QUALIFIER_CANDIDATE>::CreateReserved(16);
    ForEachOwnSubjectEnd(node, [&](RELATION* r, int32_t position) {
        CONCEPT* link = EndConcept(r, 1);
        if (!link || (link->conceptFlags & kConceptInheritanceLink))
            return;
        // The relation's power is its weight; none above 0 is never the strongest.
        const float weight = INTERFACEABLE::GetWeight(r);
        if (weight > 0.0f)
            *candidates.Push() = {r, weight, position};
    });
    std::sort(candidates.begin(), candidates.end(), [](const QUALIFIER_CANDIDATE& a, const QUALIFIER_CANDIDATE& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.position < b.position;
    });
    RELATION* best = nullptr;
    for (const QUALIFIER_CANDIDATE& candidate : candidates) {
        CONCEPT* link = EndConcept(candidate.relation, 1);
        // An attribute qualifies by its ordered adjective; any other link by
        // a preposition among its word forms, while no adjective is placed.
        const bool qualifies = (link->conceptFlags & kAdjectiveLink)
                                   ? HasOrderedAdjective(link, A)
                                   : !*A && GetWordFormOfConcept(link, nullptr, bPrep, 1) != nullptr;
        if (qualifies) {
            best = candidate.relation;
            break;
        }
    }
    if (!best)
        return;
    CONCEPT* link = EndConcept(best, 1);
    if (link->conceptFlags & kAdjectiveLink) {
        CONCEPT* quality = CONCEPT::GetSubElement(link, kResultElement, 0);
        ASSOCIATION* adjective = quality ? GetWordFormOfConcept(quality, nullptr, bAdjective, 1) : nullptr;
        if (GENERATED_WORD* word = adjective ? group->AddWord(adjective, link) : nullptr)
            ApplyAdjectiveAgreement(word, group, mask ? *mask : WORD_FLAGS_t{});
    } else if (!*A) {
        RealiseComplement(best, group, false, nullptr);
    }
}

void GENERATED_SENTENCE::ApplyAdjectiveAgreement(GENERATED_WORD* word, GENERATED_WORD_GROUP*, WORD_FLAGS_t mask)
{
    // The agreement rules of every written word: no second "e", no "s"
    // after s or x.
    AppendAgreement(word, mask.Shares(bGenderF), mask.Shares(bPers3P));
}

bool GENERATED_SENTENCE::HasOrderedAdjective(CONCEPT* link, int32_t* adjectivePosition)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* mean = Access(memory, AX_meanAction);
    CONCEPT* follow = Access(memory, AX_followAction);
    CONCEPT* quality = link ? CONCEPT::GetSubElement(link, kResultElement, 0) : nullptr;
    CONCEPT* subject = link ? CONCEPT::GetSubElement(link, 0, 0) : nullptr;
    if (!quality || !mean || !follow)
        return false;
    const bool after = adjectivePosition && *adjectivePosition;
    return FindOwnRelation(quality, [&](RELATION* m, int32_t slot) {
               CONCEPT* w = EndConcept(m, 0);
               if (slot == 0 || !LinkIsA(m, mean) || !FormHas(ASSOCIATION::GetInterface(w), bAdjective))
                   return false;
               return FindOwnRelation(w, [&](RELATION* f, int32_t fSlot) {
                          if (!LinkIsA(f, follow))
                              return false;
                          CONCEPT* y = nullptr;
                          if (after && (fSlot == 0 || fSlot == 1))
                              y = EndConcept(f, 2);
                          else if (!after && (fSlot == 2 || fSlot == 3))
                              y = EndConcept(f, 0);
                          if (!y || !subject)
                              return false;
                          return FindOwnRelation(subject, [&](RELATION* h, int32_t hSlot) {
                                     if (hSlot == 0)
                                         return false;
                                     for (int32_t end = 0; end < 4; ++end)
                                         if (end != hSlot && EndConcept(h, end) == y)
                                             return true;
                                     return false;
                                 }) != nullptr;
                      }) != nullptr;
           }) != nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Concept groups
//-------------------------------------------------------------------------

GENERATED_WORD_GROUP* GENERATED_SENTENCE::CreateConceptGroup(RELATION* relation, CONCEPT* node, int32_t flag)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* nominal = Access(memory, AX_nominalGR);
    GENERATED_WORD_GROUP* group = memory ? GENERATED_WORD_GROUP::Create(memory) : nullptr;
    if (!group)
        return nullptr;
    group->pConcept = node;
    CONCEPT* groupConcept = nominal ? memory->CreateConcept(nominal, nullptr, 0, 1.0f) : nullptr;
    RELATION* meaning = groupConcept && node ? AddMeaning(groupConcept, node, 0) : nullptr;
    if (meaning) {
        if (flag == 0)
            meaning->data.flags |= 0x10;
        else
            meaning->data.flags &= ~0x10u;
        if (CONCEPT* face = GetOrCreateRelationConcept(meaning, nullptr); face && pUtterance)
            AddSituation(pUtterance, face, 1.0f, 0);
    }
    AddMeaningSituations(node);
    if (paRelationChain && relation)
        *paRelationChain->Push() = relation;
    if (groupConcept)
        INTERFACEABLE::Attach(groupConcept, group, 0);
    return group;
}

void GENERATED_SENTENCE::AddMeaningSituations(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* mean = Access(memory, AX_meanAction);
    CONCEPT* wordGroup = Access(memory, AX_wordGroup);
    CONCEPT* situation = Access(memory, AX_situationAction);
    if (!node || !pUtterance || !mean || !wordGroup || !situation)
        return;
    // Each face is asked once: the situation added for one is no answer
    // for another.
    const UTTERANCE_SITUATIONS situated(pUtterance, situation);
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        CONCEPT* face = EndConcept(r, 1);
        if (slot != 2 || !LinkIsA(r, mean) || !CONCEPT::IsA(EndConcept(r, 0), wordGroup) || !IsIndividual(face))
            return false;
        if (!situated.Holds(face))
            AddSituation(pUtterance, face, 1.0f, 0);
        return false;
    });
}

//-------------------------------------------------------------------------
// [SECTION] The nominal model
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::RealiseNominalModel(GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* node = group ? group->pConcept : nullptr;
    if (!memory || !group)
        return;
    WORD_FLAGS_t unused;
    WORD_FLAGS_t& M = mask ? *mask : unused;
    if (group == pTargetGroup && (uGenFlags & GF_ATTRIBUTE_LINK) && node && (node->conceptFlags & kConceptAction))
        return;
    CONCEPT* model = FindNominalModel();
    const int32_t before = group->aWords.count;

    // The role marker, unless the end is asked or its word refuses one
    // (<word, followAction, preposition> of truth -1). Only a question
    // placeholder is asked: the kind of question is found for any place a
    // position link points to, which would leave every such place without
    // its marker in front ("dans une rue", not "une rue dans").
    CONCEPT* whWord = Access(memory, AX_whWord);
    const bool asked = node && ((node->conceptFlags & kPlaceholderConcept) || (whWord && CONCEPT::IsA(node, whWord)));
    // The question word holds the role itself (o\xF9, not "o\xF9 \xE0"): neither
    // marker is written for it.
    const bool questioned = asked && GetWhKind(pRelation, node);
    if (node && !questioned) {
        CONCEPT* follow = Access(memory, AX_followAction);
        CONCEPT* preposition = GrammarConcept(memory, GX_preposition);
        int32_t at = 0;
        CONCEPT* word = NextWordMeaning(node, &at);
        const bool refuses = word && FindOwnRelation(word, [&](RELATION* r, int32_t slot) {
                                 return slot == 0 && LinkIsA(r, follow) && EndConcept(r, 2) == preposition &&
                                        r->data.fTruth == -1.0f;
                             });
        if (!refuses)
            AddRoleMarker(group, pRelation);
    }
    // One role marker per group: the model's preposition element writes it
    // only when none was written in front of the group.
    const bool marked = group->aWords.count > before;
    if (!model)
        return;

    CONCEPT* determiner = GrammarConcept(memory, GX_determiner);
    CONCEPT* noun = GrammarConcept(memory, GX_noun);
    CONCEPT* preposition = GrammarConcept(memory, GX_preposition);
    CONCEPT* adjective = GrammarConcept(memory, GX_adjective);
    int32_t nounWritten = 0;
    CONCEPT* element = FirstElementInOrder(model);
    for (int32_t step = 0; element && step < kMarkerWalkLimit; ++step) {
        if (determiner && CONCEPT::IsA(element, determiner)) {
            M = M.Or(RealiseNounGroup(node, group, &nounWritten));
        } else if (noun && CONCEPT::IsA(element, noun) && !nounWritten) {
            RealiseWord(this, group->pHeadWord ? group->pHeadWord->pWordForm : nullptr, node, group, &M);
            nounWritten = 1;
        } else if (preposition && CONCEPT::IsA(element, preposition)) {
            if (!marked && !questioned)
                AddRoleMarker(group, pRelation);
        } else if (adjective && CONCEPT::IsA(element, adjective)) {
            int32_t position = 0;
            AddStrongestQualifier(group, node, &position, &M);
        }
        element = NextElementInOrder(element, model);
    }
}
