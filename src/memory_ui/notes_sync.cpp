// Notes synchronisation with the memory service: the panel's start, one
// synchronisation step and the thread that runs it once a clock second.
//
// The service keeps one copy of the notes file under the file id "Notes" and
// numbers its versions; a panel only compares numbers. A new number means
// download and merge; a local change is saved, uploaded, and the reply's
// number kept so that the panel does not download its own upload.
//
// Every step runs on the synchronisation thread, the first one too: three
// requests inside the first UI frame would freeze the window and, under the
// memory lock, the memory's update thread. Requests never hold the memory
// lock; the notes are read and written under it (notes_file.cpp). An upload
// that fails keeps the changed bit, so the next step tries again.
#include "memory_ui/todo_panel.h"

#include "core/resource_blob.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/service_exchange.h"
#include "memory/model/memory.h"
#include "platform/file_system.h"
#include "platform/thread.h"

namespace {

// The step's pause between two looks at the clock.
constexpr uint32_t kSyncPollMs = 100;

bool IsMemoryOffline(const TODO_PANEL* panel)
{
    return !panel->memory || (panel->memory->options & kMemoryOptionOffline);
}

} // namespace

void TODO_PANEL::Start(TODO_PANEL* panel)
{
    if (!IsDevelopmentTree())
        return;
    ReadSettings(panel);
    panel->syncThread = platform::CreateThread(SyncThread, panel);
}

bool TODO_PANEL::Sync(TODO_PANEL* panel)
{
    if (IsMemoryOffline(panel))
        return false;
    const bool changed = (panel->flags.fetch_and(~kTodoChanged) & kTodoChanged) != 0;
    if (changed) {
        SaveNotes(panel, panel->notesPath);
        SaveSettings(panel);
    }
    const int32_t version = ServiceGetFileVersion(SF_NOTES);
    if (version == 0) {
        if (changed)
            panel->SetFlags(kTodoChanged);
        panel->ClearFlags(kTodoOnline);
        return false;
    }
    const bool newVersion = version != panel->knownVersion;
    if (newVersion) {
        // A copy that does not parse never replaces the local file, which the
        // merge then reads again.
        ServiceGetFile(SF_NOTES, panel->notesPath);
        if (LoadNotes(panel, panel->notesPath, true))
            panel->lastReloadTime = NotesNow();
        panel->knownVersion = static_cast<uint32_t>(version);
    }
    if (changed) {
        if (newVersion) {
            // The merged notes go up with this upload: what the merge asked
            // to send again is in them, and a change made from here on sets
            // the bit again.
            panel->ClearFlags(kTodoChanged);
            SaveNotes(panel, panel->notesPath);
        }
        SERVICE_STATUS status;
        ServiceUploadFile(&status, panel->memory->clientIdentity, panel->notesPath, SF_NOTES, nullptr);
        if (status.wordCode == kServiceWordOk) {
            panel->knownVersion = static_cast<uint32_t>(status.number);
        } else {
            // Downloaded and merged again at the next step, then uploaded.
            panel->knownVersion = 0;
            panel->SetFlags(kTodoChanged);
        }
    }
    panel->SetFlags(kTodoOnline);
    return true;
}

uint32_t TODO_PANEL::SyncThread(void* argument)
{
    TODO_PANEL* panel = static_cast<TODO_PANEL*>(argument);
    platform::SetCurrentThreadName("Notes Sync");
    if (!Sync(panel) && !panel->stopping.load()) {
        const platform::PATH_KIND kind = platform::GetPathKind(panel->notesPath, true);
        if (kind == platform::PATH_KIND::kFile) {
            LoadNotes(panel, panel->notesPath, false);
        } else if (kind == platform::PATH_KIND::kMissing) {
            // No notes of the user's: the notes shipped with the program, which
            // open its demonstrations. They reach the file only once changed.
            size_t size = 0;
            if (const uint8_t* shipped = FindResourceBlob(kShippedNotesResourceType, kShippedNotesResource, &size))
                LoadNotesText(panel, reinterpret_cast<const char*>(shipped), size, false);
        }
    }
    SaveSettings(panel);
    while (panel->IsOnline() && !panel->stopping.load()) {
        const int32_t now = NotesNow();
        if (now != panel->lastSecond) {
            Sync(panel);
            panel->lastSecond = now;
        }
        platform::SleepMs(kSyncPollMs);
    }
    return 0;
}
