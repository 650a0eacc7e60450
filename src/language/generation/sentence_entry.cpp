// The entry of sentence generation (see sentence_entry.h): context, sentence
// concept and utterance, the kind of sentence, the word-group concepts of
// the relation's ends, the sentence model, the role groups, the text.
//
// Where each thing lives in the memory, for a relation R said in the
// utterance U of the sentence concept C:
//   <C, meanAction, R's concept>           what the sentence means;
//   <speaker, sayAction, listener, C>      the utterance relation, U its concept,
//                                          U an instance of the sentence kind;
//   <G, meanAction, end>, its concept M    for each end said, G under
//                                          verbalGroupGR (the link) or nominalGR;
//   <U, situationAction, M>                the end is said in U.
// The kind of sentence: each <speech act, situationAction, T> has T stand
// for a relation t; a parent of t's link that stands for a relation w with
// a fourth end F gives w's link as the kind when R's link is a kind (by R's
// truth) of one of F's meanings.
//
// Index of this file:
// [SECTION] Steps
// [SECTION] Entry
#include "language/generation/sentence_entry.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/negation_table.h"
#include "language/generation/dialog_chain.h"
#include "language/generation/own_relations.h"
#include "language/generation/stored_sentences.h"

#include "core/frame_allocator.h"
#include "core/log.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

namespace {

constexpr int32_t kBlockRefused = 2;
constexpr const char* kGenerationBlockReason = "GenerateSentenceFromRel";

// Clauses nested in one generation at most (the sentence itself counts):
// sub-clauses stop on the relation chain, this bounds what the chain does
// not see (a relative clause of a relative clause of ...).
constexpr int32_t kClauseDepthLimit = 16;
thread_local int32_t t_clauseDepth = 0;

// Counts the nesting of the generation calls on this thread.
struct CLAUSE_DEPTH {
    CLAUSE_DEPTH() { ++t_clauseDepth; }
    ~CLAUSE_DEPTH() { --t_clauseDepth; }
    CLAUSE_DEPTH(const CLAUSE_DEPTH&) = delete;
    CLAUSE_DEPTH& operator=(const CLAUSE_DEPTH&) = delete;
};

//-------------------------------------------------------------------------
// [SECTION] Steps
//-------------------------------------------------------------------------

// The utterance of the sentence concept by the speaker to the listener:
// the concept of <speaker, sayAction, listener, sentence concept>, or null.
CONCEPT* FindExistingUtterance(MEMORY* memory, CONCEPT* sentenceConcept, CONCEPT* speaker, CONCEPT* listener)
{
    CONCEPT* say = GetUtteranceRelationType(memory);
    RELATION* found = FindOwnRelation(sentenceConcept, [&](RELATION* r, int32_t slot) {
        return slot == 3 && say && LinkIsA(r, say) && EndConcept(r, 0) == speaker && EndConcept(r, 2) == listener &&
               r->data.fTruth == 1.0f;
    });
    return found ? GetOrCreateRelationConcept(found, nullptr) : nullptr;
}

// The said relation's link (its face) is a kind of the meaning by the
// relation's truth. Action and the other roots are kinds of every action
// concept by the root rule, so a negated or asked link is never known not
// to be one of them: for a truth of 0 or below, the link also fits when it
// is known not to be its own class and that class is a kind of the meaning.
bool LinkFitsMeaning(CONCEPT* link, CONCEPT* meaning, float truth)
{
    if (IsAByTruth(link, meaning, truth))
        return true;
    if (truth > 0.0f)
        return false;
    CONCEPT* cls = GetOwnClass(link);
    return cls && cls != link && IsAByTruth(link, cls, truth) && CONCEPT::IsA(cls, meaning);
}

// The kind of sentence the speech act says the relation in (see the
// opening block); null when none fits.
CONCEPT* FindSentenceKind(MEMORY* memory, CONCEPT* speechAct, RELATION* relation)
{
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    CONCEPT* link = EndConcept(relation, 1);
    const float truth = relation->data.fTruth;
    CONCEPT* kind = nullptr;
    FindOwnRelation(speechAct, [&](RELATION* s, int32_t slot) {
        if (slot != 0 || !LinkIsA(s, situation))
            return false;
        RELATION* t = RELATION::GetInterface(EndConcept(s, 2));
        CONCEPT* tLink = EndConcept(t, 1);
        FindOwnRelation(tLink, [&](RELATION* inheritance, int32_t childSlot) {
            CONCEPT* inheritanceLink = EndConcept(inheritance, 1);
            if (childSlot != 0 || !inheritanceLink || !(inheritanceLink->conceptFlags & kConceptInheritanceLink))
                return false;
            RELATION* w = RELATION::GetInterface(EndConcept(inheritance, 2));
            CONCEPT* fourth = EndConcept(w, 3);
            if (!fourth)
                return false;
            RITER it(fourth, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            MEANING_PAIR meaning{};
            for (NextMeaning(fourth, &meaning, &it); meaning.entry && meaning.element; NextMeaning(fourth, &meaning, &it))
                if (LinkFitsMeaning(link, CONCEPT::Cast(meaning.element), truth)) {
                    kind = EndConcept(w, 1);
                    return true;
                }
            return false;
        });
        return kind != nullptr;
    });
    return kind;
}

// For each end said, its word-group concept G (under verbalGroupGR for the
// link, nominalGR otherwise), <G, meanAction, end> given its concept M, and
// <utterance, situationAction, M>.
void CreateEndGroupConcepts(GENERATED_SENTENCE* sentence, MEMORY* memory, RELATION* relation)
{
    CONCEPT* ends[4] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i)
        if ((ends[i] = EndConcept(relation, i)) != nullptr)
            count = i + 1;
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* move = memory->GetGrammarConcept(GX_moveAction);
    const float truth = relation->data.fTruth;
    const bool placing = IsAByTruth(ends[1], geoPos, truth) || IsAByTruth(ends[1], move, truth);
    for (int32_t p = 0; p < count; ++p) {
        CONCEPT* end = ends[p];
        if (!end)
            continue;
        // The attribute is said even when the subject is a kind of it: "Un
        // chat est un animal." ("Un chat est." says nothing).
        if (p == 2) {
            if (end == ends[0]) {
                if (ends[0] == end || ends[0] == ends[3])
                    sentence->uGenFlags |= GF_REFLEXIVE;
                continue;
            }
        }
        if (p != 1 && placing && !(end->conceptFlags & kConceptAction)) {
            CONCEPT* named = sentence->FindNameableConcept(end);
            end = named == end ? sentence->FindWordedConcept(end) : named;
        }
        CONCEPT* groupClass = memory->GetAccessConcept(p == 1 ? AX_verbalGroupGR : AX_nominalGR);
        CONCEPT* groupConcept = groupClass ? memory->CreateConcept(groupClass, nullptr, 0, 1.0f) : nullptr;
        RELATION* meaning = groupConcept ? AddMeaning(groupConcept, end, 0) : nullptr;
        if (CONCEPT* said = meaning ? GetOrCreateRelationConcept(meaning, nullptr) : nullptr)
            AddSituation(sentence->pUtterance, said, 1.0f, 0);
    }
}

// The end of a call: the chain owned by the call and the negation table
// (in the call's frame) are let go.
GENERATED_SENTENCE* Finish(GENERATED_SENTENCE* sentence, DYN_ARRAY<RELATION*>* ownChain)
{
    if (sentence->paRelationChain == ownChain)
        sentence->paRelationChain = nullptr;
    sentence->pNegationTable = nullptr;
    return sentence;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry
//-------------------------------------------------------------------------

GENERATED_SENTENCE* GenerateSentenceFromRel(CONCEPT* speechAct, RELATION* relation, CONCEPT* speaker,
                                            CONCEPT* listener, CONCEPT* sentenceConcept, uint32_t flags,
                                            DYN_ARRAY<RELATION*>* chain, WORD_CHOICES_t* wordChoices)
{
    MEMORY* memory = MemoryOf(speaker);
    if (!memory || !relation)
        return nullptr;
    memory->SetBlockReason(kBlockRefused, kGenerationBlockReason);
    // The sentence's lookups each open and close a frame: held open here,
    // the thread keeps its frame allocator for the whole sentence instead of
    // taking it from the shared free list and giving it back, under that
    // list's lock, at every one of them.
    FRAME_SCOPE frame;
    CLAUSE_DEPTH depth;
    if (t_clauseDepth > kClauseDepthLimit) {
        LogPrintf("GenerateSentenceFromRel : %d clauses deep, the sub-clause is left out\n", kClauseDepthLimit);
        return nullptr;
    }

    // A sentence concept said again keeps its one sentence record: a second
    // record attached to its cluster would be merged into the first and
    // freed.
    GENERATED_SENTENCE* sentence = sentenceConcept ? GENERATED_SENTENCE::GetInterface(sentenceConcept) : nullptr;
    if (sentence)
        sentence->Reset();
    else
        sentence = GENERATED_SENTENCE::Create(memory);
    if (!sentence)
        return nullptr;
    sentence->SetContext(speaker, listener, speechAct, relation);
    if (CONCEPT* subject = EndConcept(relation, 0); subject && sentence->IsSpeakerAndListener(subject))
        sentence->bSubjectIsParticipant = 1;
    NEGATION_TABLE negations(memory);
    sentence->pNegationTable = &negations;
    sentence->pWordChoices = wordChoices;

    CONCEPT* utterance = sentenceConcept ? FindExistingUtterance(memory, sentenceConcept, speaker, listener) : nullptr;
    DYN_ARRAY<RELATION*> ownChain;
    sentence->JoinRelationChain(relation, chain, &ownChain);

    if (GenerateRelationClause(relation, &utterance, sentence, flags)) {
        sentence->JoinWords(sentence->pUtterance, sentenceConcept);
        sentence->Finalise();
        return Finish(sentence, &ownChain);
    }

    if (!sentenceConcept)
        sentenceConcept = memory->CreateConcept(memory->GetAccessConcept(AX_sentence), nullptr, 0, 1.0f);
    if (!sentenceConcept)
        return Finish(sentence, &ownChain);
    if (GENERATED_SENTENCE::GetInterface(sentenceConcept) != sentence)
        INTERFACEABLE::Attach(sentenceConcept, sentence, 0);
    // Said relations are reified first: the link becomes an instance of
    // the link whose inheritance carries the relation's truth, which the
    // kind search reads.
    AddMeaning(sentenceConcept, GetOrCreateRelationConcept(relation, nullptr), 0);

    sentence->SetGenerationFlags(relation, flags);
    sentence->pSentenceKind = speechAct ? FindSentenceKind(memory, speechAct, relation) : nullptr;
    if (!sentence->pSentenceKind)
        return Finish(sentence, &ownChain);

    if (!utterance)
        utterance = CreateUtteranceRelation(speaker, listener, sentenceConcept);
    sentence->pUtterance = utterance;
    if (utterance)
        CONCEPT::AddParent(utterance, sentence->pSentenceKind, 1.0f);

    if (!sentence->BuildThereIs(relation) && !sentence->BuildShortAnswer(relation, 1)) {
        CreateEndGroupConcepts(sentence, memory, relation);
        if (!sentence->ApplySentenceModel(sentence->pSentenceKind, relation, utterance))
            return Finish(sentence, &ownChain);
        sentence->BuildGroupChain(utterance);
        if (sentence->uGenFlags & GF_PASSIVE)
            sentence->TakeTargetAsSubject();

        WORD_FLAGS_t agreement;
        sentence->RealiseSubjectGroup(&agreement, sentence->pSubjectGroup);
        sentence->RealiseVerbGroupWords(&agreement, sentence->pVerbGroup);
        sentence->RealiseTargetGroup(&agreement, sentence->pTargetGroup);
        sentence->RealiseFourthGroup(sentence->pFourthGroup);
        if ((sentence->uGenFlags & GF_COMPLEMENTS) && sentence->pVerbGroup)
            sentence->AddVerbComplements(utterance);
        sentence->ArrangeQuestion();
        sentence->ArrangeCommand();
    }
    sentence->JoinWords(utterance, sentenceConcept);
    sentence->Finalise();
    sentence->WriteThereIs(relation);
    return Finish(sentence, &ownChain);
}
