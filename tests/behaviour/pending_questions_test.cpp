// Tests of the answers the post-creation loop recognises: a new relation
// tested against the questions the agent (the memory's owner) asked and that
// still wait for an answer, on the generated base dump.
#include "behaviour/post_creation.h"

#include "../language/understanding/base_memory.h"
#include "language/generation/dialog_chain.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

namespace {

// Has the agent ask questions, opens a post-creation step and hands a relation to
// AnswerPendingQuestions, then checks the truth each question ends up with. A question is a
// relation of truth 0, tied as a meaning to the sentence of an utterance from agent to user. Ask
// must come before BeginStep, since the begin step is what leaves the newest waiting question in
// the state. The lock is declared after the memory, so it is released before the memory is
// destroyed.
struct PendingQuestions : ::testing::Test {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("Questions");
    MEMORY_LOCK lock{memory.get()};
    CONCEPT* agent = memory->GetOwnerConcept();
    CONCEPT* user = nullptr;
    CONCEPT* eat = nullptr;
    CONCEPT* pierre = nullptr;
    CONCEPT* apple = nullptr;

    void SetUp() override
    {
        ASSERT_NE(agent, nullptr);
        user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "testUser", 0x200, 1.0f);
        INTERFACEABLE::Attach(user, USER::Create(memory.get()), 1);
        if (memory->userAccess)
            INTERFACEABLE::Attach(user, memory->userAccess, 1);
        eat = memory->CreateConcept(memory->GetAccessConcept(AX_Action), "mangerTest", 0, 1.0f);
        eat->conceptFlags |= kConceptAction;
        pierre = memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "pierreTest", 0, 1.0f);
        apple = memory->CreateConcept(memory->GetAccessConcept(AX_Target), "pommeTest", 0, 1.0f);
        // From here on new relations wait for the loop.
        memory->options |= kMemoryOptionPipeline;
    }

    // The agent asks the user about <pierre, eat, apple>: the question, of null truth.
    RELATION* Ask(const char* text)
    {
        CONCEPT* u = CreateUtteranceRelation(agent, user, MakeSentenceConcept(memory.get(), text), nullptr);
        SetUtteranceText(u, text);
        // The truth of 0 is what keeps the question waiting: an answer replaces it with its own
        // truth, and a question with a truth no longer waits.
        RELATION* q = CONCEPT::CreateRelation(pierre, eat, apple, nullptr, 0.0f, 0);
        // Ties the question to what was said: q, through its concept face, becomes a meaning of
        // the sentence uttered by the agent.
        AddMeaning(GetUtteranceSentence(u), GetOrCreateRelationConcept(q, nullptr), 0);
        return q;
    }

    POSTCREATION_STATE* BeginStep()
    {
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function
        // returning a pointer can't do.
        EXPECT_EQ(PostCreationBegin(memory->postCreationLoop), 1);
        return memory->postCreationLoop->State();
    }
};

TEST_F(PendingQuestions, OneRelationAnswersEveryWaitingQuestionInTurn)
{
    RELATION* older = Ask("Pierre mange-t-il la pomme ?");
    RELATION* newer = Ask("Pierre mange-t-il vraiment la pomme ?");
    POSTCREATION_STATE* state = BeginStep();
    ASSERT_EQ(state->question, newer) << "the newest question first";
    // Same subject, link and target as both questions, and created after them.
    RELATION* answer = CONCEPT::CreateRelation(pierre, eat, apple, nullptr, 0.8f, 0x20);
    ASSERT_NE(answer, nullptr);
    // One call settles both questions but returns only the first one answered, the newest. The 0.8
    // reaches the older one in the same call.
    EXPECT_EQ(AnswerPendingQuestions(state, answer), newer);
    EXPECT_FLOAT_EQ(newer->data.fTruth, 0.8f);
    EXPECT_FLOAT_EQ(older->data.fTruth, 0.8f) << "then the older one";
    EXPECT_EQ(state->question, nullptr) << "nothing left to wait for";
}

TEST_F(PendingQuestions, WhatIsNoAnswer)
{
    struct {
        const char* name;
        bool before; // the relation is older than the question
        float truth;
        bool agreement;
    } cases[] = {
        {"an older relation", true, 1.0f, false},
        {"an agreement of null truth", false, 0.0f, true},
        {"another relation of null truth", false, 0.0f, false},
    };
    for (const auto& c : cases) {
        // Made before Ask, so that it is older than the question. Its triple and its truth of 1.0
        // would otherwise fit.
        RELATION* early = c.before ? CONCEPT::CreateRelation(pierre, eat, apple, nullptr, c.truth, 0x20) : nullptr;
        RELATION* q = Ask(c.name);
        POSTCREATION_STATE* state = BeginStep();
        // Shows that a question is waiting, so the null result below means a refusal and not an
        // empty state.
        ASSERT_EQ(state->question, q) << c.name;
        RELATION* r = early;
        if (!r) {
            CONCEPT* link = c.agreement ? memory->GetAccessConcept(AX_agreementAction) : eat;
            // An agreement is <user, agreementAction, the question's link>; the other case repeats
            // the question's own triple. Both carry truth 0, which would leave the question as
            // undecided as before.
            r = CONCEPT::CreateRelation(c.agreement ? user : pierre, link, c.agreement ? CONCEPT::Cast(q->data.L) : apple,
                                        nullptr, c.truth, 0x20);
        }
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(AnswerPendingQuestions(state, r), nullptr) << c.name;
        EXPECT_TRUE(q->data.IsTruthNull()) << c.name << ": still pending";
        // Answered now, so that the next case starts without a waiting question.
        q->data.SetTruth(1.0f, 0);
    }
}

TEST_F(PendingQuestions, AnAgreementGivesTheQuestionItsTruth)
{
    RELATION* q = Ask("Pierre mange-t-il la pomme ?");
    POSTCREATION_STATE* state = BeginStep();
    RELATION* yes = CONCEPT::CreateRelation(user, memory->GetAccessConcept(AX_agreementAction),
                                            CONCEPT::Cast(q->data.L), nullptr, -1.0f, 0x20);
    ASSERT_NE(yes, nullptr);
    // The agreement's truth is taken over with its sign: the question goes from 0 to -1.0, not to
    // 1.0.
    EXPECT_EQ(AnswerPendingQuestions(state, yes), q);
    EXPECT_FLOAT_EQ(q->data.fTruth, -1.0f);
}

} // namespace
