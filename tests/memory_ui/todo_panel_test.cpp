// The follow-up panel's window, cards and editor, drawn in frames of the
// test's UI context: what each state shows (the text the frame logs) and
// what clicks do (items found by their identifiers).
#include "core/crc32.h"
#include "core/exports.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "notes_fixture.h"

#include "../memory/engine/base_dump_path.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// Drives the panel through a real ImGui context and checks it in two ways: DrawPanel returns the
// text a frame logged, and Click finds a widget by its computed identifier and plays the mouse
// over it. The tests set the panel's state directly (flags, section, notes, current note), draw,
// and then read the text, the flags or the notes. Identifiers are hashes seeded by the window's
// own, so the window must have been drawn once before a click; SetUp does that. Further tests load
// help files and check the registered types. This counter is shared by the demonstration and the
// actuator below.
std::atomic<int32_t> g_demoCalls{0};
MEMORY* g_demoMemory = nullptr;

void NotesTestDemo(MEMORY* memory)
{
    ++g_demoCalls;
    g_demoMemory = memory;
}
// Registering the function under its name lets SetDemoFunction find it by a string. The kind,
// DEMO_PANEL, is what makes it acceptable there.
BREVANTA_EXPORT_AS(NotesTestDemo, DEMO_PANEL, &NotesTestDemo);

// A function exported under another kind, used as a name that must be refused. It raises the same
// counter as the demonstration, so a call by mistake would show.
float NotesTestActuator(RELATION*)
{
    ++g_demoCalls;
    return 1.0f;
}
BREVANTA_EXPORT_AS(Actuator_NotesTest, ACTUATOR_CALLBACK, &NotesTestActuator);

// ImGui finds windows by this exact text, so it must equal the title the panel passes, down to the
// exclamation mark.
constexpr const char* kWindow = "Project Follow Up!";

class TodoPanel : public NOTES_TEST {
public:
    void SetUp() override
    {
        NOTES_TEST::SetUp();
        // The log path must exist before the first DrawPanel, which writes to it.
        ASSERT_EQ(MakeTempFileName("/tmp", "brevanta_todo_log", logPath), 1);
        // A plain store replaces the whole flag word, so a test starts offline with the window
        // open and nothing else set.
        panel->flags.store(kTodoWindowOpen);
        g_demoCalls = 0;
        DrawPanel(); // the window exists from here on
    }
    void TearDown() override
    {
        std::remove(logPath);
        NOTES_TEST::TearDown();
    }

    // Changes one flag and leaves the rest, such as the open window, where a store would wipe
    // them.
    void Online(bool on)
    {
        if (on)
            panel->SetFlags(kTodoOnline);
        else
            panel->ClearFlags(kTodoOnline);
    }

    // One frame of the panel at (0, 0), 700 by 560; the text it drew.
    std::string DrawPanel()
    {
        // ImGui appends to its log file, so the file is emptied first; otherwise the result would
        // also hold the text of earlier frames, and checks that a word is absent would fail.
        std::fclose(std::fopen(logPath, "wb"));
        // The memory stays locked for the whole frame, since drawing the panel reads the users and
        // concepts its notes point to.
        MEMORY_LOCK lock(memory.get());
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(700.0f, 560.0f));
            ImGui::LogToFile(-1, logPath);
            TODO_PANEL::Draw(panel);
            // Ending the log closes the file inside the frame, so the read below gets the complete
            // text.
            ImGui::LogFinish();
        });
        return FileBytes(logPath);
    }

    static ImGuiWindow* Window(const char* name = kWindow) { return ImGui::FindWindowByName(name); }

    // A user as the memory makes one (named after its key), taken over as
    // the memory does it, out of the fixture user's cluster.
    USER* AttachNewcomer()
    {
        // The key given here and the one set as clientIdentity.userKey must be equal: that is how
        // AttachCurrentUser finds this user and does not take another. EXPECT does not stop the
        // test, so callers also ask HasFailure.
        USER* newcomer = CreateUserElement(memory.get(), nullptr, 0x5eed);
        EXPECT_NE(newcomer, nullptr);
        if (!newcomer)
            return nullptr;
        memory->clientIdentity.userKey = 0x5eed;
        EXPECT_EQ(memory->AttachCurrentUser(), newcomer);
        EXPECT_TRUE(USER::HasDefaultName(newcomer));
        return newcomer;
    }

    // Opens the header of a note (labelled by its title alone).
    void OpenHeader(const NOTE* note)
    {
        if (!Window())
            DrawPanel();
        ImGuiWindow* window = Window();
        // ImGui keeps the open state of a header in its window's storage, under the header's
        // identifier. Writing 1 there opens it without a click; the next draw shows the contents.
        window->StateStorage.SetInt(ImHashStr(note->title, 0, window->ID), 1);
    }

    // The identifier of a card's button: inside the note's scope.
    static ImGuiID CardId(const NOTE* note, const char* label)
    {
        // Repeats what ImGui does for an integer scope: hash the bytes of the int with the
        // window's identifier as seed, then hash the label with that result as seed. The type must
        // stay int and the site constant must match the drawing code, or Click finds nothing.
        const int scope = static_cast<int>(ScopeKeyOf(note) + static_cast<uint32_t>(kSiteNoteCard));
        return ImHashStr(label, 0, ImHashData(&scope, sizeof scope, Window()->ID));
    }
    // The identifier of an editor widget: inside the note's identifier.
    static ImGuiID EditorId(const NOTE* note, const char* label)
    {
        // A pointer scope is hashed from the bytes of the address, not from the note it points to,
        // so the address of this local is passed with the size of a pointer.
        const void* pointer = note;
        return ImHashStr(label, 0, ImHashData(&pointer, sizeof pointer, Window()->ID));
    }

    // Where the item of id is, probed over the screen; false when nowhere.
    bool Locate(ImGuiID id, ImVec2* at)
    {
        // The grid has 119 rows and 66 columns, so a missing item costs 7854 frames before the
        // answer is false. Something lower than 5 pixels or narrower than 12 can slip between the
        // probes.
        for (float y = 4.0f; y < 596.0f; y += 5.0f)
            for (float x = 6.0f; x < 796.0f; x += 12.0f) {
                SetMouse(ImVec2(x, y));
                DrawPanel();
                // HoveredId belongs to the frame just drawn. On success the mouse stays on the
                // item, and Click relies on that hover.
                if (GImGui->HoveredId == id) {
                    *at = ImVec2(x, y);
                    return true;
                }
            }
        return false;
    }
    // Hover, press, release at the item; false when it is not drawn.
    bool Click(ImGuiID id)
    {
        ImVec2 at;
        if (!Locate(id, &at))
            return false;
        // Press and release each need a frame of their own, because ImGui buttons act on a release
        // that follows a press on the same item.
        SetMouse(at, 0, true);
        DrawPanel();
        SetMouse(at, 0, false);
        DrawPanel();
        return true;
    }

    static int32_t Occurrences(const std::string& text, const std::string& word)
    {
        int32_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++n;
        return n;
    }

    char logPath[kTempNameCapacity] = {};
};

TEST_F(TodoPanel, OfflineTheTabBarAndTheCardsOfferNoEditing)
{
    NOTE* note = AddNote(panel, 1, "first");
    note->assignee = person;
    OpenHeader(note);
    // Kept as a named string because the table below stores its c_str pointer, which must stay
    // valid through the loop.
    const std::string offline = UiText(kTextOffline);
    // Places left out of the two word lists are null pointers, and the loops skip them.
    const struct {
        bool online;
        int32_t section;
        const char* present[4];
        const char* absent[4];
    } cases[] = {
        {false, kSectionInProgress, {offline.c_str(), "Features", "Log"}, {"New Note", "Add mini", "Edit", "Done!"}},
        {true, kSectionInProgress, {"New Note", "Add mini", "Edit", "Done!"}, {offline.c_str()}},
        {false, kSectionLog, {"Notes"}, {"New Note"}},
    };
    for (const auto& c : cases) {
        Online(c.online);
        panel->section = c.section;
        const std::string text = DrawPanel();
        for (const char* word : c.present)
            if (word) {
                EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
            }
        for (const char* word : c.absent)
            if (word) {
                EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
            }
    }
    // A card of the finished section offers no "Done!".
    Online(true);
    // A closing time other than 0 makes the note a finished one; its last modification serves as
    // such a time.
    note->closingTime = note->lastModification;
    panel->section = kSectionFinished;
    const std::string finished = DrawPanel();
    EXPECT_NE(finished.find("Edit"), std::string::npos) << finished;
    EXPECT_EQ(finished.find("Done!"), std::string::npos) << finished;
}

TEST_F(TodoPanel, APinnedNoteIsListedOnceAndFirst)
{
    AddNote(panel, 1, "alpha note")->assignee = person;
    NOTE* pinned = AddNote(panel, 2, "pinned note");
    pinned->assignee = person;
    TODO_PANEL::Pin(panel, pinned);
    // The search would hide it: a pinned note shows all the same.
    pinned->searchMatch = 0;
    const std::string text = DrawPanel();
    // The title appearing once shows that the pinned note is not repeated in the ordinary list
    // below.
    EXPECT_EQ(Occurrences(text, "pinned note"), 1) << text;
    // A heading that is not found gives npos, the largest value, so this comparison fails then
    // too.
    EXPECT_LT(text.find("Pinned Notes : "), text.find("pinned note"));
    EXPECT_LT(text.find("pinned note"), text.find("alpha note"));
    // Never in the other section.
    panel->section = kSectionFinished;
    EXPECT_EQ(DrawPanel().find("pinned note"), std::string::npos);
}

TEST_F(TodoPanel, MineListsNotesForAnybodyAndForMeOnly)
{
    AddNote(panel, 1, "for anybody")->assignee = person;
    AddNote(panel, 2, "for Bob")->assignee = bob;
    AddNote(panel, 3, "for nobody")->assignee = nullptr;
    AddNote(panel, 4, "for Alice")->assignee = alice;
    // With bMine set, notes for anybody (person) and for the current user, Alice, remain. A null
    // assignee is not the same as anybody: that note is hidden.
    const struct {
        int32_t mine;
        bool shown[4];
    } cases[] = {{0, {true, true, true, true}}, {1, {true, false, false, true}}};
    const char* titles[] = {"for anybody", "for Bob", "for nobody", "for Alice"};
    for (const auto& c : cases) {
        panel->bMine = c.mine;
        const std::string text = DrawPanel();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text.find(titles[i]) != std::string::npos, c.shown[i]) << "bMine " << c.mine << ": " << titles[i];
    }
}

TEST_F(TodoPanel, DoneIsRefusedWhileADependencyIsOpen)
{
    Online(true);
    NOTE* parent = AddNote(panel, 1, "parent note");
    NOTE* child = AddNote(panel, 2, "child note");
    // The child is what the parent depends on, so the parent cannot be closed before it.
    NOTE::AddParent(child, parent);
    panel->bOnlyWithoutParents = 1; // only the parent is listed
    OpenHeader(parent);
    // Clearing the list first makes toast 0 the refusal that this click causes.
    ClearToasts();
    ASSERT_TRUE(Click(CardId(parent, "Done!##0.0")));
    EXPECT_EQ(parent->closingTime, 0);
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_STREQ(toast.text, kTextOpenDependencies);

    // The value does not matter as long as it is not 0, which stands for an open note.
    child->closingTime = 5;
    // Without this, a change flag left from earlier would satisfy the last check. The clock moves
    // on for the same reason: the new closing and modification times cannot be confused with older
    // ones.
    panel->flags.fetch_and(~kTodoChanged);
    ++g_notesTestNow;
    ASSERT_TRUE(Click(CardId(parent, "Done!##0.0")));
    EXPECT_EQ(parent->closingTime, g_notesTestNow);
    EXPECT_EQ(parent->lastModification, g_notesTestNow);
    EXPECT_TRUE(panel->flags.load() & kTodoChanged);
}

TEST_F(TodoPanel, ADemonstrationRunsInItsCard)
{
    NOTE* note = AddNote(panel, 1, "demo note");
    ASSERT_TRUE(NOTE::SetDemoFunction(note, "NotesTestDemo"));
    OpenHeader(note);
    std::string text = DrawPanel();
    EXPECT_NE(text.find(UiText("Afficher la d\xE9mo!")), std::string::npos) << text;
    // The card is open, but the demonstration must not run until demoShown is set.
    EXPECT_EQ(g_demoCalls.load(), 0);
    note->demoShown = 1;
    text = DrawPanel();
    EXPECT_NE(text.find(UiText("Masquer la d\xE9mo!")), std::string::npos) << text;
    // The demonstration runs as part of drawing, so the count grows with frames; the test asks for
    // at least one call.
    EXPECT_GE(g_demoCalls.load(), 1);
    EXPECT_EQ(g_demoMemory, memory.get());

    // Only demonstration panels: other exports and unknown names are refused.
    const char* refused[] = {"MemProcInfo", "Actuator_NotesTest", "NoSuchDemo", "system"};
    for (const char* name : refused) {
        EXPECT_FALSE(NOTE::SetDemoFunction(note, name)) << name;
        EXPECT_STREQ(note->demoName, "NotesTestDemo") << name;
    }
}

TEST_F(TodoPanel, TheEditorSaysWhenNoDemonstrationHasTheName)
{
    Online(true);
    const char* names[] = {"MemProcInfo", "Actuator_NotesTest", "NoSuchDemo"};
    for (const char* name : names) {
        NOTE* note = AddNote(panel, 1, "edited");
        panel->currentNote = note;
        // The field is emptied because typed text is added to what it holds; the previous round's
        // name would otherwise stay in front.
        std::snprintf(panel->demoText, sizeof panel->demoText, "%s", "");
        // Typed into the field.
        ASSERT_TRUE(Click(EditorId(note, "##DemoName"))) << name;
        // The characters wait in ImGui's input queue. The next frame puts them into the field that
        // the click made active, and the second one logs the panel with the name complete.
        ImGui::GetIO().AddInputCharactersUTF8(name);
        DrawPanel();
        const std::string text = DrawPanel();
        EXPECT_STREQ(panel->demoText, name);
        EXPECT_NE(text.find(kTextNoFunction), std::string::npos) << name << "\n" << text;
        EXPECT_EQ(note->demoFunction, nullptr) << name;
        EXPECT_EQ(g_demoCalls.load(), 0) << name;
        // The field is still active after typing. Releasing it before its note goes keeps ImGui
        // from carrying the edit into the next round.
        ImGui::ClearActiveID();
        TODO_PANEL::DeleteNote(panel, note);
        TODO_PANEL::CloseEditor(panel);
    }
}

TEST_F(TodoPanel, SupprimerThenOuiDeletesTheNote)
{
    Online(true);
    NOTE* note = AddNote(panel, 77, "to delete");
    AddNote(panel, 78, "kept");
    panel->currentNote = note;
    // This click deletes nothing yet: it raises kTodoConfirmDelete, and the question opens in a
    // window of its own.
    ASSERT_TRUE(Click(EditorId(note, "Supprimer")));
    EXPECT_TRUE(panel->flags.load() & kTodoConfirmDelete);
    EXPECT_NE(DrawPanel().find("Oui"), std::string::npos);
    ASSERT_NE(Window("Supprimer la note?"), nullptr);
    // "Oui" belongs to the question's window, so its identifier is seeded with that window's and
    // not with the panel's.
    ASSERT_TRUE(Click(ImHashStr("Oui", 0, Window("Supprimer la note?")->ID)));
    DrawPanel();
    EXPECT_EQ(TODO_PANEL::FindNoteById(panel, 77), nullptr);
    EXPECT_NE(TODO_PANEL::FindNoteById(panel, 78), nullptr);
    EXPECT_EQ(panel->currentNote, nullptr);
    // The panel keeps the number of the deleted note after the note itself is gone.
    EXPECT_EQ(panel->lastDeletedId, 77);
    EXPECT_FALSE(panel->flags.load() & kTodoConfirmDelete);
}

TEST_F(TodoPanel, NewNoteOpensTheEditorOnANoteForAnybody)
{
    Online(true);
    // The button sits directly in the window, without a scope, so the label is hashed with the
    // window's identifier alone.
    ASSERT_TRUE(Click(ImHashStr("New Note", 0, Window()->ID)));
    ASSERT_EQ(panel->NoteCount(), 1);
    NOTE* note = panel->NoteAt(0);
    EXPECT_EQ(panel->currentNote, note);
    // A new note takes the current time both as its number and as its creation time.
    EXPECT_EQ(note->id, g_notesTestNow);
    EXPECT_EQ(note->creationTime, g_notesTestNow);
    EXPECT_EQ(note->creator, alice);
    EXPECT_EQ(note->assignee, person);
    EXPECT_TRUE(panel->flags.load() & kTodoChanged);
    EXPECT_NE(DrawPanel().find("Titre : "), std::string::npos);
}

TEST_F(TodoPanel, ANewcomerIsWelcomedUntilTheUserHasAName)
{
    USER* newcomer = AttachNewcomer();
    ASSERT_TRUE(newcomer && !HasFailure());
    const std::string welcome = UiText("Premi\xE8re chose \xE0 faire");
    // Offline nothing is drawn for a newcomer.
    panel->flags.store(kTodoStartPending);
    EXPECT_EQ(DrawPanel().find_first_not_of("\n"), std::string::npos);
    EXPECT_TRUE(panel->flags.load() & kTodoWelcome);
    Online(true);
    std::string text = DrawPanel();
    EXPECT_NE(text.find("BIENVENUE DANS L'EQUIPE MEMOIRE"), std::string::npos) << text;
    EXPECT_NE(text.find(welcome), std::string::npos) << text;
    EXPECT_EQ(text.find("Got It!"), std::string::npos) << text;
    // Named: the personal asserts, then "Got It!" opens the sections.
    INTERFACEABLE::SetName(CONCEPT::GetInterface(newcomer), "Zoe");
    text = DrawPanel();
    EXPECT_EQ(text.find(welcome), std::string::npos) << text;
    EXPECT_NE(text.find("- Zoe_Assert()"), std::string::npos) << text;
    ASSERT_TRUE(Click(ImHashStr("Got It!", 0, Window()->ID)));
    EXPECT_FALSE(panel->flags.load() & kTodoWelcome);
    EXPECT_TRUE(panel->flags.load() & kTodoWindowOpen);
    EXPECT_NE(DrawPanel().find("BUGS / FEATURES EN COURS :"), std::string::npos);
}

TEST_F(TodoPanel, ANewcomerOfflineWhoOpensThePanelIsToldWhyNoNoteCanBeMade)
{
    ASSERT_TRUE(AttachNewcomer() && !HasFailure());
    NOTE* note = AddNote(panel, 1, "NLU tester");
    note->assignee = person;
    // The explanation expected below depends on there being no service address, so this is checked
    // before drawing.
    ASSERT_STREQ(GetMemoryServiceAddress(), "");
    const std::string offline = UiText(kTextOffline);
    // The literal is split after \xE9 because a hexadecimal escape takes as many hex digits as
    // follow, and the 'e' of "er" is one.
    const std::string why = UiText("Impossible de cr\xE9""er une note : aucun service de m\xE9moire n'est indiqu\xE9 "
                                   "dans Res/Services.hjson");
    // Closed, nothing is drawn; opened, the notes, the reason and no "New Note".
    panel->flags.store(kTodoStartPending);
    EXPECT_EQ(DrawPanel().find_first_not_of("\n"), std::string::npos);
    panel->SetFlags(kTodoWindowOpen);
    std::string text = DrawPanel();
    EXPECT_NE(text.find(offline), std::string::npos) << text;
    EXPECT_NE(text.find(why), std::string::npos) << text;
    EXPECT_NE(text.find("NLU tester"), std::string::npos) << text;
    EXPECT_EQ(text.find("New Note"), std::string::npos) << text;
    // The close box closes it.
    ImGuiWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // "#CLOSE" is the label ImGui itself gives to the close box in a window's title bar.
    ASSERT_TRUE(Click(window->GetID("#CLOSE")));
    EXPECT_FALSE(panel->flags.load() & kTodoWindowOpen);
    EXPECT_EQ(DrawPanel().find_first_not_of("\n"), std::string::npos);
    // With a service set but not answering, the panel does not blame the settings.
    ASSERT_EQ(SetMemoryServiceAddress("https://127.0.0.1:9"), 1);
    panel->SetFlags(kTodoWindowOpen);
    text = DrawPanel();
    // The address is a setting outside the panel, so it is emptied before the checks and later
    // tests find it unset.
    SetMemoryServiceAddress("");
    EXPECT_NE(text.find(offline), std::string::npos) << text;
    EXPECT_EQ(text.find(why), std::string::npos) << text;
}

TEST_F(TodoPanel, TheLogListsCreationsClosingsAndModifications)
{
    const int32_t day = 86400;
    // This time is 80000 seconds into its UTC day, so an hour later, at 83600 of 86400, it is
    // still the same day.
    const int32_t base = 1700000000;
    NOTE* sameDay = AddNote(panel, 1, "closed the same day", base + 3600);
    sameDay->creationTime = base;
    sameDay->closingTime = base + 3600;
    NOTE* later = AddNote(panel, 2, "modified later", base + 3 * day);
    later->creationTime = base + day;
    TODO_PANEL::RebuildLog(panel);
    // Two notes give three entries: the first note's creation and closing join into one because
    // they share a day, and the second note has one for its creation and one for its change two
    // days later.
    ASSERT_EQ(panel->log.count, 3);
    // Most recent first.
    EXPECT_EQ(panel->log[0].time, base + 3 * day);
    EXPECT_EQ(panel->log[1].time, base + day);
    // The joined entry carries the closing time, not the creation time.
    EXPECT_EQ(panel->log[2].time, base + 3600);
    panel->section = kSectionLog;
    const std::string text = DrawPanel();
    EXPECT_EQ(Occurrences(text, UiText("Cr\xE9""ation & Cloturation")), 1) << text;
    EXPECT_EQ(Occurrences(text, UiText("Modifi\xE9""e")), 1) << text;
}

TEST_F(TodoPanel, HelpFileGraphsNameConceptsOfTheBaseDump)
{
    // A memory of the base dump, with its own viewer and panel.
    MEMORY based;
    {
        // The lock covers the loading alone and is released before the viewer is built on this
        // memory.
        MEMORY_LOCK lock(&based);
        ASSERT_EQ(MemoryLoadFrom(&based, BaseDumpPath().c_str()), 1);
    }
    // Declared after the memory it uses, so it is destroyed before it.
    MEMORYGUI basedViewer(&based, nullptr);
    // The second viewer draws in the test's own ImGui context, so Frame works for it too.
    basedViewer.context.ui = ctx;
    TODO_PANEL* helpPanel = basedViewer.todoPanel;
    ASSERT_NE(helpPanel, nullptr);
    const std::string path = std::string(BREVANTA_SOURCE_DIR) + "/data/Res/MemoryHelp.json";
    // Strict JSON under "tips" (its key's CRC-32 is the one the panel reads).
    EXPECT_EQ(Crc32("tips"), 0x642C4108u);
    JSON_DOC doc(path.c_str());
    ASSERT_TRUE(doc.result);
    // Every concept a graph names is in the base dump.
    int32_t names = 0;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const JSON_NODE*)> visit = [&](const JSON_NODE* node) {
        const JSON_CHILDREN children = JSON_NODE::GetChildren(node);
        for (int32_t i = 0; i < children.count; ++i) {
            const JSON_NODE* child = &children.first[i];
            const bool graph = child->key && std::strcmp(child->key, "graph") == 0;
            // A graph given as a list names its concepts directly. One given as an object falls
            // through to the recursive visit, where its "base" and "action" are checked.
            if (graph && (child->flags & kJsonArray)) {
                const JSON_CHILDREN list = JSON_NODE::GetChildren(child);
                for (int32_t k = 0; k < list.count; ++k, ++names)
                    EXPECT_NE(based.FindConceptByName(list.first[k].value.text.chars), nullptr)
                        << list.first[k].value.text.chars;
            } else if (child->key && std::strcmp(child->key, "base") == 0) {
                ++names;
                EXPECT_NE(based.FindConceptByName(child->value.text.chars), nullptr) << child->value.text.chars;
            } else if (child->key && std::strcmp(child->key, "action") == 0) {
                ++names;
                EXPECT_NE(based.FindConceptByName(child->value.text.chars), nullptr) << child->value.text.chars;
            }
            visit(child);
        }
    };
    visit(&doc.root);
    // A lower bound, so the walk cannot pass by finding no names at all.
    EXPECT_GE(names, 5);

    // Read into help items: texts, graphs named after the entry count and
    // the title, a nested item.
    ASSERT_TRUE(TODO_PANEL::LoadHelpFile(helpPanel, path.c_str()));
    ASSERT_EQ(helpPanel->helpItems.count, 4);
    const HELP_ITEM* first = helpPanel->helpItems[0];
    EXPECT_STREQ(first->title.c_str(), "Le suivi de projet");
    ASSERT_EQ(first->entries.count, 3);
    EXPECT_EQ(first->entries[0].kind, kHelpText);
    EXPECT_EQ(first->entries[2].kind, kHelpItem);
    EXPECT_STREQ(first->entries[2].item->title.c_str(), "D\xE9pendances");
    const HELP_ITEM* relations = helpPanel->helpItems[1];
    ASSERT_EQ(relations->entries.count, 3);
    ASSERT_EQ(relations->entries[1].kind, kHelpGraph);
    CONCEPT_GRAPH* graph = relations->entries[1].graph;
    ASSERT_NE(graph, nullptr);
    char name[64];
    // The 1 is the number of entries already in the item, here the text before the graph; the rest
    // is the CRC-32 of the title in hex. This keeps graph names apart between items and within
    // one.
    std::snprintf(name, sizeof name, "Graph_1_%x", Crc32(relations->title.c_str()));
    EXPECT_STREQ(graph->name.c_str(), name);
    EXPECT_EQ(graph->elems.count, 3) << "one element per defined link";
    EXPECT_FALSE(graph->flags & kGraphAutoLayout);
    // The item of the object graph: the relations of its base that pass
    // its filter.
    const HELP_ITEM* people = helpPanel->helpItems[2];
    ASSERT_EQ(people->entries.count, 3);
    ASSERT_EQ(people->entries[2].kind, kHelpGraph);
    ASSERT_NE(people->entries[2].graph, nullptr);
    // Drawn in the help section, every item open, without a fault.
    helpPanel->SetFlags(kTodoHelpLoaded);
    Frame([&] {
        ImGui::SetNextWindowSize(ImVec2(700.0f, 560.0f));
        ImGui::Begin("HelpTest");
        // The identifiers are made from the item's address with the current window as seed, so
        // they can be computed only between Begin and End. Storing 1 opens the items before
        // DrawHelp reaches them.
        for (HELP_ITEM* item : helpPanel->helpItems)
            ImGui::GetCurrentWindow()->StateStorage.SetInt(ImGui::GetID(item), 1);
        TODO_PANEL::DrawHelp(helpPanel);
        ImGui::End();
    });
}

TEST_F(TodoPanel, AHelpGraphOfAnEmptyListIsEmpty)
{
    // With a length as second argument the document is parsed from this text; the other
    // constructor call takes a path. The key "func" appears twice, and both are kept: text, graph
    // and two functions make four entries.
    JSON_DOC doc("{\"tips\":[{\"title\":\"T\",\"txt\":\"a\",\"graph\":[],\"func\":\"MemProcInfo\","
                 "\"func\":\"NotesTestDemo\"}]}",
                 std::strlen("{\"tips\":[{\"title\":\"T\",\"txt\":\"a\",\"graph\":[],\"func\":\"MemProcInfo\","
                             "\"func\":\"NotesTestDemo\"}]}"));
    ASSERT_TRUE(doc.result);
    // Children are looked up by the CRC-32 of their key; this number is the one for "tips".
    const JSON_CHILDREN tips = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, 0x642C4108u));
    ASSERT_EQ(tips.count, 1);
    HELP_ITEM* item = TODO_PANEL::AddHelpItem(panel);
    TODO_PANEL::FillHelpItem(panel, item, &tips.first[0]);
    ASSERT_EQ(item->entries.count, 4);
    ASSERT_EQ(item->entries[1].kind, kHelpGraph);
    char name[64];
    std::snprintf(name, sizeof name, "Graph_1_%x", Crc32("T"));
    EXPECT_STREQ(item->entries[1].graph->name.c_str(), name);
    EXPECT_EQ(item->entries[1].graph->elems.count, 0);
    EXPECT_EQ(item->entries[2].kind, kHelpFunction);
    // A refused function still takes its place in the entries, with a null pointer, so the order
    // of the file is kept.
    EXPECT_EQ(item->entries[2].function, nullptr) << "a data export draws nothing";
    EXPECT_EQ(item->entries[3].function, &NotesTestDemo);
}

TEST_F(TodoPanel, TheRegisteredTypesHoldThePanelAndItsNotes)
{
    TYPE_DESC* noteType = StaticType(ST_NOTE);
    TYPE_DESC* panelType = StaticType(ST_TODO_PANEL);
    ASSERT_NE(noteType, nullptr);
    ASSERT_NE(panelType, nullptr);
    EXPECT_EQ(noteType->objectSize, static_cast<int32_t>(sizeof(NOTE)));
    EXPECT_EQ(noteType->kind, TYPE_KIND_RECORD_POOL);
    // The panel's own size and destructor, not the base's.
    EXPECT_EQ(panelType->objectSize, static_cast<int32_t>(sizeof(TODO_PANEL)));
    EXPECT_EQ(panelType->kind, TYPE_KIND_SINGLETON);
    EXPECT_EQ(panel->GetType(), panelType);
    EXPECT_EQ(panel->GetTypeId(), 0xF0B91842u);
    EXPECT_EQ(vMEMORY::FindModule(memory.get(), TODO_PANEL::kTypeId), panel);
    // Destroyed through the registry's hook: its notes go back to the pool.
    const int32_t live = noteType->GetPoolCounts().live;
    TODO_PANEL* other = new TODO_PANEL(memory.get());
    AddNote(other, 1, "one");
    AddNote(other, 2, "two");
    EXPECT_EQ(noteType->GetPoolCounts().live, live + 2);
    // The hook destroys the panel made with new above, so the test does not delete it. The count
    // falling back by two shows that the panel's own destructor ran and released its notes.
    panelType->destroyHook(panelType, other);
    EXPECT_EQ(noteType->GetPoolCounts().live, live);
}

} // namespace

namespace {

// The log sink is a plain function pointer, so what it receives is gathered in a global.
std::string g_helpLog;

void KeepHelpLog(const char* text)
{
    // Appending keeps the whole message even when it arrives in several calls.
    g_helpLog += text;
}

} // namespace

// A damaged help file gives no tip, and says so by its name.
TEST_F(TodoPanel, ADamagedHelpFileIsLoggedByName)
{
    // The process number in the name keeps test processes running at the same time from writing to
    // one file.
    const std::string path = ::testing::TempDir() + "MemoryHelp_" + std::to_string(getpid()) + ".json";
    // The four ways to be damaged are JSON cut short, a root that is a list, "tips" that is a
    // number, and an empty file.
    const char* bad[] = {"{\"tips\":[{\"title\":\"T\"", "[1]", "{\"tips\":3}", ""};
    for (const char* text : bad) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before LoadHelpFile opens it. Truncating removes the previous, possibly longer text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        // Comparing with the count from before shows that a failed load leaves no half-read item
        // behind.
        const int32_t before = panel->helpItems.count;
        g_helpLog.clear();
        SetLogSink(KeepHelpLog);
        EXPECT_FALSE(TODO_PANEL::LoadHelpFile(panel, path.c_str())) << text;
        // The sink is removed right after the load, so g_helpLog holds what that one call
        // reported.
        SetLogSink(nullptr);
        EXPECT_EQ(panel->helpItems.count, before) << text;
        EXPECT_NE(g_helpLog.find(path), std::string::npos) << text << ": " << g_helpLog;
    }
    std::remove(path.c_str());
}
