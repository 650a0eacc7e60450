// The follow-up panel's fixture: the viewer's panel with its notes file and
// settings file in a folder of the test, users Alice (the memory's user) and
// Bob under "person", and a clock the test sets.
#pragma once

#include "memory/engine/memory_load_save.h"
#include "memory/model/core_types.h"
#include "memory_ui/todo_panel.h"
#include "memory_ui_fixture.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

inline int32_t g_notesTestNow = 1700000000;
inline int32_t NotesTestClock()
{
    return g_notesTestNow;
}

// A folder of the test, removed with what it holds at the end.
class NOTES_FOLDER {
public:
    NOTES_FOLDER()
    {
        char pattern[] = "/tmp/brevanta_notes_XXXXXX";
        if (mkdtemp(pattern))
            path_ = pattern;
    }
    ~NOTES_FOLDER()
    {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    NOTES_FOLDER(const NOTES_FOLDER&) = delete;
    NOTES_FOLDER& operator=(const NOTES_FOLDER&) = delete;
    std::string File(const char* name) const { return path_ + "/" + name; }
    bool Made() const { return !path_.empty(); }

private:
    std::string path_;
};

class NOTES_TEST : public MEMORY_UI_TEST {
public:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        g_notesTestNow = 1700000000;
        SetNotesClock(NotesTestClock);
        ASSERT_TRUE(folder.Made());
        person = Concept("person");
        alice = AddUser("Alice", 0xa11ce);
        bob = AddUser("Bob", 0xb0b);
        INTERFACEABLE::Attach(alice, memory->userAccess, 1);
        panel = viewer->todoPanel;
        ASSERT_NE(panel, nullptr);
        Redirect(panel);
    }
    void TearDown() override
    {
        MEMORY_UI_TEST::TearDown();
        SetNotesClock(nullptr);
    }

    CONCEPT* AddUser(const char* name, int64_t key)
    {
        USER* user = CreateUserElement(memory.get(), name, key);
        return user ? CONCEPT::GetInterface(user) : nullptr;
    }

    // The panel's files go to the test's folder (a second panel: prefix).
    void Redirect(TODO_PANEL* target, const char* prefix = "")
    {
        std::snprintf(target->notesPath, sizeof target->notesPath, "%s",
                      folder.File((std::string(prefix) + "Notes.dat").c_str()).c_str());
        std::snprintf(target->settingsPath, sizeof target->settingsPath, "%s",
                      folder.File((std::string(prefix) + "NoteConfig.json").c_str()).c_str());
    }

    NOTE* AddNote(TODO_PANEL* target, int32_t id, const char* title, int32_t lastModification = 1000)
    {
        NOTE* note = NOTE::Create(target);
        note->id = id;
        std::snprintf(note->title, sizeof note->title, "%s", title);
        note->lastModification = lastModification;
        note->creationTime = lastModification;
        return note;
    }

    static std::string Text(TODO_PANEL* target)
    {
        std::string text;
        TODO_PANEL::FormatNotes(target, &text);
        return text;
    }

    bool Load(TODO_PANEL* target, const std::string& text, bool merge)
    {
        return TODO_PANEL::LoadNotesText(target, text.data(), text.size(), merge);
    }

    NOTES_FOLDER folder;
    TODO_PANEL* panel = nullptr;
    CONCEPT* person = nullptr;
    CONCEPT* alice = nullptr;
    CONCEPT* bob = nullptr;
};
