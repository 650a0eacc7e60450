// Clause structure: the generation flags and the relation chain, the
// sentence model applied to the relation (the word-group concepts of its
// ends linked in model order inside the memory, as situations of the
// utterance) and the chain of word groups built from them, with the end of
// the relation each group says (see generated_sentence.h).
//
// A sentence kind K holds its model as situations: <K, situationAction, L>
// for each link L of the model relations <A, L, B> (A follows B) between
// model elements, an element meaning a role (Actor, Action, Target, Packet)
// or being a fixed word. The first situation's L stands for a model
// relation, from which the walk finds the element that follows no other.
//
// Index of this file:
// [SECTION] End indexes
// [SECTION] Concepts to name
// [SECTION] Generation flags and the relation chain
// [SECTION] Sentence models
// [SECTION] The group chain
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/meaning_words.h"
#include "language/generation/own_relations.h"
#include "language/generation/utterance_meanings.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/subject_index.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Bound of the walks along model and group chains: a chain that loops ends here.
constexpr int32_t kWalkLimit = 256;
constexpr uint32_t kPlaceholder = 0x1;
// The link of the relation that makes a meaning one of the utterance's.
constexpr uint32_t kMarkerStepLink = 0x400;

// visit(relation) for each live relation that places at the concept (its
// link a kind of position, the concept not its subject), in array order,
// until it answers true. A place said in a long dialog has a record for each
// of its instances and each word group that meant it: a concept that is no
// position itself is the link of none of the relations sought, and its
// index of its other records, by link, gives those of the positions alone.
template <typename VISIT>
void ForEachPlacingRelation(CONCEPT* node, LINK_KIND& placing, VISIT visit)
{
    if (!node)
        return;
    if (!placing.Link(node)) {
        FRAME_ARRAY<COMPLETE_RELATION*> found = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
        if (GatherIndexedEndsByLink(
                node, found, [&](const LINK_GROUP& group) { return placing.Link(CONCEPT::Cast(group.link)); },
                [](const COMPLETE_RELATION* entry) {
                    return entry->EndIndex() != 0 && entry->relation && !IsDestroyedElement(entry->relation);
                })) {
            for (COMPLETE_RELATION* entry : found)
                if (visit(entry->relation.Get()))
                    return;
            return;
        }
    }
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) { return slot != 0 && placing(r) && visit(r); });
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] End indexes
//-------------------------------------------------------------------------

int32_t GENERATED_SENTENCE::FindPlaceEndIndex(CONCEPT* place, RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    if (!relation)
        relation = pRelation;
    if (!place || !geoPos || !relation)
        return GetEndIndex(this, place, relation);
    // The last end of the relation placed at the place: <place, geoPos, X>.
    LINK_KIND placing(geoPos);
    // The placing relations whose target is one of the relation's ends, read
    // from the ends' records; complete unless every relation is walked.
    FRAME_ARRAY<RELATION*> placings = FRAME_ARRAY<RELATION*>::CreateReserved(8);
    bool walkAll = false;
    // Among those, the one from is the subject of whose record stands last
    // in from's array. False when a record's position word went stale: the
    // caller walks from's records.
    const auto placedFromEnds = [&](CONCEPT* from, int32_t* index) {
        *index = -1;
        int32_t last = -1;
        for (RELATION* r : placings) {
            if (EndConcept(r, 0) != from || IsDestroyedElement(r))
                continue;
            COMPLETE_RELATION* own = r->FindEndEntry(0);
            const int32_t position = own && own->relation == r ? IndexedEndPosition(from, own) : -1;
            if (position < 0)
                return false;
            if (position > last)
                if (const int32_t i = GetEndIndex(this, EndConcept(r, 2), relation); i != -1) {
                    last = position;
                    *index = i;
                }
        }
        return true;
    };
    const auto placedEnd = [&](CONCEPT* from) {
        int32_t index = -1;
        // The relations a concept is the link of are all of its kind: when
        // that is no position, only those it is the subject of can place.
        if (!placing.Link(from)) {
            // A thing said in a long dialog is the subject of a relation for
            // each time it was said: only a relation placing it at one of
            // the ends can answer, and the ends' few placing records hold
            // every one of those.
            if (!walkAll && placedFromEnds(from, &index))
                return index;
            int32_t next = 0;
            while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(from, &next)) {
                RELATION* r = entry->relation;
                if (r && !IsDestroyedElement(r) && placing(r))
                    if (const int32_t i = GetEndIndex(this, EndConcept(r, 2), relation); i != -1)
                        index = i;
            }
            return index;
        }
        FindOwnRelation(from, [&](RELATION* r, int32_t slot) {
            if ((slot == 0 || slot == 1) && placing(r))
                if (const int32_t i = GetEndIndex(this, EndConcept(r, 2), relation); i != -1)
                    index = i;
            return false;
        });
        return index;
    };
    // A thing said in a long dialog is the subject of a relation for each
    // time it was said, through links of their own (their faces), and
    // placing all of them was read for each sentence. Only a concept placed
    // at one of the relation's few ends can answer: the ends' placing
    // records name them, and the thing's walk looks at those alone, in its
    // order, so the last match still wins.
    FRAME_ARRAY<CONCEPT*> placed = FRAME_ARRAY<CONCEPT*>::CreateReserved(8);
    const auto addPlaced = [&](CONCEPT* c) {
        if (c && std::find(placed.begin(), placed.end(), c) == placed.end())
            *placed.Push() = c;
    };
    // The ends GetEndIndex reads.
    int32_t ends = 0;
    for (int32_t i = 0; i < 4; ++i)
        ends += relation->data.End(i) != nullptr;
    for (int32_t i = 0; i < ends && !walkAll; ++i) {
        CONCEPT* end = EndConcept(relation, i);
        if (!end)
            continue;
        // An end that is a position is the link of every relation of its
        // kind: its records are no short list to read.
        if ((walkAll = placing.Link(end)))
            break;
        addPlaced(end); // placed at itself: its own subject record
        ForEachPlacingRelation(end, placing, [&](RELATION* r) {
            if (EndConcept(r, 2) == end) {
                addPlaced(EndConcept(r, 0));
                addPlaced(EndConcept(r, 1));
                if (std::find(placings.begin(), placings.end(), r) == placings.end())
                    *placings.Push() = r;
            }
            return false;
        });
    }
    const auto mayPlace = [&](CONCEPT* c) {
        return walkAll || std::find(placed.begin(), placed.end(), c) != placed.end();
    };
    int32_t index = mayPlace(place) ? placedEnd(place) : -1;
    // Each link is looked at once: the place's relations share a few links
    // (eatAction...), each holding every relation of its kind, and walking
    // a link again for each relation made a used memory's generation
    // quadratic.
    // The place's index tells, without its walk, that none of its
    // relations goes through a link placed at an end.
    const auto throughPlaced = [&] {
        for (CONCEPT* c : placed) {
            bool sound = false;
            const bool through =
                FirstIndexedEndOfLink(place, c, &sound, [](const COMPLETE_RELATION*) { return true; }) != nullptr;
            if (!sound || through)
                return true;
        }
        return false;
    };
    if (index == -1 && (walkAll || (placed.Count() > 0 && throughPlaced()))) {
        std::unordered_map<CONCEPT*, int32_t> seen;
        // Only the place's subject records are read: a place said in a long
        // dialog is the target of a record for each of its word groups.
        int32_t next = 0;
        while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(place, &next)) {
            RELATION* r = entry->relation;
            CONCEPT* link = r && !IsDestroyedElement(r) ? EndConcept(r, 1) : nullptr;
            if (!link || !mayPlace(link))
                continue;
            const auto [at, made] = seen.try_emplace(link, -1);
            if (made)
                at->second = placedEnd(link);
            const int32_t i = at->second;
            if (i != -1)
                index = i;
        }
    }
    return index != -1 ? index : GetEndIndex(this, place, relation);
}

//-------------------------------------------------------------------------
// [SECTION] Concepts to name
//-------------------------------------------------------------------------

CONCEPT* GENERATED_SENTENCE::FindPlaceOwner(CONCEPT* place)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    CONCEPT* owner = place;
    LINK_KIND placing(geoPos);
    ForEachPlacingRelation(place, placing, [&](RELATION* r) {
        CONCEPT* t = EndConcept(r, 0);
        if (r != pRelation && t && !(t->conceptFlags & kConceptAction))
            owner = t;
        return false;
    });
    return owner;
}

CONCEPT* GENERATED_SENTENCE::FindNameableConcept(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* wordClass = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    // A concept said in every sentence of a dialog is meant by a word group
    // of each: their few parents are asked once for the whole walk.
    LINK_KIND words(wordClass);
    if (wordClass && FindMeaningWord(node, [&](CONCEPT* w) {
            return (w->conceptFlags & kConceptInheritanceLink) ? CONCEPT::IsA(w, wordClass) != 0 : words.Link(w);
        }))
        return node;
    return FindPlaceOwner(node);
}

CONCEPT* GENERATED_SENTENCE::FindWordedConcept(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
    const auto worded = [](CONCEPT* x) {
        return FindMeaningWord(x, [](CONCEPT* w) { return ASSOCIATION::GetInterface(w) != nullptr; }) != nullptr;
    };
    if (!node || worded(node))
        return node;
    CONCEPT* found = nullptr;
    LINK_KIND placing(geoPos);
    ForEachPlacingRelation(node, placing, [&](RELATION* r) {
        CONCEPT* a = EndConcept(r, 0);
        if (!a || !(a->conceptFlags & kConceptAction))
            return false;
        CONCEPT* subject = EndConcept(RELATION::Cast(a), 0);
        if (subject && worded(subject))
            found = subject;
        return found != nullptr;
    });
    return found ? found : node;
}

//-------------------------------------------------------------------------
// [SECTION] Generation flags and the relation chain
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::SetGenerationFlags(RELATION* relation, uint32_t callerFlags)
{
    MEMORY* memory = MemoryOf(this);
    uGenFlags = callerFlags;
    uCallerFlags = callerFlags;
    if ((uGenFlags & GF_DESCRIPTION) && !(uGenFlags & GF_COMPLEMENTS))
        uGenFlags |= GF_COMPLEMENTS;
    if (!relation || !memory)
        return;
    const float truth = relation->data.fTruth;
    CONCEPT* attributeLink = memory->GetAccessConcept(AX_attributeAction);
    CONCEPT* named = EndConcept(relation, 2);
    // A proper name as the attribute is the subject's name: "Je suis
    // Pierre" reads as suivre, "je m'appelle Pierre" says it.
    const bool attribute = IsAByTruth(EndConcept(relation, 1), attributeLink, truth);
    if (attribute && named && GetWordFormOfConcept(named, nullptr, bPropername, 1)) {
        uGenFlags |= GF_NAME_GIVEN;
    } else if (attribute) {
        uGenFlags |= GF_ATTRIBUTE_LINK;
        CONCEPT* subject = EndConcept(relation, 0);
        CONCEPT* target = EndConcept(relation, 2);
        if (!(subject && target && CONCEPT::IsA(subject, target)))
            uGenFlags |= GF_SUBJECT_NOT_KIND_OF_TARGET;
        // An attribute is said in the present: "il est grand".
        uGenFlags &= ~uint64_t{GF_PAST};
    }
    if (StateWordOfLink(relation, nullptr)) {
        if (HasUnnamedAgent(relation))
            uGenFlags |= GF_PASSIVE;
        uGenFlags |= GF_STATE_OF_LINK;
        uGenFlags &= ~uint64_t{GF_PAST};
    }
    if (relation->data.flags & 0x20)
        uGenFlags |= GF_FUTURE;
    CONCEPT* ask = memory->GetGrammarConcept(GX_askAction);
    if (truth == 0.0f || (pSpeechAct && pSpeechAct == ask))
        uGenFlags |= GF_QUESTION;
    CONCEPT* command = memory->GetGrammarConcept(GX_commandToPerformAction);
    if (pSpeechAct && pSpeechAct == command)
        uGenFlags |= GF_COMMAND;
}

bool GENERATED_SENTENCE::IsInRelationChain(RELATION* relation) const
{
    if (!paRelationChain)
        return false;
    for (int32_t i = 0; i < paRelationChain->count; ++i)
        if ((*paRelationChain)[i] == relation)
            return true;
    return false;
}

void GENERATED_SENTENCE::JoinRelationChain(RELATION* relation, DYN_ARRAY<RELATION*>* callerChain,
                                           DYN_ARRAY<RELATION*>* ownChain)
{
    paRelationChain = callerChain ? callerChain : ownChain;
    if (paRelationChain && relation && !IsInRelationChain(relation))
        *paRelationChain->Push() = relation;
    pRelation = relation;
}

//-------------------------------------------------------------------------
// [SECTION] Sentence models
//-------------------------------------------------------------------------

namespace {

// What the element means: the target of its first meaning relation.
CONCEPT* MeaningOf(CONCEPT* element, CONCEPT* mean)
{
    return EndConcept(FindOwnRelation(element, [&](RELATION* r, int32_t slot) {
                          return (slot == 0 || slot == 1) && LinkIsA(r, mean);
                      }),
                      2);
}

} // namespace

CONCEPT* GENERATED_SENTENCE::FindModelStart(CONCEPT* kind)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* situation = memory ? memory->GetAccessConcept(AX_situationAction) : nullptr;
    CONCEPT* follow = memory ? memory->GetAccessConcept(AX_followAction) : nullptr;
    // The kind is the parent of every utterance said of it: its own
    // situation record is looked for among the records other than those.
    RELATION* situated = FindOwnNonChildRelation(kind, [&](RELATION* r, int32_t slot) {
        return slot == 0 && LinkIsA(r, situation) && RELATION::Cast(EndConcept(r, 2));
    });
    CONCEPT* current = EndConcept(RELATION::Cast(EndConcept(situated, 2)), 0);
    for (int32_t step = 0; current && step < kWalkLimit; ++step) {
        // An element is the parent of the word group said in its role in
        // every sentence of the kind: its own steps are asked through its
        // index.
        RELATION* next = FindOwnRelationThrough(
            current,
            [&](CONCEPT* link) { return IsLinkKind(link, follow) && IsSituationOf(kind, link, situation); },
            [](RELATION*, int32_t) { return true; });
        if (!next)
            break;
        current = EndConcept(next, 2);
    }
    return current;
}

RELATION* GENERATED_SENTENCE::NextModelLink(CONCEPT* element, CONCEPT* kind, int32_t* at)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* situation = memory ? memory->GetAccessConcept(AX_situationAction) : nullptr;
    CONCEPT* follow = memory ? memory->GetAccessConcept(AX_followAction) : nullptr;
    if (!element || !at)
        return nullptr;
    const int32_t count = element->RelationEndCount();
    while (*at < count) {
        COMPLETE_RELATION* entry = element->relationEnds[(*at)++];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (r && !IsDestroyedElement(r) && entry->EndIndex() != 0 && EndConcept(r, 0) != element &&
            LinkIsA(r, follow) && IsSituationOf(kind, EndConcept(r, 1), situation))
            return r;
    }
    return nullptr;
}

int32_t GENERATED_SENTENCE::GetEndIndexOfRole(CONCEPT* role, RELATION*, bool hasQuestionWord, int32_t questionedEnd)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !role)
        return -1;
    const bool front = hasQuestionWord && questionedEnd == 2;
    // The speaker alone is not put after the verb ("Mange-je" is no
    // French): the question keeps the statement's order and is opened by
    // "est-ce que" (ArrangeQuestion).
    const bool inverted = bSubjectIsParticipant && (uGenFlags & GF_QUESTION) && !SpeakerAloneAsked();
    struct {
        ACCESS_INDEX role;
        int32_t front, inverted, plain;
    } const table[] = {
        {AX_Actor, 2, 1, 0},
        {AX_Action, 1, 0, 1},
        {AX_Target, 0, 2, 2},
        {AX_Packet, 3, 3, 3},
    };
    for (const auto& row : table)
        if (role == memory->GetAccessConcept(row.role))
            return front ? row.front : inverted ? row.inverted : row.plain;
    return -1;
}

CONCEPT* GENERATED_SENTENCE::FindGroupConcept(CONCEPT* end, CONCEPT* utterance, int32_t index, int32_t mode)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !end)
        return nullptr;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    CONCEPT* link = EndConcept(pRelation, 1);
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    if (index != 1 && link && !(end->conceptFlags & kPlaceholder) &&
        (IsAByTruth(link, memory->GetAccessConcept(AX_geoPosAction), truth) ||
         IsAByTruth(link, memory->GetGrammarConcept(GX_moveAction), truth))) {
        CONCEPT* nameable = FindNameableConcept(end);
        end = nameable == end ? FindWordedConcept(end) : nameable;
    }
    LINK_KIND meaning(mean);
    const auto meansHere = [&](RELATION* r, int32_t slot) {
        CONCEPT* w = EndConcept(r, 0);
        CONCEPT* meaningFace = EndConcept(r, 1);
        if (slot == 0 || !meaning(r) || !w)
            return false;
        // The meaning is this utterance's: a relation of flag 0x400 holds it
        // towards the utterance.
        const bool ours = FindOwnRelation(meaningFace, [&](RELATION* u, int32_t uSlot) {
                              CONCEPT* uLink = EndConcept(u, 1);
                              if (uSlot == 0 || !uLink || !(uLink->conceptFlags & kMarkerStepLink))
                                  return false;
                              for (int32_t e = 0; e < 4; ++e) {
                                  CONCEPT* other = EndConcept(u, e);
                                  if (e != uSlot && other && utterance && CONCEPT::IsA(other, utterance))
                                      return true;
                              }
                              return false;
                          }) != nullptr;
        if (!ours)
            return false;
        if (mode == 0 && FindOwnRelation(w, [&](RELATION* f, int32_t fSlot) {
                return fSlot != 0 && LinkIsA(f, follow) && IsSituationOf(utterance, EndConcept(f, 1), situation);
            }))
            return false;
        return true;
    };
    // The meaning faces tied to the utterance by its own relations, as
    // meansHere asks: the utterance at another end of a marker step.
    const auto ties = [&](RELATION* u, int32_t slot) {
        CONCEPT* uLink = EndConcept(u, 1);
        if (slot == 0 || !uLink || !(uLink->conceptFlags & kMarkerStepLink))
            return false;
        for (int32_t e = 0; e < 4; ++e)
            if (e != slot && EndConcept(u, e) == utterance)
                return true;
        return false;
    };
    RELATION* meant = nullptr;
    // The end is the link of relations only of its own kind: when that is
    // no meaning, its children's parent relations and its link records are
    // passed over through its index.
    if (!FindUtteranceMeaning(end, utterance, meaning, ties, meansHere, &meant))
        meant = meaning.Link(end) ? FindOwnRelation(end, meansHere) : FindOwnNonChildRelation(end, meansHere);
    CONCEPT* found = EndConcept(meant, 0);
    return found;
}

int32_t GENERATED_SENTENCE::ApplySentenceModel(CONCEPT* kind, RELATION* relation, CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !relation)
        return 0;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
    CONCEPT* packet = memory->GetAccessConcept(AX_Packet);
    CONCEPT* target = memory->GetAccessConcept(AX_Target);
    CONCEPT* actor = memory->GetAccessConcept(AX_Actor);
    int32_t ends = 0;
    bool question = false;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = EndConcept(relation, i);
        ends += end != nullptr;
        question = question || (end && whWord && IsAskedConcept(end));
    }
    const int32_t asked = relation->data.FindFlaggedEnd();
    const auto isWord = [&](CONCEPT* c) { return c && wordClass && CONCEPT::IsA(c, wordClass); };

    CONCEPT* current = FindModelStart(kind);
    for (int32_t step = 0; current && step < kWalkLimit; ++step) {
        int32_t at = 0;
        RELATION* f = NextModelLink(current, kind, &at);
        if (!f)
            return 1;
        CONCEPT* A = EndConcept(f, 0);
        CONCEPT* B = EndConcept(f, 2);
        CONCEPT* L = EndConcept(f, 1);
        current = A;
        CONCEPT* a = MeaningOf(A, mean);
        CONCEPT* b = MeaningOf(B, mean);
        if (ends == 3 && (a == packet || b == packet || (a == target && b == actor)))
            continue;
        // A relation without target or fourth end leaves the model's steps
        // to those ends out: "Paul dort." (the model is the same for every
        // relation and would otherwise find no group and say nothing). The
        // four ends keep every step: actor, action, target and packet
        // follow each other ("Marie donne un livre \xE0 Paul.").
        if (ends < 3 && (a == packet || b == packet || a == target || b == target))
            continue;
        RELATION* made = nullptr;
        if (!isWord(A) && !isWord(B)) {
            if (!a || !b)
                return 0;
            const int32_t iA = GetEndIndexOfRole(a, relation, question, asked);
            const int32_t iB = GetEndIndexOfRole(b, relation, question, asked);
            if (iA == 2 && iB == 1 && EndConcept(relation, 0) == EndConcept(relation, 2))
                continue;
            CONCEPT* gA = iA >= 0 ? FindGroupConcept(EndConcept(relation, iA), utterance, iA, 0) : nullptr;
            CONCEPT* gB = iB >= 0 ? FindGroupConcept(EndConcept(relation, iB), utterance, iB, 0) : nullptr;
            if (!gA || !gB)
                return 0;
            made = CONCEPT::CreateRelation(gA, L, gB, nullptr, 1.0f, 0);
        } else {
            CONCEPT* c = isWord(A) ? A : B;
            CONCEPT* r = c == A ? B : A;
            CONCEPT* meant = r ? MeaningOf(r, mean) : nullptr;
            if (!meant)
                return 0;
            const int32_t i = GetEndIndexOfRole(meant, relation, question, asked);
            CONCEPT* g = i >= 0 ? FindGroupConcept(EndConcept(relation, i), utterance, i, -1) : nullptr;
            if (!g)
                return 0;
            made = c == A ? CONCEPT::CreateRelation(c, L, g, nullptr, 1.0f, 0)
                          : CONCEPT::CreateRelation(g, L, c, nullptr, 1.0f, 0);
        }
        if (!made)
            return 0;
        made->data.flags |= 0x10;
        CONCEPT* face = GetOrCreateRelationConcept(made, nullptr);
        if (RELATION* situation = face && utterance ? AddSituation(utterance, face, 1.0f, 0) : nullptr)
            situation->data.flags |= 0x10;
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] The group chain
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::SetGroupHeadWord(GENERATED_WORD_GROUP* group, CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    if (!group || !memory)
        return;
    if (node)
        group->pConcept = node;
    CONCEPT* meant = group->pConcept;
    if (!meant)
        return;
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    if (ASSOCIATION* own = ASSOCIATION::GetInterface(meant); own && wordClass && CONCEPT::IsA(meant, wordClass)) {
        group->AddHeadWord(own, meant);
        return;
    }
    if (meant == EndConcept(pRelation, 1)) {
        CONCEPT* locution = nullptr;
        // A link that says its subject's state is said by \xEAtre.
        CONCEPT* infinitive = (uGenFlags & GF_STATE_OF_LINK)
                                  ? FindChildWordConcept(memory->GetGrammarConcept(GX_auxilaryB), WORD_FLAGS_t{})
                                  : FindVerb(&locution, {}, meant);
        if (ASSOCIATION* verb = ASSOCIATION::GetInterface(infinitive))
            group->AddHeadWord(verb, meant);
        return;
    }
    // An instance no word means (a new apple, the face of a said relation)
    // is named by the words of its class. The subject is named so whatever
    // its instance level (a pharmacy seen a hundred times is still a
    // pharmacy): a sentence without its subject is no French. So is a
    // relation's face, whose level rises each time the relation is said
    // again: it stays one happening.
    CONCEPT* named = meant;
    const bool subjectInstance = meant == EndConcept(pRelation, 0) && !CONCEPT::HasChild(meant);
    // The meanings are read last: a participant said in every sentence of a
    // dialog is meant by a word group of each.
    if ((IsSaidInstance(named) || subjectInstance) && !IsNamedByWords(named))
        if (CONCEPT* parent = GetOwnClass(named))
            named = parent;
    // A placeholder asked by quel is said by a noun after it ("quel jour",
    // not the adverb aujourd that also names the day) when its class has
    // one.
    const bool nounFirst = named != meant && IsAskedConcept(meant);
    int32_t at = 0;
    ASSOCIATION* firstForm = nullptr;
    while (CONCEPT* w = NextWordMeaning(named, &at)) {
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(w)) {
            if ((nounFirst && !FormHas(form, bNoun)) || IsVerbFormOfThing(form, named)) {
                firstForm = firstForm ? firstForm : form;
                continue;
            }
            group->AddHeadWord(form, meant);
            return;
        }
        if (firstForm)
            break;
        if (CONCEPT::IsWordGroup(w)) {
            CONCEPT* element = FirstElementInOrder(w);
            for (int32_t step = 0; element && step < kWalkLimit; ++step) {
                if (ASSOCIATION* form = ASSOCIATION::GetInterface(element)) {
                    group->AddHeadWord(form, meant);
                    return;
                }
                element = NextElementInOrder(element, w);
            }
            return;
        }
    }
    if (firstForm)
        group->AddHeadWord(firstForm, meant);
}

void GENERATED_SENTENCE::CreateRoleGroup(CONCEPT* element, int32_t* counter, GENERATED_WORD_GROUP* previous)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !element)
        return;
    // A group concept made with its group (a concept group) keeps that one:
    // a second group attached to its cluster would be merged into the first.
    GENERATED_WORD_GROUP* held = GENERATED_WORD_GROUP::GetInterface(element);
    // The subject met again as the target (a reflexive "tu te laves") is
    // said once, by the subject's group; the reflexive pronoun says the
    // target.
    if (held && held == pSubjectGroup && (uGenFlags & GF_REFLEXIVE))
        return;
    GENERATED_WORD_GROUP* group = held ? held : GENERATED_WORD_GROUP::Create(memory);
    if (!group)
        return;
    if (held)
        held->Reset();
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    SetGroupHeadWord(group, MeaningOf(element, mean));
    // The head word stays the group's head only, not yet one of its words.
    group->aWords.count = 0;
    CONCEPT* link = EndConcept(pRelation, 1);
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    const bool placed = link && (IsAByTruth(link, memory->GetAccessConcept(AX_geoPosAction), truth) ||
                                 IsAByTruth(link, memory->GetGrammarConcept(GX_moveAction), truth));
    const int32_t asked = pRelation ? pRelation->data.FindFlaggedEnd() : -1;
    int32_t unused = 0;
    int32_t& n = counter ? *counter : unused;
    FindOwnRelation(element, [&](RELATION* r, int32_t slot) {
        CONCEPT* c = EndConcept(r, 2);
        if ((slot != 0 && slot != 1) || !LinkIsA(r, mean) || !c)
            return false;
        const int32_t d = c == link || !placed || (c->conceptFlags & kPlaceholder) ? GetEndIndex(this, c, pRelation)
                                                                                   : FindPlaceEndIndex(c);
        if (d == -1)
            return false;
        if (asked != -1 && d == asked)
            group->bQuestioned = 1;
        if (d == 1) {
            pVerbGroup = group;
            group->uRole = GR_ACTION;
        } else {
            if ((n == 0 && asked != 2) || (n == 1 && asked == 2)) {
                pSubjectGroup = group;
                group->uRole = GR_SUBJECT;
            } else if (n == 1 || asked == 2) {
                pTargetGroup = group;
                group->uRole = GR_INDIRECT_OBJECT;
            } else {
                pFourthGroup = group;
                group->uRole = GR_DIRECT_OBJECT;
            }
            ++n;
        }
        if (!held)
            INTERFACEABLE::Attach(element, group, 0);
        if (previous)
            group->InsertAfter(previous);
        else
            pFirstGroup = group;
        return true;
    });
}

void GENERATED_SENTENCE::TakeTargetAsSubject()
{
    if (!pSubjectGroup || !pTargetGroup || pSubjectGroup == pTargetGroup)
        return;
    CONCEPT* target = pTargetGroup->pConcept;
    pSubjectGroup->aWords.count = 0;
    pSubjectGroup->pHeadWord = nullptr;
    SetGroupHeadWord(pSubjectGroup, target);
    // The head word stays the group's head only, as the role groups have it.
    pSubjectGroup->aWords.count = 0;
    pTargetGroup->aWords.count = 0;
    bTargetPlaced = 1;
    // The speaker or the listener as the subject is said by its own
    // pronoun, however often the dialog named it.
    bSubjectIsParticipant = target && (target == pSpeaker || target == pListener || IsSpeakerAndListener(target));
}

void GENERATED_SENTENCE::BuildGroupChain(CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !pRelation)
        return;
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    const auto chained = [&](RELATION* r) { return LinkIsA(r, follow) && IsSituationOf(utterance, EndConcept(r, 1), situation); };
    CONCEPT* current = FindGroupConcept(EndConcept(pRelation, 1), utterance, 1, -1);
    for (int32_t step = 0; current && step < kWalkLimit; ++step) {
        RELATION* back = FindOwnRelation(current, [&](RELATION* r, int32_t slot) { return slot == 0 && chained(r); });
        if (!back)
            break;
        current = EndConcept(back, 2);
    }
    if (!current)
        return;
    int32_t counter = 0;
    pFirstGroup = nullptr;
    CreateRoleGroup(current, &counter, nullptr);
    GENERATED_WORD_GROUP* previous = pFirstGroup;
    for (int32_t step = 0; step < kWalkLimit; ++step) {
        RELATION* forward = FindOwnRelation(current, [&](RELATION* r, int32_t slot) { return slot != 0 && chained(r); });
        CONCEPT* next = EndConcept(forward, 0);
        if (!next)
            break;
        current = next;
        if (ASSOCIATION::GetInterface(next))
            continue;
        GENERATED_WORD_GROUP* last = previous;
        while (last && last->pNext)
            last = last->pNext;
        CreateRoleGroup(next, &counter, last);
        if (!previous)
            previous = pFirstGroup;
    }
}
