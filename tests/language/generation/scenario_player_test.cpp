// The scenario player driven with the mouse, the memory clock set by the
// test: three situations applied one per clock second on idle pipeline
// frames, the header counting reached results up; results still waiting when
// the next situation runs turn red, reached ones green, the last situation's
// waiting ones stay white; "Stop" then "Jouer" marks the running situation
// missed; two memories play apart, each freeing its player with it. And the
// Dialog Debug window: the thread line, an empty list of
// pending questions and one question, a two-end model as a grey name, and
// the word orders of a sentence structure.
#include "language/generation/dialog_debug_window.h"
#include "language/generation/scenario_player.h"

#include "panel_ui_test.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/dialog_scenario.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"
#include "platform/thread.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kPlayerRelationEvent = 0x62894749u; // Crc32("relation")
// ImGui's default packing keeps alpha in the top byte and red in the lowest, so 0xFF0000FF is
// opaque red and 0xFF00FF00 opaque green. The tests look for these exact values in the drawn
// vertices.
constexpr uint32_t kPlayerRed = 0xFF0000FFu;
constexpr uint32_t kPlayerGreen = 0xFF00FF00u;
// The memory time each test starts from. The later times are written as offsets from it, so
// kPlayerStart + 1 is 50001, one second after the start.
constexpr int32_t kPlayerStart = 50000;

// Builds one scenario of three situations with two expected results each. That is where the "6"
// and the "(3)" of the header text come from, and since one result per situation can be reached, a
// full play ends at 3/6.
class ScenarioPlayerTest : public PANEL_UI_TEST {
protected:
    void SetUp() override
    {
        PANEL_UI_TEST::SetUp();
        MEMORY_LOCK lock(memory);
        walker = dialog->Individual("playerPierre");
        walk = memory->CreateConcept(nullptr, "playerMarcherAction", 0, 1.0f);
        // The concept is created with no class, so nothing else here marks it as an action; the
        // flag is set by hand.
        walk->conceptFlags |= kConceptAction;
        nowhere = memory->CreateConcept(nullptr, "playerNullePart", 0, 1.0f);
        scenario = DIALOG::GetScenario(memory, "Promenade");
        for (int i = 0; i < 3; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "playerLieu%d", i);
            CONCEPT* place = memory->CreateConcept(nullptr, name, 0, 1.0f);
            DIALOG::SITUATION* situation = DIALOG::CreateSituation(memory);
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a
            // half-filled situations array. TearDown still runs.
            ASSERT_NE(situation, nullptr);
            std::snprintf(name, sizeof name, "Etape %d", i);
            situation->description.Assign(name, -1);
            DIALOG::STEP_t* step = situation->PushStep();
            step->relation.S = walker;
            step->relation.L = walk;
            step->relation.T = place;
            situation->interactive = 1;
            // One result the step reaches, one nothing reaches.
            for (CONCEPT* target : {place, nowhere}) {
                // The order matters: expected[0] has the same three ends as the step's relation,
                // expected[1] ends in a place no step names. The tests rely on these indexes for
                // "reached" and "waiting or missed".
                DIALOG::EXPECTED_t* result = situation->PushExpected();
                result->kind = kPlayerRelationEvent;
                result->pattern.S = walker;
                result->pattern.L = walk;
                result->pattern.T = target;
            }
            // Situations are added in index order, so situations[i] is the one the player runs
            // when nextIndex goes from i to i + 1.
            scenario->AddSituation(situation);
            situations[i] = situation;
        }
        // Each test plays from a fresh player, the memory idle at a known time.
        *GetScenarioPlayer(memory) = SCENARIO_PLAYER{};
        // The running situation is read from the memory, not from the player, so resetting the
        // player alone would not clear it.
        DIALOG::SetRunningSituation(memory, nullptr);
        memory->pipeline.ClearQueues();
        // The offset is chosen so that clock + timeOffset gives the wanted time: with a clock of
        // 120 it becomes 49880, and the sum is 50000.
        memory->timeOffset = kPlayerStart - memory->clock;
        // ImGui hides what follows "##" but hashes the whole label into the widget's id. The
        // string must therefore match the player's own label exactly, pointer included, or the
        // header would not open and the button would not be found.
        std::snprintf(header, sizeof header, "Promenade##%p", static_cast<void*>(scenario));
        std::snprintf(play, sizeof play, "Jouer##%p", static_cast<void*>(scenario));
    }
    void TearDown() override
    {
        DIALOG::SetRunningSituation(memory, nullptr);
        PANEL_UI_TEST::TearDown();
    }

    // Takes an absolute time. The offset is worked out again from the clock at each call, so calls
    // do not add up.
    void SetClock(int32_t seconds) { memory->timeOffset = seconds - memory->clock; }
    SCENARIO_PLAYER* Player() { return GetScenarioPlayer(memory); }

    // The player with the scenario's header open.
    std::function<void()> PlayerBody()
    {
        return [this] {
            // ImGui keeps the open state of a header in the window's storage under its id. It is
            // written inside the frame, before the drawing, because GetID depends on the current
            // window and its id stack.
            ImGui::GetStateStorage()->SetInt(ImGui::GetID(header), 1);
            DrawScenarioPlayer(ctx, memory);
        };
    }
    bool PressButton(const char* label)
    {
        // The click is played through frames that draw the player, so the player may already have
        // been stepped when this returns. The tests count on it after pressing play.
        return ClickWidget(IdInTestWindow(label), ImRect(0.0f, 0.0f, 800.0f, 120.0f), PlayerBody());
    }
    // A busy pipeline: something waits in the first element's queue.
    void MakePipelineBusy()
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The caller has to
        // clear the queues again before the player can go on.
        ASSERT_NE(memory->pipeline.first, nullptr);
        *memory->pipeline.first->workList.Push() = walker;
        ASSERT_FALSE(IsPipelineIdle(memory));
    }

    CONCEPT* walker = nullptr;
    CONCEPT* walk = nullptr;
    CONCEPT* nowhere = nullptr;
    DIALOG::SCENARIO* scenario = nullptr;
    DIALOG::SITUATION* situations[3] = {};
    char header[64] = {};
    char play[64] = {};
};

} // namespace

TEST_F(ScenarioPlayerTest, ThreeSituationsRunOnePerClockSecondOnIdleFrames)
{
    LockedFrame(PlayerBody());
    // Nothing has played yet: none of the 3 x 2 results is reached.
    EXPECT_NE(logged.find("0/6 (3)"), std::string::npos) << logged;
    EXPECT_NE(logged.find("SITUATIONS : "), std::string::npos) << logged;

    ASSERT_TRUE(PressButton(play));
    EXPECT_EQ(Player()->playing, scenario);
    EXPECT_EQ(Player()->nextIndex, 0) << "the first idle frame only reads the clock";
    // The time is still 50000, the second already read, so an idle frame alone is not enough for a
    // step.
    LockedFrame(PlayerBody());
    EXPECT_EQ(Player()->nextIndex, 0) << "not at the same second";

    SetClock(kPlayerStart + 1);
    LockedFrame(PlayerBody());
    ASSERT_EQ(Player()->nextIndex, 1);
    EXPECT_EQ(DIALOG::GetRunningSituation(memory), situations[0]);
    EXPECT_EQ(Player()->selected, situations[0]);
    EXPECT_EQ(situations[0]->expected[0].state, DIALOG::EXPECTED_REACHED) << "the applied relation scores";
    // Empties whatever the applied relation left in the queues, so that the coming frames count as
    // idle.
    memory->pipeline.ClearQueues();
    LockedFrame(PlayerBody());
    EXPECT_NE(logged.find("1/6 (3)"), std::string::npos) << logged;

    // A second later, but the memory is still busy: the player waits.
    SetClock(kPlayerStart + 2);
    // The time is now 50002 and a step is due, so only the busy pipeline can hold it back.
    MakePipelineBusy();
    LockedFrame(PlayerBody());
    EXPECT_EQ(Player()->nextIndex, 1) << "no step while the pipeline works";
    memory->pipeline.ClearQueues();
    // The time is not moved again: the step held back by the busy pipeline is taken on the first
    // idle frame, not lost.
    LockedFrame(PlayerBody());
    ASSERT_EQ(Player()->nextIndex, 2);
    EXPECT_EQ(situations[0]->expected[1].state, DIALOG::EXPECTED_MISSED) << "waiting when the next one ran";
    EXPECT_EQ(situations[0]->expected[0].state, DIALOG::EXPECTED_REACHED);

    SetClock(kPlayerStart + 3);
    memory->pipeline.ClearQueues();
    LockedFrame(PlayerBody());
    ASSERT_EQ(Player()->nextIndex, 3);
    memory->pipeline.ClearQueues();
    // The index is already 3, but stopping takes one more step, and so one more second, after the
    // last situation has run.
    SetClock(kPlayerStart + 4);
    LockedFrame(PlayerBody());
    EXPECT_EQ(Player()->playing, nullptr) << "after the last situation the player stops";
    EXPECT_EQ(DIALOG::GetRunningSituation(memory), nullptr);
    EXPECT_EQ(situations[2]->expected[1].state, DIALOG::EXPECTED_WAITING) << "the last one's stay waiting";
    LockedFrame(PlayerBody());
    // One reached result from each situation. Missed and waiting results both stay out of the
    // count.
    EXPECT_NE(logged.find("3/6 (3)"), std::string::npos) << logged;

    // The colours of the results of the selected situation.
    const struct {
        int situation;
        bool red;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        // Selects the situation by hand, since the play left the last one selected. The red check
        // works both ways: red must show for the first two and must be absent for the last.
        Player()->selected = situations[c.situation];
        LockedFrame(PlayerBody());
        EXPECT_FALSE(VerticesOf(kPlayerGreen).empty()) << "situation " << c.situation << ": a reached result";
        EXPECT_EQ(!VerticesOf(kPlayerRed).empty(), c.red) << "situation " << c.situation;
        EXPECT_NE(logged.find("Input simulateur :"), std::string::npos) << logged;
        EXPECT_NE(logged.find("R\xC3\xA9sultat attendu :"), std::string::npos) << logged;
    }
}

TEST_F(ScenarioPlayerTest, StopThenPlayAgainMarksTheRunningSituationMissed)
{
    ASSERT_TRUE(PressButton(play));
    SetClock(kPlayerStart + 1);
    LockedFrame(PlayerBody());
    ASSERT_EQ(DIALOG::GetRunningSituation(memory), situations[0]);
    memory->pipeline.ClearQueues();

    ASSERT_TRUE(PressButton("Stop"));
    EXPECT_EQ(Player()->playing, nullptr);
    EXPECT_EQ(DIALOG::GetRunningSituation(memory), situations[0]) << "Stop keeps the running situation";
    // Time has moved on and the pipeline is idle, so the stopped player is the only reason left
    // for nothing to happen.
    SetClock(kPlayerStart + 5);
    LockedFrame(PlayerBody());
    EXPECT_EQ(situations[0]->expected[1].state, DIALOG::EXPECTED_WAITING) << "nothing plays";

    // No clock change is needed this time: 50005 is already past the step made at 50001, so the
    // frames of the click itself run the first situation.
    ASSERT_TRUE(PressButton(play));
    // This is the check that proves a new step ran: the index was 1 and the running situation was
    // the same one before the Stop too. It also shows that running a situation again does not put
    // its missed result back to waiting.
    EXPECT_EQ(situations[0]->expected[1].state, DIALOG::EXPECTED_MISSED)
        << "the first step of the new play marks the old running situation missed";
    EXPECT_EQ(Player()->nextIndex, 1);
    EXPECT_EQ(DIALOG::GetRunningSituation(memory), situations[0]);
}

TEST_F(ScenarioPlayerTest, EmptyScenarioStopsAtOnce)
{
    DIALOG::SCENARIO* empty = DIALOG::GetScenario(memory, "Vide");
    ASSERT_NE(empty, nullptr);
    // Set directly rather than by a click. One frame at the starting second must be enough to
    // stop, without waiting for the clock as a scenario with situations does.
    Player()->playing = empty;
    Player()->nextIndex = 0;
    LockedFrame(PlayerBody());
    EXPECT_EQ(Player()->playing, nullptr);
}

namespace {

// Counts the players freed, each through the release its memory was given.
int32_t g_PlayersReleased = 0;
// The release in the memory is a plain function pointer, which cannot carry state, so the original
// release is kept in a global for the wrapper to call.
void (*g_PlayerRelease)(SCENARIO_PLAYER* player) = nullptr;

void CountPlayerRelease(SCENARIO_PLAYER* player)
{
    g_PlayersReleased += 1;
    g_PlayerRelease(player);
}

} // namespace

TEST_F(ScenarioPlayerTest, EachMemoryPlaysApartAndFreesItsPlayer)
{
    // Held by pointer so that the test can destroy this memory midway and look at what is left.
    auto other = std::make_unique<DIALOG_MEMORY>("PlayerOther");
    MEMORY* second = other->memory;
    DIALOG::SCENARIO* otherScenario = nullptr;
    DIALOG::SITUATION* alone = nullptr;
    {
        MEMORY_LOCK lock(second);
        // The same name as the first memory's scenario, so a player or scenario shared by name
        // would show up in the checks below.
        otherScenario = DIALOG::GetScenario(second, "Promenade");
        ASSERT_NE(otherScenario, nullptr);
        alone = DIALOG::CreateSituation(second);
        ASSERT_NE(alone, nullptr);
        alone->description.Assign("Seule", -1);
        otherScenario->AddSituation(alone);
        second->pipeline.ClearQueues();
        second->timeOffset = kPlayerStart - second->clock;
    }
    SCENARIO_PLAYER* theirs = GetScenarioPlayer(second);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, Player());
    EXPECT_EQ(second->io.scenarioPlayer, theirs) << "the player hangs on its memory";
    EXPECT_EQ(memory->io.scenarioPlayer, Player());

    // Playing here moves only this memory's player and running situation.
    ASSERT_TRUE(PressButton(play));
    SetClock(kPlayerStart + 1);
    LockedFrame(PlayerBody());
    ASSERT_EQ(Player()->nextIndex, 1);
    EXPECT_EQ(theirs->playing, nullptr);
    EXPECT_EQ(theirs->nextIndex, 0);
    EXPECT_EQ(theirs->selected, nullptr);
    EXPECT_EQ(DIALOG::GetRunningSituation(second), nullptr);

    // Playing there leaves this one where it was.
    {
        MEMORY_LOCK lock(second);
        // The drawn window belongs to the other memory, so this player is started and stepped by
        // direct calls, under its own memory's lock.
        theirs->playing = otherScenario;
        StepScenarioPlayer(second); // the first idle frame only reads the clock
        second->timeOffset = kPlayerStart + 1 - second->clock;
        StepScenarioPlayer(second);
    }
    EXPECT_EQ(GetScenarioPlayer(second), theirs);
    EXPECT_EQ(theirs->nextIndex, 1);
    EXPECT_EQ(theirs->selected, alone);
    EXPECT_EQ(DIALOG::GetRunningSituation(second), alone);
    EXPECT_EQ(Player()->playing, scenario);
    EXPECT_EQ(Player()->nextIndex, 1);
    EXPECT_EQ(Player()->selected, situations[0]);
    EXPECT_EQ(DIALOG::GetRunningSituation(memory), situations[0]);

    // The player goes with its memory, through the release it was given (the
    // leak checker sees that it is freed).
    g_PlayerRelease = second->io.releaseScenarioPlayer;
    ASSERT_NE(g_PlayerRelease, nullptr);
    // Must be swapped in before the reset below, which is when the release is called.
    second->io.releaseScenarioPlayer = CountPlayerRelease;
    g_PlayersReleased = 0;
    // From here on second, theirs, otherScenario and alone point into a destroyed memory and must
    // not be used.
    other.reset();
    EXPECT_EQ(g_PlayersReleased, 1);
    EXPECT_EQ(Player()->nextIndex, 1) << "the other memory's player stays";
}

//-------------------------------------------------------------------------
// Dialog Debug window
//-------------------------------------------------------------------------

namespace {

class DialogDebugTest : public PANEL_UI_TEST {
protected:
    std::function<void()> Open(const char* ansiLabel, const std::function<void()>& draw)
    {
        // The label is captured as a pointer, so it must outlive the returned function; the
        // callers pass string literals. It goes through UiText because the id is a hash of the
        // text's bytes and must match the label as drawn.
        return [ansiLabel, draw] {
            ImGui::GetStateStorage()->SetInt(ImGui::GetID(UiText(ansiLabel)), 1);
            draw();
        };
    }
};

} // namespace

TEST_F(DialogDebugTest, TheWindowShowsTheViewerThread)
{
    const auto body = [this] { DrawDialogDebugWindow(memory); };
    LockedFrame(body); // a new window shows from its second frame
    LockedFrame(body);
    char line[64];
    // The frames are drawn on the test's own thread, so its id is the one the window should print.
    std::snprintf(line, sizeof line, "Viewer Thread ID : %d", static_cast<int>(platform::CurrentThreadId()));
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
    EXPECT_NE(logged.find("Questions en attente : "), std::string::npos) << logged;
}

TEST_F(DialogDebugTest, PendingQuestionsListOpensEmptyThenShowsTheAgentsQuestion)
{
    const auto body = Open("Questions en attente : ", [this] { DrawPendingQuestions(memory); });
    LockedFrame(body);
    const size_t header = logged.find("Questions en attente : ");
    ASSERT_NE(header, std::string::npos) << logged;
    // The search starts at the list's header, so a '<' logged earlier cannot fail the check.
    EXPECT_EQ(logged.find('<', header), std::string::npos) << "no question yet: " << logged;

    {
        MEMORY_LOCK lock(memory);
        CONCEPT* utterance = CreateUtteranceRelation(dialog->agent, dialog->user,
                                                     MakeSentenceConcept(memory, "tu marches ?"), nullptr);
        ASSERT_NE(utterance, nullptr);
        CONCEPT* who = dialog->Individual("debugQuestionne");
        // The truth of 0 makes the relation a question rather than a statement (1) or a negation
        // (-1).
        RELATION* asked = CONCEPT::CreateRelation(who, memory->GetAccessConcept(AX_sayAction), dialog->user,
                                                  nullptr, 0.0f, 0);
        // The question counts as the agent's only once it is a meaning of the sentence the agent
        // said to the user; the relation alone is tied to no utterance.
        AddMeaning(GetUtteranceSentence(utterance), GetOrCreateRelationConcept(asked, nullptr), 0);
    }
    LockedFrame(body);
    EXPECT_NE(logged.find("debugQuestionne"), std::string::npos) << logged;
}

TEST_F(DialogDebugTest, ModelsWithTooFewEndsAreGreyNamesAndStructuresListTheirOrders)
{
    TAL::MODEL* two = nullptr;
    TAL::MODEL* three = nullptr;
    {
        MEMORY_LOCK lock(memory);
        two = TAL::CreateModel(memory, "debugDeuxBouts");
        three = TAL::CreateModel(memory, "debugTroisBouts");
        ASSERT_TRUE(two && three);
        CONCEPT* a = memory->CreateConcept(nullptr, "debugA", 0, 1.0f);
        CONCEPT* b = memory->CreateConcept(nullptr, "debugB", 0, 1.0f);
        CONCEPT* c = memory->CreateConcept(nullptr, "debugC", 0, 1.0f);
        // Two ends only: T stays unset here, while the second model gets all three. That is the
        // one difference between them the window has to show.
        two->illocutionary.relation.S = a;
        two->illocutionary.relation.L = b;
        three->illocutionary.relation.S = a;
        three->illocutionary.relation.L = b;
        three->illocutionary.relation.T = c;
        TAL::MODEL::STRUCTURE* structure = TAL::CreateModelStructure(memory);
        ASSERT_NE(structure, nullptr);
        structure->name = "debugTournure";
        TAL::ORDER_RECORD* order = structure->orders.Push();
        *order = TAL::ORDER_RECORD{};
        // The 3 is placed after the 7 on purpose: the codes before the 7 must be printed and the
        // one behind it must not.
        for (int32_t code : {0, 1, 7, 3})
            order->order.Push(code);
    }
    char twoId[32], threeId[32], structureLabel[64];
    std::snprintf(twoId, sizeof twoId, "##%p", static_cast<void*>(two));
    std::snprintf(threeId, sizeof threeId, "##%p", static_cast<void*>(three));
    TAL::MODEL::STRUCTURE* structure = nullptr;
    // The pointer from the block above is out of scope, so the structure is found again by name.
    // Names can be null and are tested before the comparison.
    for (void* element : memory->GetTableFor(g_TalModelStructureType)->elements)
        if (auto* s = static_cast<TAL::MODEL::STRUCTURE*>(element); s->name && std::string(s->name) == "debugTournure")
            structure = s;
    ASSERT_NE(structure, nullptr);
    std::snprintf(structureLabel, sizeof structureLabel, "debugTournure##%p", static_cast<void*>(structure));

    const auto body = [&] {
        ImGuiStorage* open = ImGui::GetStateStorage();
        for (const char* label : {"Mod\xE8les s\xE9mantiques : ", "Mod\xE8les structurels : "})
            open->SetInt(ImGui::GetID(UiText(label)), 1);
        // Opened although a two-end model should have nothing to open, so its missing details
        // below cannot be blamed on a closed node.
        open->SetInt(ImGui::GetID(twoId), 1);
        open->SetInt(ImGui::GetID(threeId), 1);
        open->SetInt(ImGui::GetID(structureLabel), 1);
        DrawNluResult(memory);
    };
    LockedFrame(body);
    EXPECT_NE(logged.find("debugDeuxBouts"), std::string::npos) << logged;
    const size_t twoAt = logged.find("debugDeuxBouts");
    const size_t threeAt = logged.find("debugTroisBouts");
    ASSERT_NE(threeAt, std::string::npos) << logged;
    // Both searches must land on the same place. With the names at 100 and 140 and the only
    // "Illocutoire :" at 160, both give 160; details under the first model would make its search
    // stop before 140. Two failed searches would be equal as well, which the next check rules out.
    EXPECT_EQ(logged.find("Illocutoire :", twoAt), logged.find("Illocutoire :", threeAt))
        << "the two-end model opens nothing: " << logged;
    EXPECT_NE(logged.find("Illocutoire :", threeAt), std::string::npos) << logged;
    EXPECT_NE(logged.find("debugC", threeAt), std::string::npos) << "the pattern's ends: " << logged;
    EXPECT_FALSE(VerticesOf(0x80808080u).empty()) << "the grey name";
    EXPECT_FALSE(VerticesOf(0xFF00FF00u).empty()) << "a model without locutionary patterns is green";

    const size_t orderAt = logged.find("Order[0] :");
    ASSERT_NE(orderAt, std::string::npos) << logged;
    // Cuts out this one line, so that words of other orders cannot count. Without a line break
    // after it, the length is larger than the text and substr stops at the end.
    const std::string order = logged.substr(orderAt, logged.find('\n', orderAt) - orderAt);
    EXPECT_NE(order.find("ACTOR"), std::string::npos) << order;
    EXPECT_NE(order.find("ACTION"), std::string::npos) << order;
    EXPECT_EQ(order.find("PACKET"), std::string::npos) << "the end code stops the order: " << order;
}
