// Utterances and the dialog chain.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Building utterances
// [SECTION] Walking the dialog
// [SECTION] Situations and meanings
//
// The walks read a concept's own relation ends (its relationEnds array):
// every link they follow is a relation of that very concept, so nothing
// inherited needs the relation search.
#include "language/generation/dialog_chain.h"

#include "language/generation/own_relations.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/model/access_names.h"
#include "memory/model/element_create.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cmath>
#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// The time concept of <node, timePosAction, T>, or null.
CONCEPT* TimeOf(CONCEPT* node)
{
    // GetTimePos fills the pair; an entry without a relation means that no time was found. The
    // answer is then null, and the callers below treat the node as having no time.
    CONCEPT::SEARCH_RESULT pair{};
    return node && CONCEPT::GetTimePos(node, &pair, nullptr)->entry->relation ? CONCEPT::Cast(pair.element) : nullptr;
}

// Shared by the reader and the writer of an utterance's text. Without a registered type there is
// no interface to ask for, so the answer is null, just as for an utterance that has no holder.
TAL::INSTANCE* TextHolderOf(CONCEPT* utterance)
{
    if (!utterance || !g_TalInstanceType)
        return nullptr;
    return static_cast<TAL::INSTANCE*>(INTERFACEABLE::GetInterface(utterance, g_TalInstanceType));
}

// The node, or one of its parents (depth first), carries a sentence structure.
bool CarriesStructure(CONCEPT* node, int32_t depth = 0)
{
    // The depth limit ends the climb when parent links form a loop or a very long chain: nodes at
    // depth 0 to 64 are examined, and one at depth 65 counts as carrying nothing.
    if (!node || depth > 64)
        return false;
    if (g_TalModelStructureType && INTERFACEABLE::GetInterface(node, g_TalModelStructureType))
        return true;
    RITER parents(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* parent = CONCEPT::NextParentConcept(node, &parents))
        if (CarriesStructure(parent, depth + 1))
            return true;
    return false;
}

// The newest individual below cls (the greatest element id), descending
// into every child that is not an individual.
CONCEPT* NewestIndividualBelow(CONCEPT* cls, int32_t depth)
{
    CONCEPT* best = nullptr;
    if (!cls || depth > 64)
        return nullptr;
    RITER children(cls, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(cls, &children)) {
        // An individual is a candidate itself and its own children are not entered; another child
        // stands for the newest individual below it. With individuals 12 and 40 in one subclass
        // and 31 directly below cls, the subclass gives 40, which beats 31.
        CONCEPT* candidate = IsIndividual(child) ? child : NewestIndividualBelow(child, depth + 1);
        if (candidate && (!best || candidate->id > best->id))
            best = candidate;
    }
    return best;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Building utterances
//-------------------------------------------------------------------------

CONCEPT* MakeSentenceConcept(MEMORY* memory, const char* text)
{
    if (!memory || !text)
        return nullptr;
    char name[256];
    // The opening takes 3 of the 255 characters, so a text of 251 still fits with its closing
    // quote, while one of 300 is cut to its first 252 and loses the quote. The name is therefore
    // no place to read the text back from; GetUtteranceText is.
    std::snprintf(name, sizeof name, "S:'%s'", text);
    return memory->CreateConcept(memory->GetAccessConcept(AX_sentence), name, 0, 1.0f);
}

// The relation comes first because the utterance concept is that relation's own concept; the time,
// the text holder and the follow link are then hung on it. The holder gets no text here:
// SetUtteranceText assigns it once the concept exists.
CONCEPT* CreateUtteranceRelation(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence, CONCEPT** previousOut)
{
    MEMORY* memory = MemoryOf(speaker);
    // Read before the new relation exists. If GetLastUtterance had to walk after that point, it
    // could find the utterance being made, which would then be set to follow itself.
    CONCEPT* previous = GetLastUtterance(memory);
    // Written before the checks below, so the caller receives the previous utterance even when
    // null is returned.
    if (previousOut)
        *previousOut = previous;
    CONCEPT* say = GetUtteranceRelationType(memory);
    // No relation can be made without its three ends (an agent's answer
    // before any user is bound): nothing is created.
    if (!say || !listener || !sentence)
        return nullptr;
    RELATION* relation = CONCEPT::CreateRelation(speaker, say, listener, sentence, 1.0f, 0);
    CONCEPT* utterance = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (CONCEPT* listen = memory->GetAccessConcept(AX_listenAction); listener && listen)
        CONCEPT::CreateRelation(listener, listen, speaker, nullptr, 1.0f, 0);
    if (!utterance)
        return nullptr;
    // AttachUtteranceSituation passes this time on to the situation, and GetUtteranceSituation
    // compares the two to pair them.
    if (IsIndividual(listener))
        CONCEPT::GetOrCreateTime(utterance, nullptr, -1);
    if (TAL::INSTANCE* holder = CreateElement<TAL::INSTANCE>(g_TalInstanceType, memory))
        INTERFACEABLE::Attach(utterance, holder, 0);
    // The first utterance has nothing to follow, and the walk back through GetPreviousUtterance
    // ends there.
    if (previous)
        AddFollower(utterance, previous, 1.0f, 0);
    // The pointer and the id must change together: GetLastUtterance uses the pointer only while
    // its element still has this id. Keeping them spares the next call the walk through the
    // instances.
    memory->io.lastUtterance = utterance;
    memory->io.lastUtteranceId = utterance->id;
    return utterance;
}

// The pointer belongs to the holder's string, so it must not be kept across a new assignment or
// the end of the utterance.
const char* GetUtteranceText(CONCEPT* utterance)
{
    TAL::INSTANCE* holder = TextHolderOf(utterance);
    return holder ? holder->text.c_str() : nullptr;
}

void SetUtteranceText(CONCEPT* utterance, const char* text)
{
    if (TAL::INSTANCE* holder = TextHolderOf(utterance))
        holder->text.Assign(text, -1);
}

//-------------------------------------------------------------------------
// [SECTION] Walking the dialog
//-------------------------------------------------------------------------

CONCEPT* GetLastUtterance(MEMORY* memory)
{
    if (!memory)
        return nullptr;
    CONCEPT* kept = memory->io.lastUtterance;
    if (kept && ElementIdOf(kept) == memory->io.lastUtteranceId)
        return kept;
    CONCEPT* found = WalkLastUtterance(memory);
    memory->io.lastUtterance = found;
    // When nothing is found the pair becomes null and -1, so the next call walks again instead of
    // remembering the absence.
    memory->io.lastUtteranceId = found ? found->id : -1;
    return found;
}

CONCEPT* WalkLastUtterance(MEMORY* memory)
{
    return memory ? NewestIndividualBelow(GetUtteranceRelationType(memory), 0) : nullptr;
}

CONCEPT* GetPreviousUtterance(CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(utterance);
    if (!memory)
        return nullptr;
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* say = GetUtteranceRelationType(memory);
    // Slot 0 keeps the relations in which this utterance is the follower; the link from the
    // utterance made after it would lead the walk the wrong way. A target equal to the utterance
    // is refused, since ListPendingQuestions would otherwise stay on it forever.
    RELATION* found = FindOwnRelation(utterance, [&](RELATION* r, int32_t slot) {
        CONCEPT* target = EndConcept(r, 2);
        return slot == 0 && EndConcept(r, 0) == utterance && EndConcept(r, 1) == follow && target &&
               target != utterance && IsKindOf(target, say);
    });
    return EndConcept(found, 2);
}

CONCEPT* GetUtteranceSentence(CONCEPT* utterance)
{
    RELATION* relation = utterance ? RELATION::GetInterface(utterance) : nullptr;
    return EndConcept(relation, 3);
}

CONCEPT* GetUtteranceSpeaker(CONCEPT* utterance)
{
    return EndConcept(utterance ? RELATION::GetInterface(utterance) : nullptr, 0);
}

CONCEPT* GetUtteranceListener(CONCEPT* utterance)
{
    return EndConcept(utterance ? RELATION::GetInterface(utterance) : nullptr, 2);
}

CONCEPT::SEARCH_RESULT* FindSentenceUtterance(CONCEPT* sentence, CONCEPT::SEARCH_RESULT* out)
{
    if (!out)
        return nullptr;
    // Done before the other checks, so the caller can read the pair even when no utterance is
    // found.
    NullPair(out);
    MEMORY* memory = MemoryOf(sentence);
    CONCEPT* say = memory ? GetUtteranceRelationType(memory) : nullptr;
    if (!say)
        return out;
    const int32_t count = sentence->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        COMPLETE_RELATION* entry = sentence->relationEnds[i];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        // The sentence must be attached as the fourth end, and the link must be a kind of the
        // utterance action. That link is the utterance concept itself, which is why end 1 goes
        // into the pair.
        if (r && !IsDestroyedElement(r) && entry->EndIndex() == 3 && EndConcept(r, 3) == sentence && LinkIsA(r, say)) {
            *out = {entry, EndConcept(r, 1)};
            return out;
        }
    }
    return out;
}

RELATION* ListPendingQuestions(CONCEPT* speaker, CONCEPT* listener, DYN_ARRAY<RELATION*>* out)
{
    // The listener takes no part: questions said to anybody are listed.
    (void)listener;
    MEMORY* memory = MemoryOf(speaker);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    for (CONCEPT* u = GetLastUtterance(memory); u; u = GetPreviousUtterance(u)) {
        RELATION* relation = RELATION::GetInterface(u);
        if (!relation)
            break;
        CONCEPT* sentence = EndConcept(relation, 3);
        // Utterances of other speakers are passed over without ending the walk, because the chain
        // links the whole dialog and not one speaker's part of it.
        if (EndConcept(relation, 0) != speaker || !sentence)
            continue;
        // The sentence's own meanings, in the order of its relations: the
        // iterator of the relation search would also step through what the
        // sentence inherits from "sentence", on every utterance of the chain.
        RELATION* first = FindOwnRelation(sentence, [&](RELATION* r, int32_t slot) {
            CONCEPT* meaning = slot == 0 && LinkIsA(r, mean) ? EndConcept(r, 2) : nullptr;
            RELATION* meant = meaning ? RELATION::GetInterface(meaning) : nullptr;
            // A null truth marks a question still open. A meaning that is no relation's concept
            // has no truth to test and is passed over.
            if (!meant || !meant->data.IsTruthNull())
                return false;
            // Answering true stops the search and false continues it. Without an array the first
            // open question ends the whole walk; with one, each question is pushed, the search
            // runs to its end and first stays null.
            if (!out)
                return true;
            *out->Push() = meant;
            return false;
        });
        if (first)
            return RELATION::GetInterface(EndConcept(first, 2));
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Situations and meanings
//-------------------------------------------------------------------------

CONCEPT* AttachUtteranceSituation(CONCEPT* utterance, RELATION* illocution)
{
    MEMORY* memory = MemoryOf(utterance);
    CONCEPT* situationLink = memory ? memory->GetAccessConcept(AX_situationAction) : nullptr;
    if (!situationLink || !illocution)
        return nullptr;
    CONCEPT* situation = GetOrCreateRelationConcept(illocution, nullptr);
    if (!situation)
        return nullptr;
    CONCEPT::CreateRelation(situation, situationLink, utterance, nullptr, 1.0f, 0);
    // The lookup in GetUtteranceSituation compares time concepts by identity, so the situation is
    // given the utterance's own. When the utterance has no time the situation gets none here.
    if (IsIndividual(situation))
        if (CONCEPT* time = TimeOf(utterance))
            CONCEPT::GetOrCreateTime(situation, time, -1);
    // Only the utterance directly before is asked. If it has no situation, no follow link is made,
    // even when an older utterance has one.
    if (CONCEPT* previous = GetPreviousUtterance(utterance))
        if (CONCEPT* before = GetUtteranceSituation(previous))
            AddFollower(situation, before, 1.0f, 0);
    return situation;
}

CONCEPT* GetUtteranceSituation(CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(utterance);
    CONCEPT* situationLink = memory ? memory->GetAccessConcept(AX_situationAction) : nullptr;
    if (!situationLink)
        return nullptr;
    CONCEPT* ownSubject = CONCEPT::GetSubElement(situationLink, 0, 0);
    CONCEPT* utteranceTime = nullptr;
    bool timeRead = false;
    RELATION* found = FindOwnRelation(utterance, [&](RELATION* r, int32_t slot) {
        CONCEPT* subject = EndConcept(r, 0);
        // The utterance must not be the subject here: the situation is at the other end of the
        // relation.
        if (slot == 0 || !subject || subject == utterance || !LinkIsA(r, situationLink) || subject == ownSubject)
            return false;
        if (!CarriesStructure(subject))
            return false;
        CONCEPT* time = TimeOf(subject);
        // A situation without a time is accepted whatever the utterance's time is. One with a time
        // needs the very same time concept: T1 on both sides matches, while T1 against T2, or
        // against an utterance without a time, lets the search go on.
        if (!time)
            return true;
        // The utterance's time is looked up at most once, and only when a candidate has a time to
        // compare with.
        if (!timeRead) {
            utteranceTime = TimeOf(utterance);
            timeRead = true;
        }
        return utteranceTime == time;
    });
    return EndConcept(found, 0);
}

CONCEPT* GetSituationUtterance(CONCEPT* situation)
{
    MEMORY* memory = MemoryOf(situation);
    CONCEPT* situationLink = memory ? memory->GetAccessConcept(AX_situationAction) : nullptr;
    // Read from the situation's side, with no test of structure or time. The third end must be
    // present, so a relation that leads to no utterance does not end the search.
    RELATION* found = FindOwnRelation(situation, [&](RELATION* r, int32_t slot) {
        return (slot == 0 || slot == 1) && situationLink && LinkIsA(r, situationLink) && EndConcept(r, 2);
    });
    return EndConcept(found, 2);
}

RELATION* GetMeantRelation(CONCEPT* situation)
{
    RELATION* own = situation ? RELATION::GetInterface(situation) : nullptr;
    if (!own)
        return nullptr;
    // A situation whose fourth end is the concept of relation R answers R; with that end empty, or
    // holding something that is no relation, it answers its own relation. The step is made once,
    // so a relation nested inside R is not followed.
    INTERFACEABLE* fourth = own->data.P;
    RELATION* inner = fourth ? RELATION::GetInterface(fourth) : nullptr;
    return inner ? inner : own;
}

RELATION* GetUtteranceMeaning(CONCEPT* utterance)
{
    CONCEPT* situation = GetUtteranceSituation(utterance);
    return situation ? GetMeantRelation(situation) : nullptr;
}
