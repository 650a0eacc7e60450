// Tests of the agent's exported action callbacks and of the side-action
// score, on a small vocabulary:
//
//   agent (the memory's owner) is asked questions about <pierre, eatAction, apple>
//
// and of the saying on the generated base dump, with the shipped cue
// model's answers.
#include "behaviour/action_callbacks.h"

#include "../language/understanding/base_memory.h"
#include "../memory/engine/structure_fixture.h"
#include "memory/model/access_struct.h"
#include "memory/model/core_types.h"
#include "core/exports.h"
#include "core/log.h"
#include "memory/engine/info_source.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/relation_face.h"
#include "services/speech/cue_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Filled through the log sink. Each test empties it just before the call it checks, so that lines
// logged while the graph was built do not count.
std::string g_log;

void KeepLog(const char* text)
{
    g_log += text;
}

// The members are built in the order they stand, after the STRUCTURE_GRAPH base and before the
// constructor's body. That is why they can use Plain, Act, Link and entity, and why the body can
// already attach the agent.
struct ASKING : STRUCTURE_GRAPH {
    CONCEPT* agent = Plain("agent", 1, entity);
    CONCEPT* pierre = Plain("pierre", 1, entity);
    CONCEPT* apple = Plain("apple", 1, entity);
    CONCEPT* eat = Act("eatAction");
    CONCEPT* search = Act("searchAction");
    CONCEPT* agreement = Link("agreementAction");
    CONCEPT* knowledge = Link("knowledgeAction");
    CONCEPT* result = Plain("result", 1, entity);

    ASKING()
    {
        INTERFACEABLE::Attach(agent, g.memory.ownerAccess, 1);
        SetLogSink(KeepLog);
    }
    // The sink is a plain function writing to a global, so it is taken away with each fixture.
    // Tests that build a new ASKING for each case set it again each time.
    ~ASKING() { SetLogSink(nullptr); }

    // The question <pierre, eatAction, apple> (truth 0) as a concept.
    CONCEPT* Question()
    {
        // The truth of 0 is what sets the question apart from a statement, which has the same
        // three concepts and a truth on one side or the other.
        RELATION* q = Fact(pierre, eat, apple, 0.0f);
        return GetOrCreateRelationConcept(q, nullptr);
    }
    // The agent's action of searching the answer of the question p.
    RELATION* SearchFor(CONCEPT* p)
    {
        // The arguments fill S, L, T and P in that order: the question is in P, and T holds the
        // plain concept "result", which the callback is expected to join to the answer it makes.
        RELATION* a = g.memory.NewRelation(RELATION_DATA_t(agent, search, result, p, 1.0f, 0x80), 0x80);
        // The running mark has to be on before the callback is called, or the later check that it
        // was cleared would prove nothing.
        a->data.flags |= 0x80;
        return a;
    }
    static bool SameEntity(INTERFACEABLE* a, INTERFACEABLE* b)
    {
        // Joined elements stay separate objects and share a cluster, so comparing pointers alone
        // is not enough. Two nulls count as the same, while a null and an element do not, and
        // GetCluster is not reached with a null.
        return a == b || (a && b && INTERFACEABLE::GetCluster(a) == INTERFACEABLE::GetCluster(b));
    }
    // The truths of the agent's relations that a's target joined: the answer
    // the action made (a's target is one entity with the answer's concept).
    std::vector<float> Answers(RELATION* a)
    {
        std::vector<float> out;
        // The search a has the agent as its S too, so it is left out by pointer. Every match is
        // collected, not just the first, so a second answer made by mistake would fail the
        // comparison with a list of one truth.
        for (COMPLETE_RELATION* e : agent->relationEnds)
            if (e && e->relation && e->relation != a && e->relation->data.S == agent &&
                SameEntity(e->relation->data.L, a->data.T))
                out.push_back(e->relation->data.fTruth);
        return out;
    }
};

// Only the sign of the deciding statement reaches the answer: 0.7 gives 1.0 and -0.3 gives -1.0.
// The pair 0.7 then -0.3 must give -1.0, though both the sum (0.4) and the stronger of the two
// would say yes, so it is the order that decides. In the last case the later statement has truth 0
// and is passed over, which leaves 0.6 and the answer 1.0.
TEST(ActionCallbacks, AYesNoQuestionIsAnsweredFromTheLastStatementFound)
{
    struct {
        const char* name;
        std::vector<float> statements;
        float expected;
    } cases[] = {
        {"a statement of truth 0.7", {0.7f}, 1.0f},
        {"a statement of truth -0.3", {-0.3f}, -1.0f},
        {"a negation stated after an affirmation", {0.7f, -0.3f}, -1.0f},
        {"an affirmation stated after a negation", {-0.3f, 0.7f}, 1.0f},
        {"a statement of null truth decides nothing", {0.6f, 0.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        // A new graph for each case keeps the statements of one case out of the search of the
        // next.
        ASKING f;
        for (float truth : c.statements)
            f.Fact(f.pierre, f.eat, f.apple, truth);
        // Made after the statements, with the same concepts and truth 0. The answer must still
        // take the side of a statement and not of this 0.
        CONCEPT* q = f.Question();
        RELATION* a = f.SearchFor(q);
        g_log.clear();
        EXPECT_EQ(Actuator_SearchForInformationIntoMemoryAction(a), 0.0f);
        // <agent, agreementAction, question> with the statement's side.
        EXPECT_EQ(f.Answers(a), std::vector<float>{c.expected}) << c.name;
        EXPECT_NE(g_log.find(": Info Found"), std::string::npos) << c.name;
        EXPECT_EQ(a->data.flags & 0x80, 0u) << c.name << ": the running mark is cleared";
    }
}

TEST(ActionCallbacks, NothingFoundRecordsThatTheOwnerDoesNotKnow)
{
    ASKING f;
    CONCEPT* q = f.Question();
    RELATION* a = f.SearchFor(q);
    g_log.clear();
    Actuator_SearchForInformationIntoMemoryAction(a);
    // <agent, knowledgeAction, question> at -1.0: the owner does not know.
    EXPECT_EQ(f.Answers(a), std::vector<float>{-1.0f});
    // Answers returns truths only, and -1.0 is also what a "no" gives, so the log text tells the
    // two apart. ": Info Found" is not contained in ": Info Not Found", so neither search can
    // match the other's message.
    EXPECT_NE(g_log.find(": Info Not Found"), std::string::npos);
}

// Information sources answer, in table order, what the memory does not know.
RELATION* g_sourceAnswer = nullptr;
// Counted by both callbacks below, so a source that was asked in vain is seen as well.
int32_t g_sourceCalls = 0;

// The sources are given as plain functions, so the answer to return and the count of calls are
// kept in globals that the test sets for each case.
RELATION* AnswerFromSource(const RELATION_DATA_t* question)
{
    ++g_sourceCalls;
    return question ? g_sourceAnswer : nullptr;
}

RELATION* AnswerNothing(const RELATION_DATA_t* question)
{
    (void)question;
    ++g_sourceCalls;
    return nullptr;
}

// No statement about the question is made, so the memory finds nothing and the sources get their
// turn. The count of calls shows how far the walk went: a silent source followed by one that knows
// gives 2, two that know give 1. A source made for searchAction gives 0, because the question's
// link is eatAction.
TEST(ActionCallbacks, InformationSourcesAnswerWhatTheMemoryDoesNotKnow)
{
    struct SOURCE {
        const char* answersFor; // null: every question
        bool answers;
    };
    struct {
        const char* name;
        std::vector<SOURCE> sources;
        int32_t calls;
        bool found;
    } cases[] = {
        {"no source", {}, 0, false},
        {"a source of every question", {{nullptr, true}}, 1, true},
        {"a source of eating (the question's kind)", {{"eatAction", true}}, 1, true},
        {"a source of another kind of action is not asked", {{"searchAction", true}}, 0, false},
        {"a source that knows nothing, then one that knows", {{nullptr, false}, {nullptr, true}}, 2, true},
        {"the first that knows stops the walk", {{nullptr, true}, {nullptr, true}}, 1, true},
    };
    for (const auto& c : cases) {
        ASKING f;
        CONCEPT* q = f.Question();
        // This relation has another subject and link than the question, so the memory's own search
        // cannot take it for a statement. It can become the answer only through a source.
        RELATION* told = f.Fact(f.agent, f.agreement, f.apple, 1.0f);
        g_sourceAnswer = told;
        g_sourceCalls = 0;
        // The order of creation is the order in which the sources are expected to be asked.
        for (const SOURCE& source : c.sources)
            ASSERT_NE(INFO_SOURCE::Create(&f.g.memory, source.answersFor, source.answers ? AnswerFromSource : AnswerNothing),
                      nullptr)
                << c.name;
        RELATION* a = f.SearchFor(q);
        g_log.clear();
        Actuator_SearchForInformationIntoMemoryAction(a);
        EXPECT_EQ(g_sourceCalls, c.calls) << c.name;
        // Checked in both directions: where no source answers, the target must not have joined
        // this relation.
        EXPECT_EQ(ASKING::SameEntity(GetOrCreateRelationConcept(told, nullptr), a->data.T), c.found)
            << c.name << ": the search's target joins the source's answer";
        EXPECT_EQ(g_log.find(": Info Found") != std::string::npos, c.found) << c.name;
    }
    EXPECT_EQ(INFO_SOURCE::Create(nullptr, nullptr, AnswerFromSource), nullptr);
    // The relation it pointed to belonged to the last case's graph, which is gone by now.
    g_sourceAnswer = nullptr;
}

TEST(ActionCallbacks, SayingNeedsAMeaningAndTheOwner)
{
    ASKING f;
    // The subject is pierre and not the owner, which must be enough to keep the callback silent.
    // The mark must still be cleared, or the action would look as if it were running.
    RELATION* a = f.g.memory.NewRelation(RELATION_DATA_t(f.pierre, f.search, f.result, f.apple, 1.0f, 0), 0x80);
    a->data.flags |= 0x80;
    EXPECT_EQ(Actuator_SayAction(a), 0.0f);
    EXPECT_EQ(f.g.memory.io.outputs.count, 0) << "another speaker says nothing";
    EXPECT_EQ(a->data.flags & 0x80, 0u);
}

// The agent's saying <agent, sayAction, user, object>: the object is a
// sentence, and what the agent says is the cue model's phrase for what that
// sentence means, said as the saying itself.
struct SAYING {
    // The memory stands before its lock because members are destroyed in reverse order: the lock
    // is released first, while the memory still exists. The lookups below it run with the lock
    // held.
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("Saying");
    MEMORY_LOCK lock{memory.get()};
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* user = nullptr;
    CONCEPT* say = memory->FindConceptByName("sayAction");
    CONCEPT* sentence = memory->FindConceptByName("sentence");
    // <agent, agreementAction, apple>: the agent agrees that it is an apple.
    CONCEPT* agreement = nullptr;

    SAYING()
    {
        USER* element = CreateUserElement(memory.get(), "Guest", 0x5A1D);
        user = element ? CONCEPT::GetInterface(element) : nullptr;
        if (user && memory->userAccess)
            INTERFACEABLE::Attach(user, memory->userAccess, 1);
        LoadCueModel(memory.get(), BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
        CONCEPT* agree = memory->FindConceptByName("agreementAction");
        CONCEPT* apple = memory->FindConceptByName("apple");
        // Anything not found leaves a null pointer instead of failing here, and the test asserts
        // all of them before it uses the fixture.
        if (owner && agree && apple)
            agreement = GetOrCreateRelationConcept(CONCEPT::CreateRelation(owner, agree, apple, nullptr, 1.0f, 0),
                                                   nullptr);
    }
    CONCEPT* NewSentence() { return memory->CreateConcept(sentence, nullptr, 0, 1.0f); }
    // The speaker's saying of the object to the other one, running as its
    // actuator leaves it.
    RELATION* Saying(CONCEPT* speaker, CONCEPT* object)
    {
        // The one spoken to is the other party: the user when the owner speaks, the owner when
        // anybody else does.
        RELATION* a = CONCEPT::CreateRelation(speaker, say, speaker == owner ? user : owner, object, 1.0f, 0);
        if (a)
            a->data.flags |= 0x80;
        return a;
    }
    // The owner's utterances: its relations of a kind of sayAction.
    int32_t OwnersUtterances()
    {
        // Only the change of this number matters. The test takes it before and after the callback,
        // so utterances that the base dump already holds do no harm.
        int32_t n = 0;
        for (COMPLETE_RELATION* e : owner->relationEnds) {
            if (!e || !e->relation)
                break;
            n += e->relation->data.S == owner && CONCEPT::ElementIsA(e->relation->data.L, say) ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> Said()
    {
        std::vector<std::string> out;
        // A null output is kept as an empty string, so it makes the comparison fail instead of
        // going unseen.
        for (STRING* text : memory->io.outputs)
            out.push_back(text ? text->c_str() : "");
        return out;
    }
};

// The phrase comes from the meaning of the object, not from the object itself. The agreement
// wrapped in a sentence gives "Oui.", while the same agreement passed directly gives nothing. The
// last case changes the speaker alone and must be silent too.
TEST(ActionCallbacks, TheSayingSaysWhatItsObjectMeansAsItself)
{
    enum class OBJECT { kMeaningSentence, kBareSentence, kRelationConcept };
    struct {
        const char* name;
        OBJECT object;
        bool byTheAgent;
        std::vector<std::string> said;
    } cases[] = {
        {"a sentence that means the agreement", OBJECT::kMeaningSentence, true, {"Oui."}},
        {"a sentence without meaning", OBJECT::kBareSentence, true, {}},
        {"the agreement's own concept, which means nothing", OBJECT::kRelationConcept, true, {}},
        {"the user's saying of a sentence that means the agreement", OBJECT::kMeaningSentence, false, {}},
    };
    for (const auto& c : cases) {
        SAYING f;
        ASSERT_TRUE(f.owner && f.user && f.say && f.sentence && f.agreement) << c.name;
        CONCEPT* object = f.agreement;
        if (c.object != OBJECT::kRelationConcept) {
            object = f.NewSentence();
            if (c.object == OBJECT::kMeaningSentence) {
                ASSERT_NE(AddMeaning(object, f.agreement, 0), nullptr) << c.name;
            }
        }
        RELATION* a = f.Saying(c.byTheAgent ? f.owner : f.user, object);
        ASSERT_NE(a, nullptr) << c.name;
        // Taken once the saying exists, so the saying is already counted and any increase comes
        // from the callback.
        const int32_t utterances = f.OwnersUtterances();
        EXPECT_EQ(Actuator_SayAction(a), 0.0f) << c.name;
        EXPECT_EQ(f.Said(), c.said) << c.name;
        // The saying is the agent's utterance: nothing else is made for it.
        EXPECT_EQ(f.OwnersUtterances(), utterances) << c.name << ": no second utterance";
        EXPECT_EQ(f.memory->FindConceptByName("S:'Oui.'"), nullptr) << c.name << ": no sentence of the phrase";
        EXPECT_EQ(a->data.flags & 0x80, 0u) << c.name;
    }
}

// The score is 1 / (1 + distance), with the distance measured on x and y alone. The first pair is
// 3 apart on x and gives 1 / 4 = 0.25, the 7 on z being ignored. The pair 6 and 8 is exactly 10
// apart and already gets -1, while 9.5 still gives 1 / 10.5.
TEST(ActionCallbacks, TheSideActionScoreOfTwoPositions)
{
    struct {
        const char* name;
        double a[3];
        double b[3];
        bool bothPlaced;
        float expected;
    } cases[] = {
        {"3 apart, heights apart", {0, 0, 0}, {3, 0, 7}, true, 0.25f},
        {"10 apart", {0, 0, 0}, {6, 8, 0}, true, -1.0f},
        {"just below 10", {0, 0, 0}, {9.5, 0, 0}, true, static_cast<float>(1.0 / 10.5)},
        {"no position", {0, 0, 0}, {0, 0, 0}, false, 0.0f},
    };
    for (const auto& c : cases) {
        ASKING f;
        auto place = [&](CONCEPT* node, const double p[3]) {
            IPOSITION3D* position = IPOSITION3D::Create(&f.g.memory);
            position->x = p[0];
            position->y = p[1];
            position->z = p[2];
            INTERFACEABLE::Attach(node, position, 1);
        };
        place(f.pierre, c.a);
        // Only one of the two is left without a position, which is enough for a score of 0.
        if (c.bothPlaced)
            place(f.apple, c.b);
        EXPECT_FLOAT_EQ(Verify_SideAction(f.pierre, f.apple), c.expected) << c.name;
    }
}

TEST(ActionCallbacks, AnElementWithoutPositionTakesItsPlacesPosition)
{
    ASKING f;
    CONCEPT* kitchen = f.Plain("kitchen", 1, f.place);
    IPOSITION3D* position = IPOSITION3D::Create(&f.g.memory);
    position->x = 1.0;
    position->y = 2.0;
    INTERFACEABLE::Attach(kitchen, position, 1);
    // The apple has no position of its own, so this relation to the kitchen is the only way to
    // one. Pierre has neither, and the lookup must report failure for him.
    f.Fact(f.apple, f.geoPosAction, kitchen);
    double p[3] = {};
    ASSERT_TRUE(GetPosition3D(f.apple, p));
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_FALSE(GetPosition3D(f.pierre, p));
}

TEST(ActionCallbacks, EachExportIsFoundByNameWithItsKind)
{
    MODULE_RECORD& own = MODULE_RECORD::Own();
    struct {
        const char* name;
        EXPORT_KIND kind;
        void* address;
    } cases[] = {
        {"Actuator_SearchForInformationIntoMemoryAction", EXPORT_KIND::ACTUATOR_CALLBACK,
         reinterpret_cast<void*>(&Actuator_SearchForInformationIntoMemoryAction)},
        {"Actuator_SearchForMissingInformationLinkedTo", EXPORT_KIND::ACTUATOR_CALLBACK,
         reinterpret_cast<void*>(&Actuator_SearchForMissingInformationLinkedTo)},
        {"Actuator_SayAction", EXPORT_KIND::ACTUATOR_CALLBACK, reinterpret_cast<void*>(&Actuator_SayAction)},
        {"Verify_SideAction", EXPORT_KIND::SIDE_ACTION_CHECK, reinterpret_cast<void*>(&Verify_SideAction)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(own.FindExport(c.name, c.kind), c.address) << c.name;
        bool refused = false;
        // The address comes back as an untyped pointer, and the two kinds are called with
        // different parameters: one relation, or two concepts. Calling through the wrong type
        // would be undefined behaviour, so a name asked for with the wrong kind must give null and
        // say that it was refused.
        const EXPORT_KIND other =
            c.kind == EXPORT_KIND::ACTUATOR_CALLBACK ? EXPORT_KIND::SIDE_ACTION_CHECK : EXPORT_KIND::ACTUATOR_CALLBACK;
        EXPECT_EQ(own.FindExport(c.name, other, &refused), nullptr) << c.name;
        EXPECT_TRUE(refused) << c.name;
    }
}

} // namespace
