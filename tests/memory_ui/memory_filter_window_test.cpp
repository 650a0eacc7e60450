// The memory window's filter: the settings bits against the listed entities,
// the rebuilds, the settings file "MemConfig", and the block box with its
// tooltip.
#include "memory_ui_fixture.h"

#include "memory/model/core_types.h"
#include "memory/model/emotion.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory_ui/memory_filter_window.h"
#include "platform/file_version.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// Helpers for tests of the filter window. Window() reads the pointer from the viewer on every
// call, so after MakeViewer() a test sees the new viewer's window. A pointer kept across that call
// would still refer to the earlier one.
class FilterWindow : public MEMORY_UI_TEST {
protected:
    MEMORY_FILTER_WINDOW* Window() { return viewer->filterWindow; }

    // The names of the listed entities, sorted.
    NAMES Listed()
    {
        // Sorting makes the comparison independent of the order of the rows. Duplicates are kept,
        // so an entity listed twice shows up as two equal names and fails the test.
        NAMES names;
        for (INTERFACEABLE::CLUSTER* cluster : Window()->results)
            names.push_back(cluster->name.c_str());
        std::sort(names.begin(), names.end());
        return names;
    }

    // An action concept whose defining relation has a fourth end or not.
    CONCEPT* Action(const char* name, bool withObject, uint32_t moreFlags = 0)
    {
        // The fourth end alone separates the two kinds: a null one makes an action without object.
        // The concept becomes an action through its flag, and the relation attached to it supplies
        // the ends that the object filters look at.
        CONCEPT* node = Concept(name, kConceptAction | moreFlags);
        RELATION_DATA_t record(Ends(0), Ends(1), Ends(2), withObject ? Ends(3) : nullptr, 1.0f, 0);
        RELATION* defining = memory->NewRelation(record, 0x80);
        INTERFACEABLE::Attach(node, defining, 1);
        return node;
    }

    // The ends of the actions' relations: internal concepts rS, rL, rT, rP.
    CONCEPT* Ends(int i)
    {
        static const char* const names[4] = {"rS", "rL", "rT", "rP"};
        // Each end is created at its first use and then kept, so all actions of a test share the
        // same concepts. "rP" exists only once an action with an object has been made, which
        // matters for any list that counts internal concepts.
        if (!ends[i])
            ends[i] = Concept(names[i], kConceptInternal);
        return ends[i];
    }

    // One entity for each property the filter tells apart. "happy" carries two of them, being
    // internal and holding an emotion, so it can be reached through either setting. The expected
    // lists also hold "inheriteAction", which the fixture's memory contains without being asked.
    void Populate()
    {
        Concept("plain");
        Concept("internal", kConceptInternal);
        Concept("deep", 0, 3);
        Action("actionBare", false);
        Action("actionObject", true);
        Action("ontoBare", false, kConceptOntological);
        CONCEPT* happy = Concept("happy", kConceptInternal);
        INTERFACEABLE::Attach(happy, IEMOTION::Create(memory.get()), 1);
    }

    CONCEPT* ends[4] = {};
};

TEST_F(FilterWindow, SettingsAgainstTheListedEntities)
{
    Populate();
    // The three groups do not overlap, so a case can join them without making a name appear twice.
    // "happy" stands among the internal ones because of its flag, and the four ends are there
    // because Populate() makes an action of each kind.
    const NAMES plainOnes = {"deep", "inheriteAction", "plain"};
    const NAMES internalOnes = {"happy", "internal", "rL", "rP", "rS", "rT"};
    const NAMES actions = {"actionBare", "actionObject", "ontoBare"};
    auto join = [](std::initializer_list<NAMES> groups) {
        NAMES all;
        for (const NAMES& g : groups)
            all.insert(all.end(), g.begin(), g.end());
        // Vectors compare element by element, so the joined groups need the same sorted order that
        // Listed() gives.
        std::sort(all.begin(), all.end());
        return all;
    };
    // Concepts, internal ones included, but neither of the two object bits. The cases below add
    // those bits one at a time to show what each of them lets through.
    const uint32_t concepts = kFilterConcepts | kFilterHidden;
    // The level bounds count only in the rows that set kFilterDepth. There both ends are
    // inclusive: 3 to 3 keeps "deep", made at level 3, and 0 to 0 keeps everything except it. With
    // kFilterOnlyActions and neither object bit, no action qualifies and the list is empty.
    struct {
        const char* what;
        uint32_t settings;
        float minLevel, maxLevel;
        NAMES expected;
    } cases[] = {
        {"defaults", kFilterDefaults, 0, 3, join({plainOnes, internalOnes, actions})},
        {"without internal concepts", kFilterConcepts | kFilterWithObject | kFilterWithoutObject, 0, 3,
         join({plainOnes, actions})},
        {"only actions, both kinds", kFilterDefaults | kFilterOnlyActions, 0, 3, actions},
        {"only actions without object", concepts | kFilterOnlyActions | kFilterWithoutObject, 0, 3,
         {"actionBare", "ontoBare"}},
        {"only actions with object", concepts | kFilterOnlyActions | kFilterWithObject, 0, 3, {"actionObject"}},
        {"only actions of neither kind", concepts | kFilterOnlyActions, 0, 3, {}},
        {"only ontological actions", kFilterDefaults | kFilterOnlyActions | kFilterOntological, 0, 3, {"ontoBare"}},
        {"depth 3 to 3", concepts | kFilterDepth, 3, 3, {"deep"}},
        {"depth 0 to 0", concepts | kFilterDepth, 0, 0, join({{"inheriteAction", "plain"}, internalOnes, actions})},
        {"no concepts", kFilterHidden | kFilterWithObject, 0, 3, {}},
        {"emotions only", kFilterEmotions, 0, 3, {"happy"}},
        {"concepts and emotions: one row each", kFilterDefaults | kFilterEmotions, 0, 3,
         join({plainOnes, internalOnes, actions})},
    };
    for (const auto& c : cases) {
        // Every row writes the settings and both bounds, so no row depends on the one before it.
        // Rebuild() is called directly and needs no kFilterRebuild bit in the word.
        Window()->settings = c.settings;
        Window()->minLevel = c.minLevel;
        Window()->maxLevel = c.maxLevel;
        Window()->Rebuild();
        EXPECT_EQ(Listed(), c.expected) << c.what;
    }
}

TEST_F(FilterWindow, EveryEditOfTheTextRebuilds)
{
    Concept("chat");
    Concept("chut");
    MEMORY_FILTER_WINDOW* window = Window();
    struct {
        const char* text;
        NAMES expected;
    } steps[] = {
        {"chat", {"chat"}},
        {"chut", {"chut"}}, // one letter replaced: same length, other list
        {"ch", {"chat", "chut"}},
        {"zz", {}},
    };
    // The text is written straight into the filter's buffer, and only RefreshResults() is called.
    // The window has to notice the edit by itself; a check of the length alone would miss the step
    // from "chat" to "chut" and leave the old list standing.
    for (const auto& s : steps) {
        std::snprintf(window->filter.text, sizeof(window->filter.text), "%s", s.text);
        window->RefreshResults();
        EXPECT_EQ(Listed(), s.expected) << "text " << s.text;
    }
}

TEST_F(FilterWindow, TheListFollowsTheMemory)
{
    CONCEPT* gone = Concept("gone");
    Window()->RefreshResults();
    ASSERT_EQ(Listed(), (NAMES{"gone", "inheriteAction"}));
    Concept("new");
    Window()->RefreshResults();
    EXPECT_EQ(Listed(), (NAMES{"gone", "inheriteAction", "new"})) << "a new concept";
    // The pointer must not be used after this call. The refresh that follows has to drop the row,
    // because the list would otherwise keep a destroyed entity.
    memory->DeleteConcept(gone);
    Window()->RefreshResults();
    EXPECT_EQ(Listed(), (NAMES{"inheriteAction", "new"})) << "a destroyed concept leaves the list";
    // The sliders change the bounds only: the list waits for the next rebuild.
    Window()->settings |= kFilterDepth;
    // With the rebuild bit cleared, nothing in the word asks for a new list, so the refresh can
    // only react to the changed bounds.
    Window()->settings &= ~kFilterRebuild;
    // No concept here lies at level 5, so a rebuild under these bounds would drop both names. That
    // the list stays as it was proves that no rebuild took place.
    Window()->minLevel = Window()->maxLevel = 5.0f;
    Window()->RefreshResults();
    EXPECT_EQ(Listed(), (NAMES{"inheriteAction", "new"}));
}

TEST_F(FilterWindow, SettingsFileBytes)
{
    // The word is written as a signed 32-bit decimal number. From 0x80000000 upwards it therefore
    // appears negative: 0xFFFFFFFF becomes -1. A reader has to accept the minus sign to get the
    // same bits back.
    struct {
        uint32_t settings;
        const char* bytes;
    } cases[] = {
        {kFilterDefaults | kFilterBuiltByViewer, "{\"Bools\":32876}"},
        {kFilterDefaults | kFilterBuiltByViewer | kFilterShown | kFilterRebuild, "{\"Bools\":49261}"},
        {0, "{\"Bools\":0}"},
        {0x80000000u, "{\"Bools\":-2147483648}"},
        {0xFFFFFFFFu, "{\"Bools\":-1}"},
    };
    for (const auto& c : cases) {
        Window()->settings = c.settings;
        Window()->SaveConfig();
        EXPECT_EQ(ConfigBytes(), c.bytes) << std::hex << c.settings;
        // The settings are read when a viewer is made, so a new one is needed to test the reading.
        // The case of 0 shows that a stored zero is a real value: the defaults do not take its
        // place.
        MakeViewer();
        EXPECT_EQ(Window()->settings, c.settings) << "read back, " << std::hex << c.settings;
    }
}

TEST_F(FilterWindow, UnreadableFilesLeaveTheDefaults)
{
    // Each text lacks a usable number for "Bools": nothing at all, no object, a string, another
    // member, a value cut off, an array, and a number with fraction and exponent. The reader takes
    // no part of them, so 1.5e3 yields neither 1 nor 1500.
    const char* files[] = {"", "garbage", "{\"Bools\":\"16460\"}", "{\"Other\":5}", "{\"Bools\":", "[1,2]",
                           "{\"Bools\":1.5e3}"};
    for (const char* bytes : files) {
        WriteConfig(bytes);
        MakeViewer();
        EXPECT_EQ(Window()->settings, kFilterDefaults | kFilterBuiltByViewer) << "file: " << bytes;
    }
    std::remove(configPath);
    MakeViewer();
    EXPECT_EQ(Window()->settings, kFilterDefaults | kFilterBuiltByViewer) << "no file";
}

TEST_F(FilterWindow, EveryBoolsMemberSetsTheWordSoTheLastHolds)
{
    // The first row goes from 5 to 9. The other two show how lenient the reader is: a comma before
    // the closing brace and names without quotes are accepted, and a later "Bools" holding a
    // string leaves the 12 already read. The file's word replaces the defaults entirely, with no
    // default bit added.
    struct {
        const char* bytes;
        uint32_t settings;
    } cases[] = {
        {"{\"Bools\":5,\"Bools\":9}", 9u},
        {"{\"Bools\":5,\"Other\":7,}", 5u},
        {"{Other:1,Bools:12,Bools:\"x\"}", 12u},
    };
    for (const auto& c : cases) {
        WriteConfig(c.bytes);
        MakeViewer();
        EXPECT_EQ(Window()->settings, c.settings) << "file: " << c.bytes;
    }
}

TEST_F(FilterWindow, TheFileIsWrittenOnlyWhenTheWordChanges)
{
    // The first save makes sure that the file exists and holds the current word. Without it the
    // rebuild below would have a reason to write.
    Window()->SaveConfig();
    const std::string first = ConfigBytes();
    ASSERT_FALSE(first.empty());
    // Back-date the file: a write would give it the current time.
    struct utimbuf old = {1000000, 1000000};
    ASSERT_EQ(utime(configPath, &old), 0);
    // A rebuild also saves the settings, which makes it the way to test that an unchanged word
    // leaves the file alone.
    Window()->Rebuild();
    struct stat info {};
    ASSERT_EQ(stat(configPath, &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000) << "same word: the file is left as it is";
    // This bit must not be set already, or the word would stay the same and no write would follow.
    Window()->settings |= kFilterSnippets;
    Window()->Rebuild();
    ASSERT_EQ(stat(configPath, &info), 0);
    EXPECT_NE(info.st_mtime, 1000000);
    // The longest text, for -2147483648, has 21 characters and the terminating zero, so 32 bytes
    // are enough for any word.
    char expected[32];
    FormatMemConfig(Window()->settings, expected, sizeof(expected));
    EXPECT_EQ(ConfigBytes(), expected);
}

// A save that neither reads nor writes the file while it keeps the version
// this process last saw leaves what a save that reads it every time leaves,
// after every kind of change made to the file by others: the window's word.
TEST_F(FilterWindow, ASaveAfterEveryKindOfChangeOfTheFileLeavesTheWindowsWord)
{
    char own[32], other[32], longer[32];
    FormatMemConfig(0x1234u, own, sizeof own);
    FormatMemConfig(0x4321u, other, sizeof other); // the same length
    FormatMemConfig(0x123456u, longer, sizeof longer);
    const std::string otherName = std::string(configPath) + ".other";
    struct CHANGE {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"rewritten in place, another word of the same length",
         [&] {
             // The mode "r+b" overwrites from the start without emptying the file or creating a
             // new one, so the path keeps naming the same file.
             std::FILE* f = std::fopen(configPath, "r+b");
             ASSERT_NE(f, nullptr);
             std::fputs(other, f);
             std::fclose(f);
         }},
        {"rewritten in place, a longer word", [&] { WriteConfig(longer); }},
        {"rewritten in place, the same word", [&] { WriteConfig(own); }},
        {"replaced under another name",
         [&] {
             // After the rename the path names a different file, although its contents were never
             // rewritten in place. The ASSERT macros return from the lambda only, so the test goes
             // on after a failure here.
             std::FILE* f = std::fopen(otherName.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             std::fputs(other, f);
             std::fclose(f);
             ASSERT_EQ(std::rename(otherName.c_str(), configPath), 0);
         }},
        {"removed", [&] { std::remove(configPath); }},
        {"saved by another window from another thread",
         [&] {
             // A second window on the same memory with a word of its own. The thread is joined
             // before the lambda returns, so its save is complete before the first window saves
             // again, and the window outlives the thread that uses it.
             MEMORY_FILTER_WINDOW another(memory.get(), 0);
             another.settings = 0x4321u;
             std::thread([&] { another.SaveConfig(); }).join();
         }},
        {"nothing", [] {}},
    };
    // The window's word stays the same for the whole test. Any difference in the file therefore
    // comes from one of the changes above, and the save after it has to put this word back.
    Window()->settings = 0x1234u;
    // Each change comes long after the file's last one, and at once after
    // it (within the step of the file system's clock).
    for (const bool settled : {true, false})
        for (const CHANGE& change : changes) {
            // Brings the file back to the window's word after the previous change, so every round
            // starts from the same state.
            Window()->SaveConfig();
            ASSERT_EQ(ConfigBytes(), own) << change.name;
            // Once the file's last change lies far enough back, a save knows
            // it by its version alone (the wait is for the file system's clock).
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            platform::FILE_VERSION version;
            // Waits only in the first round. The loop ends when the version counts as settled,
            // when it can't be read, or at the latest after 60 seconds, so a slow clock can't hang
            // the test.
            while (settled && platform::FileVersionOf(configPath, &version) && !version.Settled() &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A save with nothing changed since the last one. It meets the file as it is after the
            // wait, so the window may now rely on the version it has seen; the next save must
            // still notice the change made in between.
            Window()->SaveConfig();
            change.make();
            Window()->SaveConfig();
            EXPECT_EQ(ConfigBytes(), own) << change.name << (settled ? ", long after" : ", at once");
        }
}

TEST_F(FilterWindow, AFileWithTheRebuildBitRebuildsAtTheFirstFrame)
{
    Concept("listed");
    char bytes[32];
    FormatMemConfig(kFilterDefaults | kFilterBuiltByViewer | kFilterShown | kFilterRebuild, bytes, sizeof(bytes));
    WriteConfig(bytes);
    MakeViewer();
    ASSERT_TRUE(Window()->settings & kFilterRebuild);
    // The first frame alone has to fill the list; the test calls neither Rebuild() nor
    // RefreshResults().
    Draw();
    EXPECT_EQ(Listed(), (NAMES{"inheriteAction", "listed"}));
    EXPECT_FALSE(Window()->settings & kFilterRebuild) << "cleared by the rebuild";
    // The rebuild saved the word with every bit it had then.
    EXPECT_EQ(ConfigBytes(), bytes);
}

//-------------------------------------------------------------------------
// Block box
//-------------------------------------------------------------------------

class BlockBox : public FilterWindow {
protected:
    // The log is removed only if a frame has created one. The name is kept afterwards, so a test
    // that calls TearDown() and SetUp() itself goes on with the same path, and the next
    // BodyFrame() creates the file again.
    void TearDown() override
    {
        if (logPath[0])
            std::remove(logPath);
        FilterWindow::TearDown();
    }

    // A frame of the window's body in the test window; records the box's id
    // and the text drawn. The library ends its log with the first top-level
    // window that ends (the tooltip's), and empties a log buffer then: the
    // log goes to a file.
    void BodyFrame()
    {
        if (!logPath[0]) {
            ASSERT_EQ(MakeTempFileName("/tmp", "brevanta_block_log", logPath), 1);
        }
        // The library appends to a log file: each frame starts it empty.
        if (std::FILE* f = std::fopen(logPath, "wb"))
            std::fclose(f);
        WindowFrame([&] {
            ImGui::LogToFile(-1, logPath);
            DrawMemoryBlockWindow(Window(), ctx, 300.0f);
            // An id depends on the window and the id stack at the time of the call. It therefore
            // has to be computed here, inside the same window as the box, to match the one the box
            // is drawn with.
            boxId = ImGui::GetID("##BlockMemory");
            ImGui::LogFinish();
        });
        logged = FileBytes(logPath);
    }
    // The box: a frame-height square at x = 400 - 50 on the first line.
    ImVec2 BoxCentre() const
    {
        // The height of a frame depends on font and style, so it is read rather than fixed. With a
        // side of 20 and a top padding of 8 the centre would be (360, 18).
        const float side = ImGui::GetFrameHeight();
        return ImVec2(350.0f + side * 0.5f, ImGui::GetStyle().WindowPadding.y + side * 0.5f);
    }
    void HoverBox()
    {
        SetMouse(BoxCentre(), 0, false);
        // Hovering takes more than one frame to settle: the library finds the window under the
        // mouse from what earlier frames laid out, and HoveredIdPreviousFrame lags one frame
        // behind. The log holds the last of these frames, with the tooltip in it.
        for (int frame = 0; frame < 3; ++frame)
            BodyFrame();
        ASSERT_EQ(ctx->HoveredIdPreviousFrame, boxId) << "the mouse is not over the block box";
    }
    void ClickBox()
    {
        // The box has to be hovered before the button goes down. Press and release then get a
        // frame each, because the library compares the button's state from frame to frame and
        // would miss a click that begins and ends between two.
        HoverBox();
        SetMouse(BoxCentre(), 0, true);
        BodyFrame();
        SetMouse(BoxCentre(), 0, false);
        BodyFrame();
    }

    ImGuiID boxId = 0;
    std::string logged;
    char logPath[kTempNameCapacity] = {};
};

TEST_F(BlockBox, AClickBlocksOnceAndNeverUnblocks)
{
    ASSERT_EQ(memory->GetBlockKind(), 0);
    ClickBox();
    EXPECT_EQ(memory->GetBlockKind(), 2);
    // The reason is Windows-1252 text. The literal is split after \xE9 because the compiler would
    // otherwise take the following "e" as another hex digit.
    EXPECT_STREQ(memory->blockReason, "vous l'avez bloqu\xE9" "e manuellement");
    ClickBox();
    EXPECT_EQ(memory->GetBlockKind(), 2) << "a second click changes nothing";
    // Compares pointers, not characters: the memory refers to the constant itself.
    EXPECT_EQ(memory->blockReason, kManualBlockReason);
}

TEST_F(BlockBox, AClickOnAMemoryBlockedOtherwiseChangesNothing)
{
    // Static, because the memory keeps this very pointer, as the last check shows, and is torn
    // down only after the test's body has ended.
    static const char kReason[] = "Brevanti";
    memory->SetBlockReason(1, kReason);
    ClickBox();
    EXPECT_EQ(memory->GetBlockKind(), 1);
    EXPECT_EQ(memory->blockReason, kReason);
}

TEST_F(BlockBox, TooltipByBlockState)
{
    static const char kReason[] = "Brevanti";
    // The texts are expected in UTF-8. A null reason is shown as the word NULL, a block of kind 1
    // without a known holder names 'Unknown user', and an unexpected kind appears as its number,
    // as in "(7)".
    struct {
        int32_t kind;
        const char* reason;
        bool ownUserHolds;
        std::vector<std::string> lines; // UTF-8, as drawn
    } cases[] = {
        {0, nullptr, false, {"Les modifications de la m\xC3\xA9moire peuvent \xC3\xAAtre enregistr\xC3\xA9" "es"}},
        {0, nullptr, true, {"Vous bloquez actuellement la m\xC3\xA9moire"}},
        {2, kReason, false,
         {"La m\xC3\xA9moire est actuellement bloqu\xC3\xA9" "e,", "pour la raison suivante : Brevanti"}},
        {2, nullptr, false, {"pour la raison suivante : NULL"}},
        {1, nullptr, false, {"'Unknown user'", "est en train d'\xC3\xA9" "crire dedans..."}},
        {-1, nullptr, false,
         {"la connexion a \xC3\xA9t\xC3\xA9 interdite par le serveur (apr\xC3\xA8s avoir \xC3\xA9t\xC3\xA9 "
          "autoris\xC3\xA9" "e)."}},
        {-2, nullptr, false, {"le server ne peut cr\xC3\xA9" "er le lockfile..."}},
        {7, nullptr, false, {"pour une raison inconnue (7)..."}},
    };
    for (const auto& c : cases) {
        // Every row gets a new memory and viewer, so no block state or lock holder is carried over
        // from the row before.
        TearDown();
        SetUp();
        if (c.kind != 0)
            memory->SetBlockReason(c.kind, c.reason);
        // The kind stays 0 here. The user's own hold comes from a single concept that is a user,
        // the current user of this memory and the holder of its lock, and it changes the tooltip
        // without any block being set.
        if (c.ownUserHolds) {
            CONCEPT* me = Concept("me");
            INTERFACEABLE::Attach(me, USER::Create(memory.get()), 1);
            INTERFACEABLE::Attach(me, memory->userAccess, 1);
            INTERFACEABLE::Attach(me, memory->lockHolderAccess, 1);
        }
        HoverBox();
        for (const std::string& line : c.lines)
            EXPECT_NE(logged.find(line), std::string::npos) << "kind " << c.kind << ": \"" << line << "\" in\n"
                                                             << logged;
    }
}

} // namespace

namespace {

TEST_F(BlockBox, ADebuggerCopyIsNeverWritten)
{
    memory->internalFlags |= kMemoryNoLock;
    ClickBox();
    // The bit is set only for the click, so the checks and the teardown run on a memory in its
    // usual state.
    memory->internalFlags &= ~kMemoryNoLock;
    EXPECT_EQ(memory->GetBlockKind(), 0);
    EXPECT_EQ(memory->blockReason, nullptr);
}

} // namespace

// The settings file is replaced whole (written under a temporary name, then
// renamed): a second name of the old file still reads the old bytes, where a
// save in place would have cut and rewritten them.
TEST_F(FilterWindow, ASaveReplacesTheFileWhole)
{
    WriteConfig("{\"Bools\":0}");
    const std::string previous = std::string(configPath) + ".previous";
    // link() fails if the new name already exists, so a leftover of an interrupted run is removed
    // first.
    std::remove(previous.c_str());
    ASSERT_EQ(link(configPath, previous.c_str()), 0);
    Window()->settings = kFilterDefaults;
    Window()->SaveConfig();
    char expected[32];
    FormatMemConfig(kFilterDefaults, expected, sizeof(expected));
    EXPECT_EQ(ConfigBytes(), expected);
    // Reads through the second name, which still refers to the file as it was before the save.
    std::ifstream in(previous, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "{\"Bools\":0}") << "saved in place";
    std::remove(previous.c_str());
}
