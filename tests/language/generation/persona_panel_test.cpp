// The persona's window, built headless: its two modes, the doubtful readings
// with " ??", and where the picture and the eyes are drawn.
#include "language/generation/persona_panel.h"

#include "dialog_fixture.h"

#include "../../shell/ui_frames.h"
#include "core/temp_file.h"
#include "language/generation/dialog_chain.h"
#include "language/generation/persona.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The key code of ENTER in the program's key map.
constexpr int kPersonaEnterKey = 13;

// Every reading of the texts submitted with it scores 2.0: sure.
void SurePanelReadings(TAL::SLOT_TABLE6* slots)
{
    slots->table.Clear();
    slots->table.count = 1;
    slots->table.readings[0].score = 2.0f;
}

// Every reading of the texts submitted in these tests scores 1.5.
void DoubtfulPanelReadings(TAL::SLOT_TABLE6* slots)
{
    slots->table.Clear();
    slots->table.count = 1;
    slots->table.readings[0].score = 1.5f;
}

// Gives each test a UI context, a dialog memory and a persona, and runs whole panel frames whose
// logged text can be searched. The panel's state lives in persona->panel between frames, so a test
// sets fields there or clicks, then draws again to see the effect.
class PersonaPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui = MakeUiForFrames(ImVec2(1200.0f, 900.0f));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with members that were not yet made.
        ASSERT_TRUE(gui);
        ctx = gui->context;
        dialog.reset(new DIALOG_MEMORY("PersonaPanel"));
        viewer.reset(new MEMORYGUI(dialog->memory, nullptr));
        viewer->context.ui = ctx;
        persona.reset(new PEMROD(dialog->memory));
        // A new window is hidden on its first frame and draws (and logs)
        // nothing: the window exists before the panel's frames.
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 400.0f));
        ImGui::Begin("Pemrod");
        ImGui::End();
        ImGui::Render();
    }
    void TearDown() override
    {
        // The persona and the viewer were built on the dialog's memory, so they go before it, and
        // the UI context they draw in goes last.
        persona.reset();
        viewer.reset();
        dialog.reset();
        gui.reset();
        ImGui::SetCurrentContext(nullptr);
        // The path stays empty until the first PanelFrame, so a test that drew no frame has no
        // file to remove.
        if (panelLogPath[0])
            std::remove(panelLogPath);
    }

    // One frame of the window at (0, 0), 600 x 400; the logged text.
    std::string PanelFrame()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 400.0f));
        // The library ends its log at the end of a top-level window, which
        // empties a buffer log: the log goes to a file, which keeps the text.
        if (!panelLogPath[0]) {
            // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
            // function that returns a string.
            EXPECT_EQ(MakeTempFileName("/tmp", "persona_panel_log", panelLogPath), 1);
        }
        // Opening for writing empties the file. LogToFile appends, so without this the returned
        // text would also hold the earlier frames, and checks that a text is absent would fail on
        // old output.
        std::fclose(std::fopen(panelLogPath, "wb"));
        ImGui::Begin("Pemrod");
        ImGui::LogToFile(-1, panelLogPath);
        {
            // The memory is locked only while the panel is drawn. Tests that prepare the memory
            // under their own lock close that scope before they call PanelFrame.
            MEMORY_LOCK lock(dialog->memory);
            DrawPersonaPanel(persona.get());
        }
        // Ending the window also closes the log file, so the text is complete on disk before it is
        // read back below.
        ImGui::End();
        ImGui::Render();
        std::ifstream in(panelLogPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Clicks the widget of the persona's window (found by hovering each
    // point of its upper part); false when it is not there.
    bool ClickPanelWidget(const char* label)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Pemrod");
        if (!window)
            return false;
        // The identifier is hashed from the window's own seed, so the label must be drawn directly
        // in the window, not under a pushed identifier or in a child window.
        const ImGuiID id = window->GetID(label);
        ImGuiIO& io = ImGui::GetIO();
        // The scan starts below the title bar and covers 25 rows by 74 columns, so a miss costs
        // 1850 frames. Each of them draws the real panel, and whatever the panel does per frame
        // goes on during the search.
        for (float y = 22.0f; y < 120.0f; y += 4.0f)
            for (float x = 4.0f; x < 596.0f; x += 8.0f) {
                io.MousePos = ImVec2(x, y);
                PanelFrame();
                // The hovered identifier is set while the widgets are submitted, so it is read
                // after the frame built with the mouse at this point.
                if (GImGui->HoveredId != id)
                    continue;
                // Press and release need a frame each: a button answers on the release while still
                // hovered, and a text input takes the focus on the press.
                io.MouseDown[0] = true;
                PanelFrame();
                io.MouseDown[0] = false;
                PanelFrame();
                // The mouse leaves the window so that later frames hover nothing.
                io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
                return true;
            }
        return false;
    }

    std::unique_ptr<GUI> gui;
    ImGuiContext* ctx = nullptr;
    std::unique_ptr<DIALOG_MEMORY> dialog;
    std::unique_ptr<MEMORYGUI> viewer;
    std::unique_ptr<PEMROD> persona;
    char panelLogPath[256] = {};
};

TEST_F(PersonaPanelTest, ExpertModeIsTheStartAndSwitchesToDialog)
{
    // The switch is labelled with the mode it leads to: expert mode shows "<Mode Dialogue>", and
    // dialog mode shows "<Mode Expert>".
    const std::string expert = PanelFrame();
    EXPECT_NE(expert.find("Texte \xC3\xA0 traiter : "), std::string::npos) << expert;
    EXPECT_NE(expert.find("<Mode Dialogue>"), std::string::npos) << expert;
    EXPECT_NE(expert.find("Let's go!"), std::string::npos) << expert;
    persona->panel.mode = 1;
    const std::string dialogMode = PanelFrame();
    EXPECT_NE(dialogMode.find("<Mode Expert>"), std::string::npos) << dialogMode;
    EXPECT_EQ(dialogMode.find("Let's go!"), std::string::npos) << dialogMode;
}

TEST_F(PersonaPanelTest, WithoutTheDemoHookLetsGoEndsAtTheFirstStepAndEmptiesTheInput)
{
    // The hooks are shared by the whole process, so the copy taken here is put back as soon as the
    // frame is drawn.
    MEMORY_UI_PANEL_HOOKS saved = MemoryUiPanelHooks();
    MemoryUiPanelHooks().learningDemoStep = nullptr;
    std::snprintf(persona->panel.input, sizeof persona->panel.input, "%s", "le chat dort");
    // Setting the flag directly stands for a click on "Let's go!", so the single frame below goes
    // straight to the demo's step and finds no hook.
    persona->panel.demoRunning = 1;
    const std::string running = PanelFrame();
    MemoryUiPanelHooks() = saved;
    EXPECT_EQ(running.find("Let's go!"), std::string::npos) << "no input while the demo runs";
    EXPECT_EQ(persona->panel.demoRunning, 0);
    EXPECT_STREQ(persona->panel.input, "");
}

// The demo's step as the memory window's hook gives it: it notes what it is
// handed and moves the cursor one character per frame, over at the text's end.
struct PERSONA_DEMO_STEP_SEEN {
    MEMORY* memory = nullptr;
    const char* firstCursor = nullptr;
    int32_t frames = 0;
};
// The hook is a plain function pointer and can capture nothing, so what it sees is kept in a
// global, which the test resets before use.
PERSONA_DEMO_STEP_SEEN g_personaDemoSeen;

// Returns 1 when the cursor already stands on the closing NUL, otherwise moves it on and returns
// 0. For "ab" the calls see a, b and NUL and answer 0, 0, 1, so three calls raise the step to 3.
int32_t PersonaDemoStepOverText(MEMORY* memory, const char** cursor, int32_t* step)
{
    if (g_personaDemoSeen.frames++ == 0) {
        g_personaDemoSeen.memory = memory;
        g_personaDemoSeen.firstCursor = *cursor;
    }
    *step += 1;
    if (**cursor == 0)
        return 1;
    ++*cursor;
    return 0;
}

TEST_F(PersonaPanelTest, TheDemoHookRunsTheTypedTextUntilItAnswersOver)
{
    MEMORY_UI_PANEL_HOOKS saved = MemoryUiPanelHooks();
    MemoryUiPanelHooks().learningDemoStep = PersonaDemoStepOverText;
    g_personaDemoSeen = PERSONA_DEMO_STEP_SEEN{};
    std::snprintf(persona->panel.input, sizeof persona->panel.input, "%s", "ab");
    ASSERT_TRUE(ClickPanelWidget("Let's go!"));
    // The click's release frame started the demo; each frame is one step.
    for (int frame = 0; frame < 8 && persona->panel.demoRunning; ++frame)
        PanelFrame();
    MemoryUiPanelHooks() = saved;
    EXPECT_EQ(g_personaDemoSeen.memory, dialog->memory);
    // The pointers themselves are compared: the cursor walks the panel's own input buffer, not a
    // copy, so that text must stay in place until the demo is over.
    EXPECT_EQ(g_personaDemoSeen.firstCursor, persona->panel.input);
    EXPECT_EQ(g_personaDemoSeen.frames, 3) << "a, b, then the end of the text";
    EXPECT_EQ(persona->panel.demoStep, 3);
    EXPECT_EQ(persona->panel.demoRunning, 0);
    EXPECT_EQ(persona->panel.input[0], 0);
    // The second byte is checked too, since a zero in the first alone would already make the input
    // read as empty while the "b" remained.
    EXPECT_EQ(persona->panel.input[1], 0);
    EXPECT_NE(PanelFrame().find("Let's go!"), std::string::npos) << "the input is back";
}

TEST_F(PersonaPanelTest, DoubtfulReadingsAreListedWithQuestionMarks)
{
    persona->panel.mode = 1;
    // The recognizer is set before the text is submitted, so that the submission finds the 1.5
    // score.
    persona->recognize = DoubtfulPanelReadings;
    {
        MEMORY_LOCK lock(dialog->memory);
        SubmitPersonaText(persona.get(), "le chat dort", dialog->user);
    }
    const std::string text = PanelFrame();
    EXPECT_NE(text.find(" ??"), std::string::npos) << text;
    EXPECT_NE(text.find("Pemrod"), std::string::npos) << "the agent's reading line: " << text;
}

TEST_F(PersonaPanelTest, PictureSits20PixelsFromTheLowerRightCornerWithItsEyes)
{
    persona->picture = {41, 77.0f, 100.0f};
    persona->overlays[0] = {42, 32.0f, 39.0f};
    persona->overlays[1] = {43, 32.0f, 39.0f};
    PanelFrame();
    ImGuiWindow* window = ImGui::FindWindowByName("Pemrod");
    ASSERT_NE(window, nullptr);
    // The draw list keeps its commands after Render until the window begins again, so it is read
    // before another frame is drawn.
    const ImDrawList* list = window->DrawList;
    // The picture's upper left is 600 - 20 - 77 = 503 and 400 - 20 - 100 = 280. The first overlay
    // lies 22 right and 18 down from there, from (525, 298) to (557, 337).
    struct {
        intptr_t texture;
        ImVec2 upperLeft;
        ImVec2 lowerRight;
    } expected[] = {
        {41, ImVec2(600.0f - 20.0f - 77.0f, 400.0f - 20.0f - 100.0f), ImVec2(580.0f, 380.0f)},
        {42, ImVec2(503.0f + 22.0f, 280.0f + 18.0f), ImVec2(503.0f + 22.0f + 32.0f, 280.0f + 18.0f + 39.0f)},
    };
    // A change of texture starts a new draw command, so each image can be found by its texture
    // number.
    for (const auto& e : expected) {
        const ImDrawCmd* found = nullptr;
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (reinterpret_cast<intptr_t>(cmd.TextureId) == e.texture)
                found = &cmd;
        ASSERT_NE(found, nullptr) << "texture " << e.texture;
        // AddImage writes the quad's corners in order: upper left first, lower right third.
        const ImDrawVert& first = list->VtxBuffer[found->VtxOffset + list->IdxBuffer[found->IdxOffset]];
        // Index values count from the command's vertex offset, which therefore has to be added
        // before the vertex buffer is read.
        const ImDrawVert& third = list->VtxBuffer[found->VtxOffset + list->IdxBuffer[found->IdxOffset + 2]];
        EXPECT_FLOAT_EQ(first.pos.x, e.upperLeft.x) << "texture " << e.texture;
        EXPECT_FLOAT_EQ(first.pos.y, e.upperLeft.y) << "texture " << e.texture;
        EXPECT_FLOAT_EQ(third.pos.x, e.lowerRight.x) << "texture " << e.texture;
        EXPECT_FLOAT_EQ(third.pos.y, e.lowerRight.y) << "texture " << e.texture;
        EXPECT_EQ(first.col, 0xFFFFFFFFu) << "white tint, texture " << e.texture;
    }
}

TEST_F(PersonaPanelTest, DialogModeRegistersTheTypedSentenceOnEnterAndEmptiesTheInput)
{
    persona->panel.mode = 1;
    persona->recognize = SurePanelReadings;
    PanelFrame();
    ASSERT_TRUE(ClickPanelWidget("##input")) << "the dialog's text input";
    ImGuiIO& io = ImGui::GetIO();
    // The characters are only queued here, and the focused input takes them in during the next
    // frame. Without the click above they would reach no widget.
    io.AddInputCharactersUTF8("bonjour Pemrod");
    PanelFrame();
    EXPECT_STREQ(persona->panel.input, "bonjour Pemrod") << "the typed text is kept as it is typed";
    EXPECT_EQ(GetLastUtterance(dialog->memory), nullptr) << "nothing before ENTER";
    // The key is held for one frame and released for the next, so the panel sees a single press
    // and registers the sentence once.
    io.KeysDown[kPersonaEnterKey] = true;
    PanelFrame();
    io.KeysDown[kPersonaEnterKey] = false;
    PanelFrame();
    CONCEPT* said = GetLastUtterance(dialog->memory);
    ASSERT_NE(said, nullptr) << "one utterance";
    EXPECT_EQ(GetUtteranceSpeaker(said), dialog->user);
    EXPECT_EQ(GetUtteranceListener(said), dialog->agent);
    EXPECT_STREQ(persona->panel.input, "") << "the input is emptied";
}

TEST_F(PersonaPanelTest, AnotherLockHolderIsShownInPlaceOfTheDialog)
{
    persona->panel.mode = 1;
    {
        MEMORY_LOCK lock(dialog->memory);
        CONCEPT* other = dialog->Individual("panelAutreUtilisateur");
        // The other concept is given a user and then the access object of the current lock holder,
        // which makes the panel take it for the one the persona is talking with.
        INTERFACEABLE::Attach(other, USER::Create(dialog->memory), 1);
        ASSERT_NE(dialog->memory->lockHolderAccess, nullptr);
        INTERFACEABLE::Attach(other, dialog->memory->lockHolderAccess, 1);
    }
    const std::string text = PanelFrame();
    EXPECT_NE(text.find("Pour l'instant, Pemrod parle avec "), std::string::npos) << text;
    EXPECT_NE(text.find("panelAutreUtilisateur"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Mode Expert>"), std::string::npos) << "nothing else of the dialog: " << text;
}

TEST_F(PersonaPanelTest, TheConversationShowsWhatEachUtteranceMeans)
{
    persona->panel.mode = 1;
    {
        MEMORY_LOCK lock(dialog->memory);
        // The meaning hangs on a chain: the utterance gets a situation, the illocution, whose
        // fourth end is the concept of the meant relation. The panel has to follow it to reach the
        // names checked below.
        CONCEPT* utterance = CreateUtteranceRelation(dialog->user, dialog->agent,
                                                     MakeSentenceConcept(dialog->memory, "le chat dort"), nullptr);
        ASSERT_NE(utterance, nullptr);
        CONCEPT* cat = dialog->Individual("panelChat");
        CONCEPT* sleeps = dialog->memory->CreateConcept(nullptr, "panelDormirAction", 0, 1.0f);
        RELATION* meant = CONCEPT::CreateRelation(cat, sleeps, cat, nullptr, 1.0f, 0);
        // The statement said by the user, whose fourth end is the meant relation.
        CONCEPT* statement = TAL::StructureConcept(TAL::FindStructureByTruth(dialog->memory, 1.0f));
        ASSERT_NE(statement, nullptr);
        RELATION* illocution = CONCEPT::CreateRelation(dialog->user, statement, dialog->agent,
                                                       GetOrCreateRelationConcept(meant, nullptr), 1.0f, 0);
        ASSERT_NE(AttachUtteranceSituation(utterance, illocution), nullptr);
        // An utterance that means nothing is not shown.
        CreateUtteranceRelation(dialog->user, dialog->agent, MakeSentenceConcept(dialog->memory, "hum"), nullptr);
    }
    const std::string text = PanelFrame();
    // Neither name occurs in the sentence "le chat dort", so finding them shows that the meaning
    // was drawn and not just the words said.
    EXPECT_NE(text.find("panelChat"), std::string::npos) << text;
    EXPECT_NE(text.find("panelDormirAction"), std::string::npos) << text;
    EXPECT_EQ(text.find("hum"), std::string::npos) << text;
}

} // namespace
