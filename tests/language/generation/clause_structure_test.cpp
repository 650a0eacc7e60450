// Tests of the generation flags and the clause structure on the generated
// base dump: the flags the caller, the relation and the speech act give;
// the sentence models of the grammar applied to a relation (the groups in
// model order with their roles, an asked target first, the verb first in a
// question to the listener) and the end a model role stands for.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ClauseStructure : GENERATION_TEST {
    CONCEPT* Access(ACCESS_INDEX name) { return m.memory->GetAccessConcept(name); }
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    CONCEPT* One(CONCEPT* cls, const char* name) { return m.memory->CreateConcept(cls, name, 0, 1.0f); }

    // Says the relation in the kind's model: a group concept for each end
    // (a situation of a new utterance, as the entry makes them), the model
    // applied and the group chain built. Answers the chain as "role:concept".
    std::vector<std::string> Build(RELATION* relation, const char* kind, int32_t* applied = nullptr)
    {
        sentence->pRelation = relation;
        sentence->pUtterance = One(Access(AX_sentence), "testUtterance");
        for (int32_t i = 0; i < 4; ++i)
            if (CONCEPT* end = CONCEPT::Cast(relation->data.End(i)))
                sentence->CreateConceptGroup(relation, end, 0);
        const int32_t result = sentence->ApplySentenceModel(Named(kind), relation, sentence->pUtterance);
        if (applied)
            *applied = result;
        sentence->BuildGroupChain(sentence->pUtterance);
        std::vector<std::string> chain;
        for (GENERATED_WORD_GROUP* g = sentence->pFirstGroup; g && chain.size() < 16; g = g->pNext)
            chain.push_back(std::to_string(g->uRole) + ":" + (g->pConcept ? INTERFACEABLE::GetName(g->pConcept) : "-"));
        return chain;
    }
};

} // namespace

TEST_F(ClauseStructure, GenerationFlagsComeFromTheCallerTheRelationAndTheSpeechAct)
{
    CONCEPT* cat = Named("cat");
    CONCEPT* big = One(Named("thing"), "bigThing");
    RELATION* eating = CONCEPT::CreateRelation(cat, Named("eatAction"), Named("meat"), nullptr, 1.0f, 0);
    RELATION* asked = CONCEPT::CreateRelation(cat, Named("eatAction"), Named("meat"), nullptr, 0.0f, 0);
    RELATION* attribute = CONCEPT::CreateRelation(cat, Access(AX_attributeAction), big, nullptr, 1.0f, 0);
    RELATION* future = CONCEPT::CreateRelation(cat, Named("sleepAction"), nullptr, nullptr, 1.0f, 0);
    future->data.flags |= 0x20;
    struct {
        const char* what;
        RELATION* relation;
        uint32_t flags;
        CONCEPT* speechAct;
        uint64_t expected;
    } cases[] = {
        {"description", eating, 0x8000, nullptr, 0xC000},
        {"past kept", eating, GF_PAST, nullptr, GF_PAST},
        {"attribute drops the past", attribute, GF_PAST, nullptr, GF_ATTRIBUTE_LINK | GF_SUBJECT_NOT_KIND_OF_TARGET},
        {"truth 0 asks", asked, 0, nullptr, GF_QUESTION},
        {"asking", eating, 0, Grammar(GX_askAction), GF_QUESTION},
        {"commanding", eating, 0, Grammar(GX_commandToPerformAction), GF_COMMAND},
        {"future relation", future, 0, nullptr, GF_FUTURE},
    };
    for (const auto& c : cases) {
        sentence->pSpeechAct = c.speechAct;
        sentence->SetGenerationFlags(c.relation, c.flags);
        EXPECT_EQ(sentence->uGenFlags, c.expected) << c.what;
        EXPECT_EQ(sentence->uCallerFlags, c.flags) << c.what;
    }

    // The chain takes the relation once.
    DYN_ARRAY<RELATION*> own;
    sentence->JoinRelationChain(eating, nullptr, &own);
    sentence->JoinRelationChain(eating, nullptr, &own);
    EXPECT_EQ(own.count, 1);
    EXPECT_EQ(sentence->pRelation, eating);
    EXPECT_TRUE(sentence->IsInRelationChain(eating));
    EXPECT_FALSE(sentence->IsInRelationChain(asked));
}

TEST_F(ClauseStructure, TheModelOrdersTheGroups)
{
    CONCEPT* cat = One(Named("cat"), "tom");
    CONCEPT* fish = One(Named("meat"), "fish");
    RELATION* eating = CONCEPT::CreateRelation(cat, Named("eatAction"), fish, nullptr, 1.0f, 0);
    int32_t applied = 0;
    const std::vector<std::string> chain = Build(eating, "declarativeSentence", &applied);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(chain, (std::vector<std::string>{"32:tom", "64:eatAction", "2:fish"}));
    ASSERT_NE(sentence->pVerbGroup, nullptr);
    ASSERT_NE(sentence->pVerbGroup->pHeadWord, nullptr);
    EXPECT_STREQ(sentence->pVerbGroup->pHeadWord->pWordForm->szText, "manger");
    EXPECT_EQ(sentence->pVerbGroup->aWords.count, 0);
}

TEST_F(ClauseStructure, AQuestionMovesTheAskedEndOrTheVerbForward)
{
    // The asked target takes the Actor's place and stays the target group.
    CONCEPT* cat = One(Named("cat"), "asker");
    CONCEPT* what = One(Named("whatQuestion"), "whatEaten");
    what->conceptFlags |= 0x1;
    RELATION* eating = CONCEPT::CreateRelation(cat, Named("eatAction"), what, nullptr, 0.0f, 0);
    sentence->SetGenerationFlags(eating, 0);
    EXPECT_EQ(Build(eating, "interrogativeSentence"),
              (std::vector<std::string>{"2:whatEaten", "64:eatAction", "32:asker"}));
    EXPECT_EQ(sentence->pTargetGroup->bQuestioned, 1);

    // A question to the listener: the verb first.
    GENERATION_TEST::sentence = GENERATED_SENTENCE::Create(m.memory);
    sentence->pListener = listener;
    sentence->bSubjectIsParticipant = 1;
    CONCEPT* apple = One(Named("apple"), "askedApple");
    RELATION* youEat = CONCEPT::CreateRelation(listener, Named("eatAction"), apple, nullptr, 0.0f, 0);
    sentence->SetGenerationFlags(youEat, 0);
    EXPECT_EQ(Build(youEat, "interrogativeSentence"),
              (std::vector<std::string>{"64:eatAction", "32:listener", "2:askedApple"}));
}

TEST_F(ClauseStructure, ModelRolesStandForRelationEnds)
{
    RELATION* r = CONCEPT::CreateRelation(Named("cat"), Named("eatAction"), Named("meat"), nullptr, 1.0f, 0);
    struct {
        ACCESS_INDEX role;
        bool front, inverted;
        int32_t expected;
    } cases[] = {
        {AX_Actor, false, false, 0},  {AX_Action, false, false, 1}, {AX_Target, false, false, 2},
        {AX_Packet, false, false, 3}, {AX_Actor, true, false, 2},   {AX_Action, true, false, 1},
        {AX_Target, true, false, 0},  {AX_Actor, false, true, 1},   {AX_Action, false, true, 0},
        {AX_Target, false, true, 2},  {AX_Tool, false, false, -1},
    };
    for (const auto& c : cases) {
        sentence->bSubjectIsParticipant = c.inverted;
        sentence->uGenFlags = c.inverted ? uint64_t{GF_QUESTION} : 0;
        EXPECT_EQ(sentence->GetEndIndexOfRole(Access(c.role), r, c.front, c.front ? 2 : -1), c.expected)
            << c.role << (c.front ? " front" : "") << (c.inverted ? " inverted" : "");
    }
}
