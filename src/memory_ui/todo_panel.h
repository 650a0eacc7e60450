// The project follow-up panel ("Project Follow Up!") and its notes: a shared
// list of notes for the people who work on the memory, kept in "Res/Notes.dat"
// beside the program and exchanged once a second with the memory service.
//
// One panel per memory viewer object. It is a memory-like module of its own
// (entered in the memory's module registry) whose one type table holds the
// notes. Every note operation runs under the memory lock: the UI thread holds
// it for the frame, and the synchronisation thread takes it around each read
// or write of the notes, never around a request to the service.
//
// Index of this file:
// [SECTION] Constants
// [SECTION] NOTE
// [SECTION] Help items and log entries
// [SECTION] TODO_PANEL
// [SECTION] Hooks
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"
#include "memory/model/interfaceable.h"
#include "memory_ui/text_filter.h"
#include "voting/plots/local_button.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

struct CONCEPT;
struct CONCEPT_GRAPH;
class JSON_DOC;
struct JSON_NODE;
struct MEMORY;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;
struct TODO_PANEL;

namespace platform {
struct THREAD;
}

//-------------------------------------------------------------------------
// [SECTION] Constants
//-------------------------------------------------------------------------

// The notes shipped with the program (data/memory_ui/demo_notes.json, one for
// each demonstration), embedded as this resource: read when the user has no
// notes file.
constexpr uint32_t kShippedNotesResourceType = 256;
constexpr uint32_t kShippedNotesResource = 113;

// Note types.
enum NOTE_TYPE : int32_t {
    kNoteBug = 0,
    kNoteStatement = 1,
    kNoteFeature = 2,
    kNoteDemo = 3,
    kNoteTypeCount
};
// The labels ("[%9s]") and colours (0xAABBGGRR) of the types; the feature
// colour also colours every section title of the panel.
extern const char* const kNoteTypeLabels[kNoteTypeCount];
extern const uint32_t kNoteTypeColours[kNoteTypeCount];

// Bits of TODO_PANEL::flags.
constexpr uint32_t kTodoChanged = 0x1;       // the notes must be saved and uploaded
constexpr uint32_t kTodoOnline = 0x2;        // the last version request succeeded
constexpr uint32_t kTodoConfirmDelete = 0x4; // the delete confirmation is open
constexpr uint32_t kTodoWelcome = 0x8;       // the welcome page is pending
constexpr uint32_t kTodoWindowOpen = 0x10;
constexpr uint32_t kTodoStartPending = 0x20; // set at construction
constexpr uint32_t kTodoHelpLoaded = 0x40;

// Sections of the panel.
enum TODO_SECTION : int32_t {
    kSectionInProgress = 0,
    kSectionFinished = 1,
    kSectionHelp = 2,
    kSectionSettings = 4,
    kSectionLog = 5,
};

// The panel's texts (Windows-1252).
extern const char* const kTextOffline;      // "En local, les notes, ne peuvent pas ..."
// "Impossible de cr\xE9""er une note : aucun service de m\xE9moire ..."
// (offline with no memory service set)
extern const char* const kTextNoService;
extern const char* const kTextNoFunction;   // "Aucune fonction de ce nom"
extern const char* const kTextOpenDependencies; // "Cette note a encore des d\xE9pendances non termin\xE9""es!"

//-------------------------------------------------------------------------
// [SECTION] NOTE
//-------------------------------------------------------------------------

struct MINI_NOTE_t {
    char* text;       // heap copy, NUL-terminated
    CONCEPT* creator; // the writer's concept, or null
};

using DEMO_FUNCTION = void (*)(MEMORY* memory);

// A note: a plain record of the "NOTE" pool, held in the note table of one
// panel. N is in P's parents exactly when P is in N's dependencies.
struct NOTE {
    int32_t slot = -1; // index in the panel's note table; -1 while in none
    int32_t type = 0;
    int32_t id = 0;
    int32_t creationTime = 0;
    int32_t closingTime = 0; // 0 while open
    int32_t lastModification = 0;
    int32_t demoShown = 0;
    char title[256] = {};
    char description[1024] = {};
    TODO_PANEL* owner;
    char demoName[128] = {};
    DYN_ARRAY<MINI_NOTE_t> minis;
    DYN_ARRAY<NOTE*> dependencies; // the notes this one depends on
    DYN_ARRAY<NOTE*> parents;      // the notes this one is needed for
    int32_t searchMatch = 1;
    int32_t pinned = 0;
    CONCEPT* assignee = nullptr;
    CONCEPT* creator = nullptr;
    int32_t inFile = 0; // mark of the merge of a downloaded file
    DEMO_FUNCTION demoFunction = nullptr;

    explicit NOTE(TODO_PANEL* panel) : owner(panel) {}
    // Leaves the pinned list and every other note's lists; frees its own.
    ~NOTE();
    NOTE(const NOTE&) = delete;
    NOTE& operator=(const NOTE&) = delete;

    // A new note from the "NOTE" pool, appended to the panel's note table.
    static NOTE* Create(TODO_PANEL* panel);
    // Last modification and the panel's latest-modification stamp = t.
    static void SetModified(NOTE* note, int32_t t);
    // Looks the name up among the program's demonstration panels only: a
    // name of any other export is refused. True when found (name and
    // function taken); false leaves the note unchanged.
    static bool SetDemoFunction(NOTE* note, const char* name);
    static void AddParent(NOTE* note, NOTE* parent);
    static void RemoveParent(NOTE* note, NOTE* parent);
    static bool IsOpen(const NOTE* note) { return note->closingTime == 0; }

    // The card under the note's header and the editor (note_card.cpp).
    static void DrawCard(NOTE* note, MEMORYGUI_CONTEXT* context, TODO_PANEL* panel, int32_t section, int32_t index);
    static void DrawEditor(TODO_PANEL* panel, NOTE* note);
};

// The demonstration panel registered under the name, or null (names of
// other kinds of exports included).
DEMO_FUNCTION FindDemoPanel(const char* name);

//-------------------------------------------------------------------------
// [SECTION] Help items and log entries
//-------------------------------------------------------------------------

enum HELP_ENTRY_KIND : int32_t {
    kHelpText = 1,
    kHelpGraph = 2,
    kHelpFunction = 3,
    kHelpItem = 4,
};

struct HELP_ITEM;

struct HELP_ENTRY_t {
    int32_t kind;
    union {
        char* text;            // kHelpText, heap copy (Windows-1252)
        CONCEPT_GRAPH* graph;  // kHelpGraph
        DEMO_FUNCTION function; // kHelpFunction; null draws nothing
        HELP_ITEM* item;       // kHelpItem
    };
};

struct HELP_ITEM {
    STRING title;
    DYN_ARRAY<HELP_ENTRY_t> entries;

    HELP_ITEM() = default;
    ~HELP_ITEM();
    HELP_ITEM(const HELP_ITEM&) = delete;
    HELP_ITEM& operator=(const HELP_ITEM&) = delete;
};

struct LOG_ENTRY_t {
    NOTE* note;
    int32_t time;
};

//-------------------------------------------------------------------------
// [SECTION] TODO_PANEL
//-------------------------------------------------------------------------

// The pin menu: its contents are TODO_PANEL::TogglePin.
struct TODO_PIN_MENU : LOCAL_BUTTON {
    TODO_PANEL* panel = nullptr;
    NOTE* target = nullptr;

    TODO_PIN_MENU() : LOCAL_BUTTON(1) {}
    void DrawMenuContents(ImGuiContext* ui) override;
    void Reset() override { target = nullptr; }
};

struct TODO_PANEL : vMEMORY {
    static constexpr uint32_t kTypeId = 0xF0B91842;

    MEMORY* memory = nullptr;
    TODO_PIN_MENU pinMenu;
    NOTE* currentNote = nullptr;
    char assignText[256] = {};
    char demoText[128] = {};
    int32_t section = kSectionInProgress;
    char settingsPath[512] = {};
    char notesPath[512] = {};
    int32_t lastSecond = 0;
    int32_t lastReloadTime = 0;
    int64_t knownVersion = 0;
    int32_t lastDeletedId = 0;
    // Pinned notes; entries read from the settings file hold ids until the
    // next load resolves them (pinIds tells which entries are ids).
    DYN_ARRAY<NOTE*> pins;
    DYN_ARRAY<int32_t> pinIds;
    int32_t bMine = 0;
    int32_t bDemo = 0;
    int32_t bOnlyWithoutParents = 0;
    int32_t lastT = 0;
    TEXT_FILTER search;
    std::atomic<uint32_t> flags{0};
    DYN_ARRAY<HELP_ITEM*> helpItems;
    DYN_ARRAY<LOG_ENTRY_t> log;
    int32_t logNoteCount = -1;
    int32_t logStamp = -1;
    int32_t latestModification = 0;
    platform::THREAD* syncThread = nullptr;
    // Asks the synchronisation thread to end (the destructor sets it).
    std::atomic<int32_t> stopping{0};
    TYPE_TABLE* notes = nullptr;

    // A panel of the memory's notes: attached to the memory's module
    // registry; paths made beside the program; start pending.
    explicit TODO_PANEL(MEMORY* memoryObject);
    // The registry's temporary: builds nothing, joins no list.
    explicit TODO_PANEL(vMEMORY::TEMPORARY_TAG tag);
    // Stops and waits for the synchronisation thread (without holding the
    // memory lock), then frees the notes, the log, the help and the pins.
    ~TODO_PANEL() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetTableByIndex(int32_t index) override { return index == 0 ? notes : nullptr; }
    int32_t GetTableCount() const override { return notes ? 1 : 0; }

    int32_t NoteCount() const { return notes ? notes->elements.count : 0; }
    NOTE* NoteAt(int32_t i) const { return static_cast<NOTE*>(notes->elements[i]); }
    bool IsOnline() const { return (flags.load() & kTodoOnline) != 0; }
    void SetFlags(uint32_t bits) { flags.fetch_or(bits); }
    void ClearFlags(uint32_t bits) { flags.fetch_and(~bits); }

    // Notes (notes_file.cpp).
    static NOTE* FindNoteById(TODO_PANEL* panel, int32_t id);
    static NOTE* FindNote(TODO_PANEL* panel, NOTE* note);
    static void DeleteNote(TODO_PANEL* panel, NOTE* note);
    // A new note's id: the CRC-32 of its (empty) title plus the time, drawn
    // again while it equals a note of the panel or the last deleted id.
    static int32_t NewNoteId(TODO_PANEL* panel, int32_t now);
    // The notes file's text: every note with a title, texts escaped.
    static void FormatNotes(TODO_PANEL* panel, std::string* out);
    // Writes the notes file at path through a temporary file renamed over
    // it; true when the whole file is in place.
    static bool SaveNotes(TODO_PANEL* panel, const char* path);
    // Reads a notes file (merge: after a download); true when it parsed.
    static bool LoadNotes(TODO_PANEL* panel, const char* path, bool merge);
    // The same on a text already in memory (the benchmarks and tests).
    static bool LoadNotesText(TODO_PANEL* panel, const char* text, size_t length, bool merge);
    // The load's steps on a parsed document.
    static bool MergeNotes(TODO_PANEL* panel, JSON_DOC* doc, bool merge);
    static void SaveSettings(TODO_PANEL* panel);
    static void ReadSettings(TODO_PANEL* panel);

    // Help (notes_help.cpp).
    static void LoadHelp(TODO_PANEL* panel);
    static bool LoadHelpFile(TODO_PANEL* panel, const char* path);
    static HELP_ITEM* AddHelpItem(TODO_PANEL* panel);
    static void FillHelpItem(TODO_PANEL* panel, HELP_ITEM* item, const JSON_NODE* element);
    static CONCEPT_GRAPH* BuildHelpGraph(TODO_PANEL* panel, HELP_ITEM* item, const JSON_NODE* value);

    // Synchronisation (notes_sync.cpp).
    static void Start(TODO_PANEL* panel);
    static bool Sync(TODO_PANEL* panel);
    static uint32_t SyncThread(void* argument);

    // The window (todo_panel.cpp).
    static void Draw(TODO_PANEL* panel);
    static void DrawTabBar(TODO_PANEL* panel);
    static void DrawInProgress(TODO_PANEL* panel);
    static void DrawFinished(TODO_PANEL* panel);
    static void DrawHelp(TODO_PANEL* panel);
    static void DrawSettings(TODO_PANEL* panel);
    static void DrawLog(TODO_PANEL* panel);
    static void DrawWelcome(TODO_PANEL* panel);
    static void DrawSearch(TODO_PANEL* panel);
    static void DrawNoteList(TODO_PANEL* panel, int32_t section, CONCEPT* user);
    static bool ShouldShowNote(TODO_PANEL* panel, NOTE* note, int32_t section, CONCEPT* user);
    static bool MatchesSearch(TODO_PANEL* panel, NOTE* note);
    static void DrawNoteEntry(TODO_PANEL* panel, NOTE* note, int32_t section, int32_t index);
    static void DrawNoteHeader(TODO_PANEL* panel, NOTE* note, int32_t section, int32_t index);
    static void DrawNoteRow(NOTE* owner, MEMORYGUI_CONTEXT* context, TODO_PANEL* panel, NOTE* linked,
                            int32_t position, int32_t section, bool expandable);
    static void DrawHelpItem(TODO_PANEL* panel, HELP_ITEM* item);
    static void DrawHelpEntry(TODO_PANEL* panel, HELP_ENTRY_t* entry);
    static void Unpin(TODO_PANEL* panel, int32_t index);
    static void Pin(TODO_PANEL* panel, NOTE* note);
    static void CloseEditor(TODO_PANEL* panel);
    static void RebuildLog(TODO_PANEL* panel);
    static void SortLogEntries(TODO_PANEL* panel);

    // The current user's concept, the concept of the handle `person`.
    static CONCEPT* UserConcept(TODO_PANEL* panel);
    static CONCEPT* PersonConcept(TODO_PANEL* panel);
    // The viewer whose context the panel draws in.
    static MEMORYGUI* Viewer(TODO_PANEL* panel);
};

// The clock the notes use: seconds since 1970 on the program's 32-bit clock.
// Tests may replace it (null: the system clock).
int32_t NotesNow();
void SetNotesClock(int32_t (*clock)());

//-------------------------------------------------------------------------
// [SECTION] Hooks
//-------------------------------------------------------------------------

// The memory window's entries to the panel: the panel of a viewer (drawn
// with its chord's switch), the open notes of a user in the concept window,
// and the body of a note toast. Installed at start-up.
void DrawTodoPanelOf(MEMORYGUI* viewer);
// Opens the viewer's panel: it shows from the next draw on.
void OpenTodoPanelOf(MEMORYGUI* viewer);
void DrawUserNotesOf(MEMORYGUI* viewer, CONCEPT* userConcept);
void DrawNoteToastBody(NOTE* note, ImGuiContext* ui);
// Completes the "NOTE" and "TODO_PANEL" registrations with their classes.
void CompleteNoteTypes();
// The card's process-wide state forgets a note that goes; the note whose
// "Add mini" input is open, or null.
void ForgetNoteInCards(NOTE* note);
NOTE* MiniNoteTarget();
