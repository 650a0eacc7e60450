// Tests of the dialog scenarios: the fixture file (every key of the format)
// loads into its scenarios and situations; applying a situation injects its
// relation and pointed object; results are reached once per matching event
// while their situation runs, and missed after; points of interest keep one
// concept per name and draw their positions from the pinned generator; and
// a memory scores only the relations it creates itself.
#include "dialog_fixture.h"

#include "core/log.h"
#include "language/generation/dialog_scenario.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "voting/vote_rand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The path is absolute from the source root macro, so the tests find the file whatever directory
// they run in.
const char* const kFixture = BREVANTA_SOURCE_DIR "/tests/language/generation/data/dialog_scenarios.json";
// The bytes are Windows-1252, the code page in which the memory holds its names: \xC9 and \xE9 are
// one byte each. A UTF-8 spelling would not match, because names are compared byte by byte.
const char* const kElephant = "\xC9l\xE9phant";

// Shared by all tests of the process, unlike the memory in the fixture. A test that counts lines
// must clear it first.
std::vector<std::string> g_log;
void NoteLog(const char* text)
{
    g_log.push_back(text);
}

// GoogleTest builds a new fixture object for each test, so scenarios and running situations set up
// in one test do not reach the next.
struct DialogScenario : ::testing::Test {
    DIALOG_MEMORY m;

    // Reads the memory's own table of scenarios, so it shows what a load left there. The cast
    // holds because the table is the one for the scenario type. The result is a copy of the
    // pointers; the memory keeps the scenarios.
    std::vector<DIALOG::SCENARIO*> Scenarios()
    {
        std::vector<DIALOG::SCENARIO*> out;
        for (void* e : m.memory->GetTableFor(g_DialogScenarioType)->elements)
            out.push_back(static_cast<DIALOG::SCENARIO*>(e));
        return out;
    }
    // Returns the first scenario of that exact name, or null. It cannot show duplicates, so the
    // tests also check the size of Scenarios().
    DIALOG::SCENARIO* Named(const char* name)
    {
        for (DIALOG::SCENARIO* s : Scenarios())
            if (std::string(s->name.c_str()) == name)
                return s;
        return nullptr;
    }
    // Keeps the order of the situations, so one comparison with an expected list checks their
    // number, text and order together.
    static std::vector<std::string> Descriptions(const DIALOG::SCENARIO* s)
    {
        std::vector<std::string> out;
        for (const DIALOG::SITUATION* situation : s->situations)
            out.push_back(situation->description.c_str());
        return out;
    }
    // Walks the whole concept table, because Concept() gives one match at most and would hide a
    // second concept of the same name.
    int32_t CountNamed(const char* name)
    {
        int32_t n = 0;
        for (void* e : m.memory->GetTableFor(StaticType(ST_CONCEPT))->elements) {
            const char* own = INTERFACEABLE::GetName(static_cast<INTERFACEABLE*>(e));
            // A concept may have no name, and a std::string must not be built from null, so the
            // null test has to come first. The condition adds 1 or 0.
            n += own && std::string(own) == name;
        }
        return n;
    }
    CONCEPT* Concept(const char* name) { return m.memory->FindConceptByName(name); }
};

} // namespace

TEST_F(DialogScenario, TheFixtureLoadsIntoItsScenariosAndSituations)
{
    // The load runs before this test takes the memory lock, the order kept in every test here.
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    MEMORY_LOCK lock(m.memory);
    DIALOG::SCENARIO* general = Named("Cas general");
    DIALOG::SCENARIO* repas = Named("Repas");
    DIALOG::SCENARIO* zoo = Named("Zoo");
    // The table below reads through these pointers, so a missing scenario must stop the test here.
    ASSERT_NE(general, nullptr);
    ASSERT_NE(repas, nullptr);
    ASSERT_NE(zoo, nullptr);
    EXPECT_EQ(Scenarios().size(), 3u) << "one scenario per name; an unnamed one is skipped";
    // The counts are totals over a scenario's situations. The 4 expected results of "Repas" are
    // the three of "Pierre mange" and the one of "Dessert". "Zoo" has two situations but counts 1
    // interactive, so that count is not simply the number of situations.
    struct {
        DIALOG::SCENARIO* scenario;
        std::vector<std::string> situations;
        const char* comment;
        int32_t interactive;
        int32_t expected;
    } cases[] = {
        {general, {"Accueil", "User dit : Pierre mange une pomme."}, "", 2, 1},
        {repas, {"Pierre mange", "Dessert"}, "dernier", 2, 4},
        {zoo, {"Autre", "Consignes"}, "le zoo", 1, 0},
    };
    for (const auto& c : cases) {
        const std::string name = c.scenario->name.c_str();
        EXPECT_EQ(Descriptions(c.scenario), c.situations) << name;
        EXPECT_STREQ(c.scenario->comment.c_str(), c.comment) << name;
        EXPECT_EQ(c.scenario->CountInteractive(), c.interactive) << name;
        EXPECT_EQ(c.scenario->CountExpected(), c.expected) << name;
        EXPECT_EQ(c.scenario->CountReached(), 0) << name;
        // Each situation must point back to the scenario that holds it, not just be listed there.
        for (const DIALOG::SITUATION* s : c.scenario->situations)
            EXPECT_EQ(s->scenario, c.scenario) << name << " / " << s->description.c_str();
    }
    const DIALOG::SITUATION* eats = repas->situations[0];
    EXPECT_EQ(eats->number, 2);
    // The literal is split because a hex escape takes every hex digit that follows: "\xE9e" would
    // be read as one number too large for a char.
    EXPECT_STREQ(eats->comment.c_str(), "la pomme est point\xE9" "e");
    // The steps are indexed next, so a wrong count must end the test before that.
    ASSERT_EQ(eats->steps.count, 2);
    EXPECT_EQ(eats->steps[0].kind, DIALOG::STEP_SIMULATOR_INPUT);
    EXPECT_EQ(eats->steps[0].relation.S, Concept("Pierre"));
    // A pointed object has no relation of its own; the step keeps the concept in the S field of
    // its relation.
    EXPECT_EQ(eats->steps[1].kind, DIALOG::STEP_POINTED_OBJECT);
    EXPECT_EQ(eats->steps[1].relation.S, Concept("pomme"));
    EXPECT_EQ(eats->expected[0].kind, 0x62894749u);
    EXPECT_EQ(eats->expected[2].kind, 0xEEB03ECEu);
    // Needed for the pointed object check below: if neither the concept nor the step's S were
    // found, two nulls would compare equal and the check would pass.
    ASSERT_NE(Concept(kElephant), nullptr);
    const DIALOG::SITUATION* other = zoo->situations[0];
    ASSERT_EQ(other->steps.count, 2);
    EXPECT_EQ(other->steps[0].kind, DIALOG::STEP_INTERVENTION);
    EXPECT_STREQ(other->steps[0].text.c_str(), "Montrer l'\xE9l\xE9phant");
    EXPECT_EQ(other->steps[1].relation.S, Concept(kElephant)) << "pointed objects are looked up in Windows-1252";
    const DIALOG::SITUATION* hello = general->situations[0];
    EXPECT_EQ(hello->steps[0].kind, DIALOG::STEP_INSTRUCTION);
    EXPECT_EQ(hello->steps[1].kind, DIALOG::STEP_DIALOG_INPUT);
    EXPECT_EQ(repas->situations[1]->expected[0].kind, 0u) << "a result without type is never reached";
}

TEST_F(DialogScenario, EscapedCharactersReadBackInWindows1252)
{
    DIALOG::LoadScenarioFile(m.memory, BREVANTA_SOURCE_DIR "/tests/language/generation/data/dialog_escapes.json");
    MEMORY_LOCK lock(m.memory);
    DIALOG::SCENARIO* after = Named("Apr\xE8s");
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after->comment.c_str(), "Apr\xE8s.");
    ASSERT_EQ(after->situations.count, 1);
    const DIALOG::SITUATION* s = after->situations[0];
    EXPECT_STREQ(s->description.c_str(), "Apr\xE8s.");
    EXPECT_STREQ(s->comment.c_str(), "\x80 \x1A") << "the euro has a byte of the code page, a character beyond it the substitute mark";
    ASSERT_EQ(s->steps.count, 2);
    EXPECT_STREQ(s->steps[0].text.c_str(), "Montrer l'\xE9l\xE9phant");
    // Again rules out a comparison of two nulls in the next check.
    ASSERT_NE(Concept(kElephant), nullptr);
    EXPECT_EQ(s->steps[1].relation.S, Concept(kElephant));
}

TEST_F(DialogScenario, ATaskNumberNoSituationNumberHoldsIsNone)
{
    // The process id in the name keeps test processes that run at the same time from writing to
    // the same file.
    const std::string path = ::testing::TempDir() + "dialog_task_numbers_" + std::to_string(getpid()) + ".json";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the load opens it. The numbers come both as strings and as plain values,
    // since both forms must be checked.
    std::ofstream(path, std::ios::binary)
        << "{scenarios: [{name: \"Nombres\", situations: [{name: \"a\", task: \"1e999\"}, {name: \"b\", task: 1e10},"
           " {name: \"c\", task: \"nan\"}, {name: \"d\", task: -3e9}, {name: \"e\", task: 12}]}]}";
    DIALOG::LoadScenarioFile(m.memory, path.c_str());
    // Removed before the first assertion, so that a failing test leaves no file behind.
    std::remove(path.c_str());
    MEMORY_LOCK lock(m.memory);
    DIALOG::SCENARIO* numbers = Named("Nombres");
    ASSERT_NE(numbers, nullptr);
    ASSERT_EQ(numbers->situations.count, 5);
    // 1e999 exceeds a double, 1e10 is above the int32_t maximum 2147483647, "nan" is no number and
    // -3e9 is below -2147483648, so all four give 0. 12 fits and is kept.
    const int32_t expected[5] = {0, 0, 0, 0, 12};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(numbers->situations[i]->number, expected[i]) << numbers->situations[i]->description.c_str();
}

TEST_F(DialogScenario, AMissingFileLogsOneLineAndLoadsNothing)
{
    // Lines noted by an earlier use of the sink would otherwise be counted here.
    g_log.clear();
    SetLogSink(NoteLog);
    DIALOG::LoadScenarioFile(m.memory, BREVANTA_SOURCE_DIR "/tests/language/generation/data/none.json");
    // Taken out at once, so that later log lines no longer reach g_log.
    SetLogSink(nullptr);
    int32_t lines = 0;
    // Counts the lines that name the loader, so that log lines from elsewhere do not disturb the
    // result.
    for (const std::string& line : g_log)
        lines += line.find("LoadScenarioFile") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Scenarios().empty());
}

TEST_F(DialogScenario, PointsOfInterestKeepOneConceptPerNameAndPinnedPositions)
{
    // The seed must be set before the load, which draws the positions from this generator.
    VoteSrand(7);
    // A local copy of the generator with the same seed foretells the draws. They stand in two
    // statements because their order matters: the first is expected in z, the second in x. A draw
    // of 250 would give 250 % 200 - 100 = -50.
    uint32_t state = 7;
    const int32_t a = VoteRandStep(&state) % 200 - 100;
    const int32_t b = VoteRandStep(&state) % 200 - 100;
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    // The second load meets names that exist already; it must neither create them again nor move
    // them.
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    MEMORY_LOCK lock(m.memory);
    EXPECT_EQ(CountNamed(kElephant), 1) << "the accented name is found again";
    EXPECT_EQ(CountNamed("tableRouge"), 1);
    EXPECT_EQ(CountNamed("fantome"), 0) << "a POI whose type names no concept is skipped";
    CONCEPT* elephant = Concept(kElephant);
    ASSERT_NE(elephant, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(elephant, Concept("animal")));
    IPOSITION3D* position = IPOSITION3D::GetInterface(elephant);
    ASSERT_NE(position, nullptr);
    // These are the first two draws after the seed, so the elephant must stay the first point of
    // interest placed by the fixture file. Nothing is drawn for y, and the second load has left
    // the position alone.
    EXPECT_EQ(position->x, b);
    EXPECT_EQ(position->y, 0.0);
    EXPECT_EQ(position->z, a);
    EXPECT_EQ(Named("Repas")->situations.count, 4) << "a second load adds its situations again";
    EXPECT_EQ(Scenarios().size(), 3u) << "no second \"Cas general\"";
}

TEST_F(DialogScenario, ResultsAreReachedOncePerMatchingEventWhileTheirSituationRuns)
{
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    MEMORY_LOCK lock(m.memory);
    DIALOG::SCENARIO* repas = Named("Repas");
    ASSERT_NE(repas, nullptr);
    DIALOG::SITUATION* eats = repas->situations[0];
    CONCEPT* pierre = Concept("Pierre");
    CONCEPT* eat = Concept("eatAction");
    CONCEPT* pomme = Concept("pomme");

    // Every relation in this test gets a new unnamed instance of "pomme", so the events differ in
    // their target and match through its class.
    CONCEPT* early = m.memory->CreateConcept(pomme, nullptr, 0, 1.0f);
    CONCEPT::CreateRelation(pierre, eat, early, nullptr, 1.0f, 0);
    EXPECT_EQ(repas->CountReached(), 0) << "nothing is scored while no situation runs";

    // Set before Apply, because Apply itself creates the injected relation, and a relation is
    // scored just when a situation is running.
    DIALOG::SetRunningSituation(m.memory, eats);
    eats->Apply(m.memory);
    EXPECT_EQ(eats->expected[0].state, DIALOG::EXPECTED_REACHED) << "the injected relation";
    EXPECT_EQ(eats->expected[1].state, DIALOG::EXPECTED_WAITING) << "one result per event";
    EXPECT_EQ(INTERFACEABLE::GetCluster(pomme)->flags & kClusterPending, 0u)
        << "the pointed mark ends with the situation";

    CONCEPT* second = m.memory->CreateConcept(pomme, nullptr, 0, 1.0f);
    CONCEPT::CreateRelation(pierre, eat, second, nullptr, 1.0f, 0);
    EXPECT_EQ(eats->expected[1].state, DIALOG::EXPECTED_REACHED) << "the second matching relation";
    CONCEPT* third = m.memory->CreateConcept(pomme, nullptr, 0, 1.0f);
    CONCEPT::CreateRelation(pierre, eat, third, nullptr, 1.0f, 0);
    // The first two results are taken and the third waits for another kind of event, so the count
    // stays at 2.
    EXPECT_EQ(repas->CountReached(), 2) << "a third relation changes nothing";

    RELATION* said = CONCEPT::CreateRelation(pierre, Concept("sayAction"), m.user, nullptr, 1.0f, 0);
    EXPECT_EQ(eats->expected[2].state, DIALOG::EXPECTED_WAITING) << "a relation is no actuator event";
    // Reports the same relation again, this time as an actuator event. The result depends on the
    // kind of event, not on the relation alone.
    NotifyScenarioEvent(said, kScenarioActuatorEvent);
    EXPECT_EQ(eats->expected[2].state, DIALOG::EXPECTED_REACHED);

    DIALOG::SITUATION* dessert = repas->situations[1];
    DIALOG::SetRunningSituation(m.memory, dessert);
    dessert->MarkMissed();
    EXPECT_EQ(dessert->expected[0].state, DIALOG::EXPECTED_MISSED);
    // Works on a situation that is no longer running. Marking turns waiting results into missed
    // ones and leaves the others.
    eats->MarkMissed();
    EXPECT_EQ(eats->expected[0].state, DIALOG::EXPECTED_REACHED) << "reached stays reached";
    DIALOG::SetRunningSituation(m.memory, nullptr);
}

TEST_F(DialogScenario, APointedObjectIsMarkedWhileTheLaterStepsRun)
{
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    MEMORY_LOCK lock(m.memory);
    DIALOG::SITUATION* hello = Named("Cas general")->situations[0];
    DIALOG::SITUATION* pointing = Named("Zoo")->situations[0];
    // Static, because the callbacks below are lambdas without captures and can reach no ordinary
    // local variable.
    static std::vector<std::string> inputs;
    static std::vector<bool> markedDuringInput;
    static CONCEPT* elephant = nullptr;
    // Assigned apart from the declaration: a static is initialised once per process, and a
    // repeated run of the test has a new memory with another elephant. The vectors are cleared for
    // the same reason.
    elephant = Concept(kElephant);
    inputs.clear();
    markedDuringInput.clear();
    // The mark is read at the moment the text arrives, since it is gone again once Apply returns.
    m.memory->io.inputCallback = [](MEMORY*, const char* text) {
        inputs.push_back(text);
        markedDuringInput.push_back((INTERFACEABLE::GetCluster(elephant)->flags & kClusterPending) != 0);
    };
    static CONCEPT* focused = nullptr;
    m.memory->io.focusCallback = [](CONCEPT* node) { focused = node; };
    // The pointing situation, then a dialog step: the mark holds inside one
    // situation only, so the step is added to the pointing situation.
    DIALOG::STEP_t* step = pointing->PushStep();
    // The new step comes after the two loaded ones, so it runs when the elephant has already been
    // pointed at.
    step->kind = DIALOG::STEP_DIALOG_INPUT;
    step->text.Assign("Il est gros.", -1);
    pointing->Apply(m.memory);
    hello->Apply(m.memory);
    EXPECT_EQ(focused, elephant);
    // Two texts arrive in all: the intervention and instruction steps of these situations send
    // nothing to the input callback.
    EXPECT_EQ(inputs, (std::vector<std::string>{"Il est gros.", "Bonjour."}));
    // The entries pair with the inputs above: marked during "Il est gros.", no longer marked
    // during "Bonjour." of the next situation.
    EXPECT_EQ(markedDuringInput, (std::vector<bool>{true, false}));
    EXPECT_EQ(INTERFACEABLE::GetCluster(elephant)->flags & kClusterPending, 0u);
    m.memory->io.inputCallback = nullptr;
    m.memory->io.focusCallback = nullptr;
}

TEST_F(DialogScenario, AMemoryScoresOnlyItsOwnRelations)
{
    DIALOG_MEMORY other("Other");
    DIALOG::LoadScenarioFile(m.memory, kFixture);
    DIALOG::SITUATION* eats = nullptr;
    {
        // The lock is held in this inner block and released before the threads start. If it were
        // kept until the joins, the thread working on this memory would wait for it forever.
        MEMORY_LOCK lock(m.memory);
        eats = Named("Repas")->situations[0];
        DIALOG::SetRunningSituation(m.memory, eats);
    }
    // Both threads spin on this flag, so that they create their relations at the same time and not
    // one after the other.
    std::atomic<bool> go{false};
    auto create = [&go](MEMORY* memory, int32_t count) {
        while (!go.load())
            std::this_thread::yield();
        for (int32_t i = 0; i < count; ++i) {
            // Taken anew in each round and on the thread's own memory. The concepts are looked up
            // by name there, because a concept belongs to one memory.
            MEMORY_LOCK lock(memory);
            CONCEPT* pomme = memory->FindConceptByName("pomme");
            CONCEPT* instance = memory->CreateConcept(pomme, nullptr, 0, 1.0f);
            CONCEPT::CreateRelation(memory->FindConceptByName("Pierre"), memory->FindConceptByName("eatAction"),
                                    instance, nullptr, 1.0f, 0);
        }
    };
    // One matching relation here against 50 in the other memory. "Pierre mange" has two results
    // that such a relation can reach, so a single one scored across memories would turn the second
    // to reached.
    std::thread mine(create, m.memory, 1);
    std::thread theirs(create, other.memory, 50);
    go = true;
    // Both threads must have ended before the states are read, or the check could run too early.
    mine.join();
    theirs.join();
    MEMORY_LOCK lock(m.memory);
    EXPECT_EQ(eats->expected[0].state, DIALOG::EXPECTED_REACHED);
    EXPECT_EQ(eats->expected[1].state, DIALOG::EXPECTED_WAITING) << "the other memory's relations score nothing";
    EXPECT_EQ(DIALOG::GetRunningSituation(other.memory), nullptr);
    DIALOG::SetRunningSituation(m.memory, nullptr);
}
