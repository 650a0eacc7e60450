// The notes' synchronisation with the memory service, against the loopback
// fake service (TLS verified) answering "fver", "get" and "post" for "Notes"
// with version numbers.
#include "../memory/engine/memory_service_fake.h"
#include "notes_fixture.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using service_fake::FAKE_SERVICE;
using service_fake::FORM_REQUEST;
using service_fake::Http;

// The service's copy of "Notes" and its version.
struct NOTES_STORE {
    // Guards version and content. The switches below are atomics instead, so a test can flip them
    // while a request is being answered.
    std::mutex lock;
    int32_t version = 1;
    std::string content = "{\"Notes\":[]}";
    std::atomic<bool> postsFail{false};
    std::atomic<bool> down{false};
    std::atomic<int32_t> versionDelayMs{0};

    // Answers one request. A version reply is "OK/", the number and a newline; a download has the
    // same first line with the content after it, so a fresh store answers "OK/1", a newline and
    // the empty notes list. Whatever matches no case falls through to the 500 at the end with
    // version and content unchanged.
    std::string Answer(const FORM_REQUEST& request)
    {
        if (down.load() || request.Part("fid") != "Notes")
            return Http("", "HTTP/1.1 500 Internal Server Error");
        const std::string reason = request.Part("reason");
        // The sleep comes before the lock is taken, so a delayed version request does not hold up
        // another request that needs the store.
        if (reason == "fver" && versionDelayMs.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(versionDelayMs.load()));
        std::lock_guard<std::mutex> guard(lock);
        if (reason == "fver")
            return Http("OK/" + std::to_string(version) + "\n");
        if (reason == "get")
            return Http("OK/" + std::to_string(version) + "\n" + content);
        if (reason == "post" && !postsFail.load()) {
            // An upload replaces the whole text and nothing is merged here. Notes of two panels
            // therefore survive only because a panel merges what it downloads before it posts.
            content = request.Part("c");
            ++version;
            return Http("OK/" + std::to_string(version) + "\n");
        }
        return Http("", "HTTP/1.1 500 Internal Server Error");
    }
};

// Two panels against one store: the viewer's panel on the fixture's memory, and a second one on a
// memory of its own, so notes can pass between them only through the service.
class NotesSync : public NOTES_TEST {
public:
    void SetUp() override
    {
        NOTES_TEST::SetUp();
        // The handler keeps a pointer to this fixture and reads store, so the service has to be
        // stopped before the fixture goes.
        ASSERT_TRUE(service.Start([this](const FORM_REQUEST& request) { return store.Answer(request); }));
        // The first two numbers come back as the "uid" and "pid" parts of a post.
        memory->clientIdentity = CLIENT_IDENTITY_t{0xa11ce, 4242, 0};
        other.reset(new MEMORY());
        other->clientIdentity = CLIENT_IDENTITY_t{0xb0b, 4343, 0};
        otherPanel.reset(new TODO_PANEL(other.get()));
        // The prefix gives the second panel otherNotes.dat, so the two panels do not share files
        // in the one test folder.
        Redirect(otherPanel.get(), "other");
    }
    void TearDown() override
    {
        // The panel goes before the memory it was built on.
        otherPanel.reset();
        other.reset();
        service.Stop();
        NOTES_TEST::TearDown();
    }

    // Requests with this reason since the last service.Clear().
    int32_t Count(const char* reason) { return static_cast<int32_t>(service.WithReason(reason).size()); }

    // Declared before service and so destroyed after it, since the handler reads it.
    NOTES_STORE store;
    FAKE_SERVICE service;
    std::unique_ptr<MEMORY> other;
    std::unique_ptr<TODO_PANEL> otherPanel;
};

TEST_F(NotesSync, TwoPanelsOnTwoMemoriesExchangeNotesBothWays)
{
    AddNote(panel, 1, "from Alice", g_notesTestNow);
    // AddNote only fills the note in; this flag is what makes the next step upload.
    panel->SetFlags(kTodoChanged);
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_TRUE(panel->IsOnline());
    EXPECT_EQ(Count("post"), 1);
    const FORM_REQUEST post = service.WithReason("post")[0];
    EXPECT_EQ(post.Part("uid"), std::to_string(0xa11ce));
    EXPECT_EQ(post.Part("pid"), "4242");
    EXPECT_TRUE(post.wellFormed);
    EXPECT_EQ(post.Part("pwd"), "<none>");

    // The post raised the store from version 1 to 2, which this panel has not seen, so it
    // downloads.
    ASSERT_TRUE(TODO_PANEL::Sync(otherPanel.get()));
    ASSERT_NE(TODO_PANEL::FindNoteById(otherPanel.get(), 1), nullptr);
    EXPECT_STREQ(TODO_PANEL::FindNoteById(otherPanel.get(), 1)->title, "from Alice");

    ++g_notesTestNow;
    AddNote(otherPanel.get(), 2, "from Bob", g_notesTestNow);
    otherPanel->SetFlags(kTodoChanged);
    // Bob's panel already knows version 2 and only posts, making it 3. Alice's panel still knows
    // 2, so its next step downloads and merges Bob's note beside its own.
    ASSERT_TRUE(TODO_PANEL::Sync(otherPanel.get()));
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(panel->NoteCount(), 2);
    ASSERT_NE(TODO_PANEL::FindNoteById(panel, 2), nullptr);
    EXPECT_NE(TODO_PANEL::FindNoteById(panel, 1), nullptr);
    // Each panel knows the last version and asks nothing more.
    service.Clear();
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    ASSERT_TRUE(TODO_PANEL::Sync(otherPanel.get()));
    EXPECT_EQ(Count("fver"), 2);
    EXPECT_EQ(Count("get"), 0);
    EXPECT_EQ(Count("post"), 0);
}

TEST_F(NotesSync, AnUnchangedVersionCausesNoDownload)
{
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(Count("get"), 1);
    EXPECT_EQ(panel->knownVersion, 1);
    service.Clear();
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(Count("fver"), 1);
    EXPECT_EQ(Count("get"), 0);
}

TEST_F(NotesSync, ALocalChangeIsUploadedAndTheReplysNumberKept)
{
    // Brings the known version to 1, so that the next step has a change to upload but nothing to
    // download.
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    AddNote(panel, 5, "changed here", g_notesTestNow);
    panel->SetFlags(kTodoChanged);
    service.Clear();
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(Count("get"), 0);
    ASSERT_EQ(Count("post"), 1);
    EXPECT_NE(service.WithReason("post")[0].Part("c").find("\"title\":\"changed here\""), std::string::npos);
    // The store went from 1 to 2 with the post, and the panel took the 2 from the reply.
    EXPECT_EQ(panel->knownVersion, 2);
    EXPECT_FALSE(panel->flags.load() & kTodoChanged);
    // Its own upload is not downloaded again.
    service.Clear();
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(Count("get"), 0);
}

TEST_F(NotesSync, AFailedUploadIsRetriedAtTheNextStep)
{
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    AddNote(panel, 5, "not yet up", g_notesTestNow);
    panel->SetFlags(kTodoChanged);
    store.postsFail = true;
    // Only posts fail; the version request is still answered, so the step as a whole counts as
    // done.
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_TRUE(panel->flags.load() & kTodoChanged);
    // Version 0 matches no version of the store, which forces a download before the retry.
    EXPECT_EQ(panel->knownVersion, 0);
    store.postsFail = false;
    service.Clear();
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(Count("get"), 1); // known version 0: downloaded and merged first
    ASSERT_EQ(Count("post"), 1);
    EXPECT_NE(store.content.find("not yet up"), std::string::npos);
    EXPECT_FALSE(panel->flags.load() & kTodoChanged);
    // The refused post left the store at 1, so the retry makes it 2.
    EXPECT_EQ(panel->knownVersion, 2);
}

TEST_F(NotesSync, ADownloadThatDoesNotParseLeavesTheLocalFile)
{
    AddNote(panel, 1, "local", g_notesTestNow);
    ASSERT_TRUE(TODO_PANEL::SaveNotes(panel, panel->notesPath));
    const std::string before = FileBytes(panel->notesPath);
    // The version stays 1, but the panel has not synchronised yet and so still asks for this text.
    store.content = "{\"Notes\":[{\"id\":1,"; // cut
    ASSERT_TRUE(TODO_PANEL::Sync(panel));
    EXPECT_EQ(FileBytes(panel->notesPath), before);
    EXPECT_EQ(panel->NoteCount(), 1);
}

TEST_F(NotesSync, AnUnreachableServiceLeavesThePanelLocalAndEndsTheThread)
{
    SetDevelopmentTreeOverride(1);
    AddNote(otherPanel.get(), 3, "on disk", g_notesTestNow);
    // Written by the other panel to this panel's path, so note 3 can reach the panel only by being
    // read from the file.
    ASSERT_TRUE(TODO_PANEL::SaveNotes(otherPanel.get(), panel->notesPath));
    store.down = true;
    TODO_PANEL::Start(panel);
    ASSERT_NE(panel->syncThread, nullptr);
    // The refused version request ends the thread. Waiting for that first means the checks below
    // see a settled panel.
    ASSERT_TRUE(platform::WaitThread(panel->syncThread, 20000));
    EXPECT_FALSE(panel->IsOnline());
    {
        MEMORY_LOCK lock(memory.get());
        ASSERT_NE(TODO_PANEL::FindNoteById(panel, 3), nullptr); // the local file is shown
    }
    // The settings are written at the start.
    EXPECT_NE(FileBytes(panel->settingsPath).find("\"LastT\":"), std::string::npos);
    // Drawn offline: the panel says so.
    panel->ClearFlags(kTodoStartPending);
    panel->SetFlags(kTodoWindowOpen);
    std::string drawn;
    {
        MEMORY_LOCK lock(memory.get());
        char logPath[kTempNameCapacity];
        ASSERT_EQ(MakeTempFileName("/tmp", "brevanta_notes_log", logPath), 1);
        Frame([&] {
            // ImGui copies the text of what is drawn to this file until LogFinish closes it, after
            // which the bytes can be read back.
            ImGui::LogToFile(-1, logPath);
            TODO_PANEL::Draw(panel);
            ImGui::LogFinish();
        });
        drawn = FileBytes(logPath);
        std::remove(logPath);
    }
    EXPECT_NE(drawn.find(UiText(kTextOffline)), std::string::npos) << drawn;
}

// With no notes file of the user's, the panel shows the notes shipped with
// the program, one for each demonstration, and writes no file; a user's own
// file is read instead and left as it is.
TEST_F(NotesSync, TheShippedNotesShowOnlyWithoutTheUsersFile)
{
    SetDevelopmentTreeOverride(1);
    // With every request refused, the notes found below can come only from the disk or from the
    // program.
    store.down = true;
    struct Case {
        const char* label;
        bool userFile;
        std::vector<std::string> titles;
    } cases[] = {
        {"no notes file", false, {"NLU tester", "Model matching", "Inference", "Planning", "Learning"}},
        {"the user's notes file", true, {"mine"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MEMORY> own(new MEMORY());
        std::unique_ptr<TODO_PANEL> fresh(new TODO_PANEL(own.get()));
        Redirect(fresh.get(), c.userFile ? "user" : "none");
        std::string before;
        if (c.userFile) {
            // Another panel writes the file, so the fresh panel has never held this note.
            AddNote(otherPanel.get(), 7, "mine", g_notesTestNow);
            ASSERT_TRUE(TODO_PANEL::SaveNotes(otherPanel.get(), fresh->notesPath));
            before = FileBytes(fresh->notesPath);
        }
        TODO_PANEL::Start(fresh.get());
        ASSERT_NE(fresh->syncThread, nullptr) << c.label;
        ASSERT_TRUE(platform::WaitThread(fresh->syncThread, 20000)) << c.label;
        std::vector<std::string> titles;
        {
            MEMORY_LOCK lock(own.get());
            for (int32_t i = 0; i < fresh->NoteCount(); ++i)
                titles.emplace_back(fresh->NoteAt(i)->title);
        }
        // Both lists are sorted because the order of the notes is not part of the check. The
        // comparison is exact, so a shipped note shown beside the user's own would fail it.
        std::sort(titles.begin(), titles.end());
        std::vector<std::string> expected = c.titles;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected) << c.label;
        if (c.userFile)
            EXPECT_EQ(FileBytes(fresh->notesPath), before) << c.label << ": the user's file was changed";
        else
            EXPECT_EQ(platform::GetPathKind(fresh->notesPath, true), platform::PATH_KIND::kMissing)
                << c.label << ": a notes file was written without a change";
        fresh.reset();
    }
}

TEST_F(NotesSync, AnOfflineMemoryAsksNothing)
{
    memory->options |= kMemoryOptionOffline;
    EXPECT_FALSE(TODO_PANEL::Sync(panel));
    // Not even the version is asked for.
    EXPECT_EQ(service.Requests().size(), 0u);
}

TEST_F(NotesSync, DestroyingThePanelMidStepWaitsForTheStep)
{
    SetDevelopmentTreeOverride(1);
    // Holds back the version reply, so that the delete below falls in the middle of a step.
    store.versionDelayMs = 400;
    TODO_PANEL* doomed = new TODO_PANEL(memory.get());
    Redirect(doomed, "doomed");
    TODO_PANEL::Start(doomed);
    ASSERT_TRUE(service.WaitFor([&] { return Count("fver") > 0; }, 10000));
    const auto start = std::chrono::steady_clock::now();
    delete doomed; // waits for the step in progress, then frees the notes
    const auto waited = std::chrono::steady_clock::now() - start;
    // Well under the 400 ms delay, as part of it may have passed before the clock was read.
    EXPECT_GT(waited, std::chrono::milliseconds(100));
    // The step in progress may still download once, but no further step may follow.
    EXPECT_LE(Count("get"), 1);
}

TEST_F(NotesSync, TheThreadStepsOnceASecondWhileOnline)
{
    SetDevelopmentTreeOverride(1);
    TODO_PANEL::Start(panel);
    ASSERT_TRUE(service.WaitFor([&] { return panel->IsOnline(); }, 10000));
    // The test's clock stands still: no second step.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    const int32_t asked = Count("fver");
    // One second on the test's clock allows exactly one more step, however long the real wait
    // takes.
    ++g_notesTestNow;
    ASSERT_TRUE(service.WaitFor([&] { return Count("fver") > asked; }, 10000));
    EXPECT_EQ(Count("fver"), asked + 1);
    // A failed version request ends the thread.
    store.down = true;
    // Without this the thread would not step again and would not meet the failure.
    ++g_notesTestNow;
    ASSERT_TRUE(platform::WaitThread(panel->syncThread, 20000));
    EXPECT_FALSE(panel->IsOnline());
}

} // namespace
