// Keyboard chords: labels, the once-per-press latch, and what the memory
// window's chords switch (inside and outside the developers' tree).
#include "memory_ui_fixture.h"

#include "core/log.h"
#include "memory/model/core_types.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/shortcuts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Follows chords from their labels to what they switch. The plain tests read labels and the list
// that all chords of the process share; ChordPresses feeds key sets to a chord frame by frame and
// notes when it fires; MemoryWindowChords puts counters in place of the panels and draws whole
// frames. A chord's latch carries over between frames, so a second press counts only after a frame
// in which the chord was not held. For the same reason the helpers set the complete key state
// before each frame instead of adding to the last one.
TEST(Shortcut, LabelsAndTheList)
{
    struct {
        std::vector<int32_t> codes; // ending with 0
        const char* label;
        int32_t count;
    } cases[] = {
        {{17, 16, 'M', 0}, "CTRL+SHIFT+M", 3},
        {{17, 16, 'N', 'L', 'U', 0}, "CTRL+SHIFT+N+L+U", 5},
        {{13, 0}, "ENTER", 1},
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}, "A+B+C+D+E+F", 6}, // at most six keys
        {{0}, "", 0},
    };
    for (const auto& c : cases) {
        // The program's own chords are in the list already, so the count is compared with what it
        // was and not with a fixed number.
        const int32_t before = ShortcutList().count;
        // Made with new so that it outlives this pass of the loop; a local chord would leave the
        // list when it ended.
        SHORTCUT* chord = new SHORTCUT("test chord", c.codes.data());
        EXPECT_STREQ(chord->label, c.label);
        // The closing 0 is not counted: 17, 16, 'M', 0 makes three keys. A seventh key is dropped
        // from both the label and the count.
        EXPECT_EQ(chord->keyCount, c.count) << c.label;
        ASSERT_EQ(ShortcutList().count, before + 1) << c.label;
        // New chords go to the end, so the old count is the new chord's index.
        EXPECT_EQ(ShortcutList()[before], chord);
        // The list keeps its chords for the life of the process.
    }
}

TEST(Shortcut, TheMemoryWindowChords)
{
    struct {
        MEMORY_CHORD which;
        const char* name;
        const char* label;
    } cases[] = {
        {kChordCrash, "Crash", "CTRL+SHIFT+C"},
        {kChordLapseTest, "Show/Hide Memory Lapse Test Window", "CTRL+SHIFT+R"},
        {kChordPause, "Pause/Resume memory", "CTRL+SHIFT+P"},
        {kChordThread, "Create+Destroy Thread", "CTRL+SHIFT+T+H"},
        {kChordTodo, "Show/Hide Todo pannel", "CTRL+SHIFT+T"},
        {kChordPersona, "Show/Hide pemrod", "CTRL+SHIFT+K"},
        {kChordJunk, "Fill memory with junk", "CTRL+SHIFT+J+M"},
        {kChordNluDebug, "Show/Hide NLU Debug Window", "CTRL+SHIFT+N+L+U"},
        {kChordBehaviour, "Show/Hide Behaviour Editor", "CTRL+SHIFT+B"},
        {kChordNlg, "Show/Hide NLG", "CTRL+SHIFT+G"},
        {kChordAudio, "Show/Hide Audio recording debug", "CTRL+SHIFT+A"},
        {kChordVersions, "Show/Hide Memory versions window", "CTRL+SHIFT+I"},
        {kChordInfoMode, "Change info display mode", "CTRL+SHIFT+D"},
    };
    for (const auto& c : cases) {
        // Names are matched letter for letter, odd spellings included, so a changed text has to be
        // changed here too.
        EXPECT_STREQ(MemoryChord(c.which).name, c.name);
        EXPECT_STREQ(MemoryChord(c.which).label, c.label) << c.name;
        // The search is by address, so MemoryChord must hand out the listed object itself and not
        // a copy.
        EXPECT_NE(ShortcutList().IndexOf(&MemoryChord(c.which)), -1) << c.name << " is listed from start-up";
    }
    EXPECT_STREQ(MemoryWindowChord().label, "CTRL+SHIFT+M");
    EXPECT_STREQ(MemoryWindowChord().name, "Show/Hide Memory window");
}

class ChordPresses : public MEMORY_UI_TEST {
protected:
    // Holds each key set for one frame in turn; whether the chord fired in each.
    std::vector<bool> Fires(SHORTCUT& chord, const std::vector<std::vector<int>>& steps)
    {
        std::vector<bool> fired;
        for (const std::vector<int>& keys : steps) {
            ImGuiIO& io = ImGui::GetIO();
            // Every key is lifted first, so a step gives the whole state: a key missing from it
            // has been released.
            for (bool& down : io.KeysDown)
                down = false;
            for (int key : keys)
                io.KeysDown[key] = true;
            bool now = false;
            // The chord is asked once per frame, inside the frame, because each call also moves
            // its latch on.
            Frame([&] { now = chord.IsPressed(ctx); });
            fired.push_back(now);
        }
        return fired;
    }
};

TEST(ChordList, AChordThatIsGoneLeavesTheList)
{
    // The menus list every chord by name: one made for a while must not
    // stay behind it.
    static const int32_t codes[] = {kVkControl, 'Q', 0};
    const int32_t before = ShortcutList().count;
    {
        // The block ends the chord's life before the count is taken again.
        SHORTCUT chord("test while", codes);
        ASSERT_EQ(ShortcutList().count, before + 1);
        EXPECT_EQ(ShortcutList()[before], &chord);
    }
    EXPECT_EQ(ShortcutList().count, before);
    // The count alone would not tell which chord left the list, so the names are looked through as
    // well.
    for (SHORTCUT* kept : ShortcutList())
        EXPECT_STRNE(kept->name, "test while");
}

TEST_F(ChordPresses, HeldFiresOnceAndAgainAfterARelease)
{
    static const int32_t codes[] = {kVkControl, kVkShift, 'P', 0};
    SHORTCUT chord("test pause", codes);
    const std::vector<std::vector<int>> steps = {
        {kVkControl, kVkShift},      {kVkControl, kVkShift, 'P'}, {kVkControl, kVkShift, 'P'},
        {kVkControl, kVkShift, 'P'}, {kVkControl, kVkShift},      {kVkControl, kVkShift, 'P'},
        {},                          {kVkShift, 'P'},             {kVkControl, kVkShift, 'P'},
    };
    // It fires in the second frame, when P completes the chord, and is silent while held. Lifting
    // P alone is enough for it to fire again in the sixth. SHIFT+P without CTRL does nothing, and
    // adding CTRL last fires it in the ninth, so the order of the keys does not matter.
    EXPECT_EQ(Fires(chord, steps), (std::vector<bool>{false, true, false, false, false, true, false, false, true}));
}

TEST_F(ChordPresses, TThenHFiresBothChordsInTurn)
{
    static const int32_t codesT[] = {kVkControl, kVkShift, 'T', 0};
    static const int32_t codesTH[] = {kVkControl, kVkShift, 'T', 'H', 0};
    SHORTCUT t("test T", codesT);
    SHORTCUT th("test T+H", codesTH);
    std::vector<bool> firedT, firedTH;
    for (const std::vector<int>& keys : std::vector<std::vector<int>>{
             {kVkControl, kVkShift}, {kVkControl, kVkShift, 'T'}, {kVkControl, kVkShift, 'T', 'H'}}) {
        // Lifts the keys of the step before, so that only those of this step are down.
        HoldKeys({});
        for (int key : keys)
            ImGui::GetIO().KeysDown[key] = true;
        // Both chords are asked in the same frame, so each sees the same keys.
        Frame([&] {
            firedT.push_back(t.IsPressed(ctx));
            firedTH.push_back(th.IsPressed(ctx));
        });
    }
    // In the third frame T's keys are all still down, but its latch is closed, so adding H does
    // not fire it again.
    EXPECT_EQ(firedT, (std::vector<bool>{false, true, false})) << "T fires when T goes down";
    EXPECT_EQ(firedTH, (std::vector<bool>{false, false, true})) << "T+H fires when H goes down";
}

//-------------------------------------------------------------------------
// The memory window's chords
//-------------------------------------------------------------------------

struct HOOK_CALLS {
    int lapse = 0, persona = 0, behaviour = 0, audio = 0, todo = 0, junk = 0, nluDebug = 0, nlg = 0, versions = 0;
};
// The hooks below are lambdas without captures, so they can reach their counters only through a
// global.
HOOK_CALLS g_hookCalls;

class MemoryWindowChords : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        // The counters outlive a test, so each one starts them from zero.
        g_hookCalls = HOOK_CALLS{};
        MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
        hooks.drawLapseTest = [](MEMORYGUI*) { ++g_hookCalls.lapse; };
        hooks.drawPersonaPanel = [](MEMORYGUI*) { ++g_hookCalls.persona; };
        hooks.drawBehaviourEditor = [](MEMORYGUI*, ImGuiContext*) { ++g_hookCalls.behaviour; };
        hooks.drawAudioDiagnosis = [](MEMORYGUI*, ImGuiContext*) { ++g_hookCalls.audio; };
        hooks.drawTodoPanel = [](MEMORYGUI*) { ++g_hookCalls.todo; };
        hooks.startJunkFiller = [](MEMORY*) { ++g_hookCalls.junk; };
        hooks.drawDialogDebugWindow = [](MEMORY*) { ++g_hookCalls.nluDebug; };
        hooks.drawNlgDemo = [](MEMORYGUI*) { ++g_hookCalls.nlg; };
        hooks.drawMemoryInfo = [](MEMORYGUI*) { ++g_hookCalls.versions; };
        // These switches belong to the process and not to the viewer: a new viewer does not clear
        // them, so they are set to 0 before and after each test.
        MemoryChordSwitches().nluDebug = 0;
        MemoryChordSwitches().nlgDemo = 0;
        MemoryChordSwitches().memoryVersions = 0;
        HoldKeys({});
        Draw(); // every chord's latch released
    }
    void TearDown() override
    {
        MemoryChordSwitches().nluDebug = 0;
        MemoryChordSwitches().nlgDemo = 0;
        MemoryChordSwitches().memoryVersions = 0;
        MEMORY_UI_TEST::TearDown();
    }
    // Presses the chord for one frame, then releases it for one frame.
    void Chord(std::initializer_list<int> keys)
    {
        // Two frames are drawn for each chord. A panel switched on by the press is therefore drawn
        // twice, and the frame without keys opens the latch for the next press.
        HoldKeys(keys);
        Draw();
        HoldKeys({});
        Draw();
    }
    // The memory's user, so that the project follow-up panel is reached.
    void ResolveUser()
    {
        CONCEPT* me = Concept("me");
        // The same concept carries both the user and the memory's own access object, which is how
        // the memory's user is found.
        INTERFACEABLE::Attach(me, USER::Create(memory.get()), 1);
        INTERFACEABLE::Attach(me, memory->userAccess, 1);
    }
};

TEST_F(MemoryWindowChords, PauseTogglesTheRunningFlagOncePerPress)
{
    // The test does not assume that the memory starts out running; it compares with the flag
    // turned over.
    const uint32_t running = memory->internalFlags & kMemoryRunning;
    HoldKeys({kVkControl, kVkShift, 'P'});
    // The number of frames is even, so a flag that turned over in each of them would end where it
    // began and fail the check.
    for (int frame = 0; frame < 4; ++frame)
        Draw();
    EXPECT_EQ(memory->internalFlags & kMemoryRunning, running ^ kMemoryRunning) << "held: toggled once";
    // Lifting P alone ends the press; CTRL and SHIFT may stay down.
    HoldKeys({kVkControl, kVkShift});
    Draw();
    HoldKeys({kVkControl, kVkShift, 'P'});
    Draw();
    EXPECT_EQ(memory->internalFlags & kMemoryRunning, running) << "released and pressed again: back";
}

// Each viewer's persona decodes its own pictures on the viewer's first frame:
// the window asks at every frame, and the persona does the work once.
std::vector<MEMORYGUI*> g_personaPictureAsks;

TEST_F(MemoryWindowChords, PersonaPicturesAreAskedForAtEveryFrameOfTheViewer)
{
    g_personaPictureAsks.clear();
    // The asking viewer is stored, so the check covers who asked as well as how often.
    MemoryUiPanelHooks().loadPersonaImages = [](MEMORYGUI* asking, GX_DEVICE*) {
        g_personaPictureAsks.push_back(asking);
    };
    SetDevelopmentTreeOverride(1);
    for (int frame = 0; frame < 3; ++frame)
        Draw();
    SetDevelopmentTreeOverride(-1);
    MemoryUiPanelHooks().loadPersonaImages = nullptr;
    // One entry for each of the three frames. The frame drawn in SetUp came before the list was
    // cleared and is not in it.
    EXPECT_EQ(g_personaPictureAsks, (std::vector<MEMORYGUI*>{viewer, viewer, viewer}));
}

TEST_F(MemoryWindowChords, TheMemoryWindowChordShowsHidesAndSaves)
{
    // The word in the file, but for the rebuild bit (a rebuild saves the
    // word while the bit is still set).
    auto savedWord = [&] {
        // If the file is missing or its text does not match, nothing is read and the word stays
        // -1, which sets nearly every bit and does not equal the window's settings.
        int32_t word = -1;
        std::sscanf(ConfigBytes().c_str(), "{\"Bools\":%d}", &word);
        return static_cast<uint32_t>(word) & ~kFilterRebuild;
    };
    ASSERT_FALSE(viewer->filterWindow->settings & kFilterShown);
    Chord({kVkControl, kVkShift, 'M'});
    EXPECT_TRUE(viewer->filterWindow->settings & kFilterShown);
    // Only the word from the file is masked, so this also requires the rebuild bit to be clear in
    // the window's settings by now.
    EXPECT_EQ(savedWord(), viewer->filterWindow->settings);
    // Fatal, because the next line follows the pointer.
    ASSERT_NE(ImGui::FindWindowByName("Memory"), nullptr);
    EXPECT_TRUE(ImGui::FindWindowByName("Memory")->Active);
    Chord({kVkControl, kVkShift, 'M'});
    EXPECT_FALSE(viewer->filterWindow->settings & kFilterShown);
    EXPECT_EQ(savedWord(), viewer->filterWindow->settings);
    // The UI keeps its record of a window after it is hidden; only the active flag tells that it
    // was not drawn in the last frame.
    EXPECT_FALSE(ImGui::FindWindowByName("Memory")->Active);
}

TEST_F(MemoryWindowChords, TheLapseTestChordSwitchesItsWindow)
{
    Chord({kVkControl, kVkShift, 'R'});
    EXPECT_EQ(viewer->lapseTestShown, 1);
    // One call in the frame of the press and one in the frame of the release.
    EXPECT_EQ(g_hookCalls.lapse, 2) << "drawn in every frame while shown";
    Chord({kVkControl, kVkShift, 'R'});
    EXPECT_EQ(viewer->lapseTestShown, 0);
    // The count stands still because the chord is handled before the panels are drawn: the window
    // is gone in the very frame of the second press.
    EXPECT_EQ(g_hookCalls.lapse, 2);
}

TEST_F(MemoryWindowChords, DevelopmentChordsOnlyInTheDevelopmentTree)
{
    // Done once before both rows, as the to-do panel is reached only when the memory has a user.
    ResolveUser();
    struct {
        int32_t developmentTree;
        int switched; // expected state of every switch after one press
    } cases[] = {{0, 0}, {1, 1}};
    // The order of the rows matters: the first must leave every switch at 0, so that one press in
    // the second turns each of them to 1.
    for (const auto& c : cases) {
        SetDevelopmentTreeOverride(c.developmentTree);
        // The counters start anew for each row, while the viewer and its switches carry on.
        g_hookCalls = HOOK_CALLS{};
        Chord({kVkControl, kVkShift, 'K'});
        Chord({kVkControl, kVkShift, 'B'});
        Chord({kVkControl, kVkShift, 'A'});
        Chord({kVkControl, kVkShift, 'T'});
        Chord({kVkControl, kVkShift, 'G'});
        Chord({kVkControl, kVkShift, 'I'});
        Chord({kVkControl, kVkShift, 'N', 'L', 'U'});
        Chord({kVkControl, kVkShift, 'J', 'M'});
        const char* tree = c.developmentTree ? "inside the tree" : "outside the tree";
        EXPECT_EQ(viewer->personaShown, c.switched) << tree;
        EXPECT_EQ(viewer->behaviourEditor->shown, c.switched) << tree;
        EXPECT_EQ((viewer->flags & kViewerAudioShown) != 0, c.switched != 0) << tree;
        EXPECT_EQ(viewer->todoPanelBits, c.switched ? 0x10u : 0u) << tree;
        EXPECT_EQ(MemoryChordSwitches().nlgDemo.load(), c.switched) << tree;
        EXPECT_EQ(MemoryChordSwitches().memoryVersions.load(), c.switched) << tree;
        EXPECT_EQ(MemoryChordSwitches().nluDebug.load(), c.switched) << tree;
        // Filling with junk is an act and not a panel: it runs once per press, so the exact number
        // is checked.
        EXPECT_EQ(g_hookCalls.junk, c.switched) << tree;
        // Each panel is drawn in the frames after its chord while it is on.
        EXPECT_EQ(g_hookCalls.persona > 0, c.switched != 0) << tree;
        // Only more than none is asked for, because the number of calls depends on how many
        // chords, and so frames, come after this one.
        EXPECT_EQ(g_hookCalls.behaviour > 0, c.switched != 0) << tree;
        EXPECT_EQ(g_hookCalls.audio > 0, c.switched != 0) << tree;
        EXPECT_EQ(g_hookCalls.todo > 0, c.switched != 0) << tree;
    }
}

TEST_F(MemoryWindowChords, CrashOnlyLogs)
{
    // Static, so that the sink, a lambda without captures, can reach it; it is cleared next
    // because a repeated run would find the old text in it.
    static std::string logged;
    logged.clear();
    SetLogSink([](const char* text) { logged += text; });
    const uint32_t flags = memory->internalFlags;
    Chord({kVkControl, kVkShift, 'C'});
    // The sink is taken off before the checks, so no later message is added to the text.
    SetLogSink(nullptr);
    EXPECT_NE(logged.find("\"Crash\""), std::string::npos) << logged;
    // The chord must not touch the memory: none of its flags, the running flag among them, may
    // have changed.
    EXPECT_EQ(memory->internalFlags, flags);
}

} // namespace
