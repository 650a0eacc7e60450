// The project follow-up panel: its construction and release, the window
// "Project Follow Up!" with its tab bar, note lists, search, pins, settings,
// log, help and welcome page, and the memory window's entries to it.
//
// Everything here runs on the UI thread that draws the memory viewer, under
// the memory lock held for the frame. Texts are Windows-1252 and go through
// UiText on their way to the UI library; typed names are never formats.
//
// Index of this file:
// [SECTION] Texts and colours
// [SECTION] Construction and release
// [SECTION] Window and tab bar
// [SECTION] Note lists
// [SECTION] Pins
// [SECTION] Settings, help and log
// [SECTION] Welcome page
// [SECTION] Memory window entries
#include "memory_ui/todo_panel.h"

#include "core/exe_path.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/service_exchange.h"
#include "memory/engine/time_interval.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/owner_registry_entry.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/viewer_types.h"
#include "platform/thread.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Texts and colours
//-------------------------------------------------------------------------

const char* const kNoteTypeLabels[kNoteTypeCount] = {"   BUG   ", "STATEMENT", " FEATURE ", "  DEMO   "};
// In the order of kNoteTypeLabels, both indexed by note type. Packed 0xAABBGGRR: 0xff0099ff is red
// 255, green 153, blue 0.
const uint32_t kNoteTypeColours[kNoteTypeCount] = {0xff0099ff, 0xffccff00, 0xff4de51a, 0xffff6688};
// A hex escape swallows all hex digits after it, so a literal is closed and reopened where an
// accented letter is followed by one of a to f: "\xE9""es" is é then "es", while "\xE9es" would be
// read as one larger number.
const char* const kTextOffline = "En local, les notes, ne peuvent pas \xEAtre modifi\xE9""es. D\xE9so!";
const char* const kTextNoService =
    "Impossible de cr\xE9""er une note : aucun service de m\xE9moire n'est indiqu\xE9 dans Res/Services.hjson "
    "(cl\xE9 \"MemoryService\").";
const char* const kTextNoFunction = "Aucune fonction de ce nom";
const char* const kTextOpenDependencies = "Cette note a encore des d\xE9pendances non termin\xE9""es!";

namespace {

// How long the release waits for a synchronisation step: requests end on
// their own time-outs, and a lock wait ends as soon as the panel stops.
constexpr uint32_t kSyncEndMs = 120000;
// Links deeper than this are not followed by the search (a shared file may
// hold a loop of parents).
constexpr int32_t kMaxSearchDepth = 32;

constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kOrange = 0xff33b2ff;

void TextColoured(uint32_t colour, const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(text));
    ImGui::PopStyleColor();
}

void Wrapped(const char* text)
{
    ImGui::TextWrapped("%s", UiText(text));
}

uint32_t FeatureColour()
{
    return kNoteTypeColours[kNoteFeature];
}

// A type outside the tables counts as type 0, so the label and colour arrays are never read past
// their ends.
int32_t TypeIndex(const NOTE* note)
{
    return note->type >= 0 && note->type < kNoteTypeCount ? note->type : 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Construction and release
//-------------------------------------------------------------------------

TODO_PANEL::TODO_PANEL(vMEMORY::TEMPORARY_TAG tag) : vMEMORY(tag) {}

TODO_PANEL::TODO_PANEL(MEMORY* memoryObject) : memory(memoryObject)
{
    CompleteNoteTypes();
    pinMenu.panel = this;
    MakeExePath(settingsPath, "%s", "Res/NoteConfig.json");
    MakeExePath(notesPath, "%s", "Res/Notes.dat");
    lastSecond = NotesNow();
    // Start is left to the first Draw, which finds this flag, runs it once and clears the flag.
    flags.store(kTodoStartPending);
    notes = new TYPE_TABLE(StaticType(ST_NOTE), TableSetSlotFirstWord, TableGetSlotFirstWord);
    EnterOwnerRegistry(this, kTypeId, memory ? memory->ownerRegistry : nullptr);
    IndexTypeTables(this);
}

TODO_PANEL::~TODO_PANEL()
{
    // Raised before the wait below: a synchronisation step waiting for a lock gives up once the
    // panel stops, where otherwise the wait could run to its limit of two minutes.
    stopping.store(1);
    ClearFlags(kTodoOnline);
    if (syncThread) {
        // A step still running would write into freed notes: rather leak them.
        if (!platform::WaitThread(syncThread, kSyncEndMs))
            return;
        platform::Release(syncThread);
        syncThread = nullptr;
    }
    for (HELP_ITEM* item : helpItems)
        delete item;
    helpItems.Free();
    log.Free();
    pins.Free();
    pinIds.Free();
    if (notes) {
        // The loop ends only when Remove has taken the last element out of the table, so Remove
        // must shrink elements on each call.
        while (notes->elements.count > 0)
            notes->Remove(notes->elements[notes->elements.count - 1]);
        delete notes;
        notes = nullptr;
    }
    LeaveOwnerRegistry(this, kTypeId);
}

TYPE_DESC* TODO_PANEL::GetType() const
{
    return StaticType(ST_TODO_PANEL);
}

// Null without a memory, a user access or a user element. As the user argument of ShouldShowNote,
// null means no filter by assignee, so callers need not treat it apart.
CONCEPT* TODO_PANEL::UserConcept(TODO_PANEL* panel)
{
    MEMORY* memory = panel->memory;
    return memory && memory->userAccess ? CONCEPT::GetInterface(memory->userAccess->Get()) : nullptr;
}

// The assignee given to a new note. With the filter on, such a note shows to a user whom
// CONCEPT::IsA relates to this concept, not to one person alone.
CONCEPT* TODO_PANEL::PersonConcept(TODO_PANEL* panel)
{
    return panel->memory ? panel->memory->GetAccessConcept(AX_person) : nullptr;
}

MEMORYGUI* TODO_PANEL::Viewer(TODO_PANEL* panel)
{
    return panel->memory ? ::FindMemoryGui(panel->memory) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Window and tab bar
//-------------------------------------------------------------------------

namespace {

// The same element as UserConcept starts from, seen as a USER for the test of its name; null in
// the same cases, without a memory or a user access.
USER* PanelUser(TODO_PANEL* panel)
{
    MEMORY* memory = panel->memory;
    return memory && memory->userAccess ? AsUser(memory->userAccess->Get()) : nullptr;
}

} // namespace

void TODO_PANEL::Draw(TODO_PANEL* panel)
{
    if (panel->flags.load() & kTodoStartPending) {
        Start(panel);
        // Tested once, right after Start. DrawWelcome clears the flag at "Got It!", so a newcomer
        // who takes a name moves on to the second half of the page instead of losing it at once.
        if (USER::HasDefaultName(PanelUser(panel)))
            panel->SetFlags(kTodoWelcome);
        else
            panel->ClearFlags(kTodoWelcome);
        panel->ClearFlags(kTodoStartPending);
    }
    // A newcomer offline has no welcome page: the window shows only when
    // opened, and then says why no note can be made.
    if (USER::HasDefaultName(PanelUser(panel)) && !panel->IsOnline() &&
        !(panel->flags.load() & kTodoWindowOpen))
        return;
    // Drawn also while only the welcome page is pending: the box then shows
    // as open, and closing it closes nothing more.
    bool open = true;
    if (ImGui::Begin("Project Follow Up!", &open, 0)) {
        const uint32_t bits = panel->flags.load();
        // One reading of the flags serves both tests. A newcomer offline who opened the window
        // falls through to the tab bar, where the notes section explains why no note can be made.
        if ((bits & kTodoWelcome) && (bits & kTodoOnline)) {
            DrawWelcome(panel);
        } else {
            DrawTabBar(panel);
            switch (panel->section) {
            case kSectionInProgress:
                DrawInProgress(panel);
                break;
            case kSectionFinished:
                DrawFinished(panel);
                break;
            case kSectionHelp:
                DrawHelp(panel);
                break;
            case kSectionSettings:
                DrawSettings(panel);
                break;
            case kSectionLog:
                DrawLog(panel);
                break;
            default:
                break;
            }
        }
    }
    // The UI library wants End after each Begin, even when Begin returned false for a collapsed
    // window, so it stands outside the if.
    ImGui::End();
    // The close box clears the switch; "Got It!" may have set it meanwhile.
    if (!open)
        panel->ClearFlags(kTodoWindowOpen);
}

void TODO_PANEL::DrawTabBar(TODO_PANEL* panel)
{
    ImGuiContext* ui = ImGui::GetCurrentContext();
    const bool online = panel->IsOnline();
    // The notes section offline has no first button, which leaves three wide ones instead of four.
    // 41 pixels are kept back, 14 of them for the "*" button: a window 441 wide gives four buttons
    // of 100.
    const float n = panel->section != kSectionInProgress || online ? 4.0f : 3.0f;
    const ImVec2 size((ImGui::GetWindowWidth() - (27.0f + 14.0f)) / n, 0.0f);
    bool first = true;
    if (panel->section != kSectionInProgress) {
        if (DrawButton(ui, "Notes", size))
            panel->section = kSectionInProgress;
        first = false;
    } else if (online) {
        // The button stays drawn while a note is being edited, but a click then does nothing, so
        // the open editor is not swapped for a new note.
        if (DrawButton(ui, "New Note", size) && !panel->currentNote) {
            if (NOTE* note = NOTE::Create(panel)) {
                const int32_t now = NotesNow();
                // The same time serves as modification and creation, so RebuildLog finds both on
                // one day and lists the new note once.
                NOTE::SetModified(note, now);
                note->creationTime = now;
                note->id = NewNoteId(panel, now);
                note->creator = UserConcept(panel);
                note->assignee = PersonConcept(panel);
                panel->SetFlags(kTodoChanged);
                // The tab bar is drawn before the section, so the editor of the new note opens in
                // this same frame.
                panel->currentNote = note;
            }
        }
        first = false;
    }
    // When no first button was drawn, the next one begins the row itself and must not be joined to
    // an earlier item.
    if (!first)
        ImGui::SameLine();
    if (DrawButton(ui, UiText("Features termin\xE9""es"), size)) {
        panel->section = kSectionFinished;
        CloseEditor(panel);
    }
    ImGui::SameLine();
    // Log and settings leave currentNote alone, so "Notes" leads back to the note being edited.
    // The finished and help buttons close the editor, because the finished section would otherwise
    // show that note in place of its list.
    if (DrawButton(ui, "Log", size))
        panel->section = kSectionLog;
    ImGui::SameLine();
    if (DrawButton(ui, "Aide", size)) {
        panel->section = kSectionHelp;
        CloseEditor(panel);
    }
    ImGui::SameLine();
    if (DrawButton(ui, "*", ImVec2(14.0f, 0.0f)))
        panel->section = kSectionSettings;
}

// Clears the typed texts and the pending delete confirmation along with the note, so that the next
// note opened does not inherit them. The note itself stays in the table.
void TODO_PANEL::CloseEditor(TODO_PANEL* panel)
{
    panel->currentNote = nullptr;
    panel->assignText[0] = 0;
    panel->demoText[0] = 0;
    panel->ClearFlags(kTodoConfirmDelete);
}

void TODO_PANEL::DrawInProgress(TODO_PANEL* panel)
{
    // An open note replaces the whole list. DrawFinished does the same, so currentNote is edited
    // in whichever of the two sections is showing.
    if (panel->currentNote) {
        NOTE::DrawEditor(panel, panel->currentNote);
        return;
    }
    if (!panel->IsOnline()) {
        Wrapped(kTextOffline);
        if (!GetMemoryServiceAddress()[0])
            Wrapped(kTextNoService);
    }
    TextColoured(FeatureColour(), "BUGS / FEATURES EN COURS :");
    DrawSearch(panel);
    Wrapped("Ici, vous pouvez lister tous les bugs et autres infos concernant le code.");
    // With bMine off null is passed, and ShouldShowNote then leaves the assignee out of account.
    DrawNoteList(panel, kSectionInProgress, panel->bMine ? UserConcept(panel) : nullptr);
}

void TODO_PANEL::DrawFinished(TODO_PANEL* panel)
{
    if (panel->currentNote) {
        NOTE::DrawEditor(panel, panel->currentNote);
        return;
    }
    TextColoured(FeatureColour(), "FEATURES TERMINEES :");
    DrawSearch(panel);
    Wrapped("Cette section est d\xE9stin\xE9""e \xE0 afficher les fetures termin\xE9""es. On garde une trace de ces "
            "feature pour se rappeler qu'on a travailler dur mais aussi pour conserver des micro-demos de ces dites "
            "features.");
    DrawNoteList(panel, kSectionFinished, panel->bMine ? UserConcept(panel) : nullptr);
}

//-------------------------------------------------------------------------
// [SECTION] Note lists
//-------------------------------------------------------------------------

void TODO_PANEL::DrawSearch(TODO_PANEL* panel)
{
    static float labelWidth = -1.0f; // measured once
    if (labelWidth < 0.0f)
        labelWidth = ImGui::CalcTextSize("Rechercher : ").x;
    // Sets label and field against the right edge with 10 pixels to spare: in a window 500 wide
    // with a label of 80, the label starts at 210 and the field ends at 490.
    ImGui::SetCursorPosX(ImGui::GetWindowWidth() - (200.0f + labelWidth + 10.0f));
    ImGui::TextUnformatted("Rechercher : ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    // The results are kept in each note's searchMatch and worked out again only when the field
    // reports a change; the lists read the stored answer on each draw.
    if (!InputTextAnsi("##NotesSearch", panel->search.text, TEXT_FILTER::kTextSize))
        return;
    panel->search.Parse();
    for (int32_t i = 0; i < panel->NoteCount(); ++i) {
        // Title and description are tested one at a time, so all the words must occur in the same
        // one: "cat dog" misses a note with cat in its title and dog in its description.
        NOTE* note = panel->NoteAt(i);
        note->searchMatch = panel->search.MatchName(note->title) || panel->search.MatchName(note->description);
    }
}

namespace {

bool MatchesSearchAt(TODO_PANEL* panel, NOTE* note, int32_t depth)
{
    if (note->searchMatch)
        return true;
    // Dependencies count only while notes with parents are hidden: a match in a hidden child then
    // brings up the parent, through which it can be reached. The note's own match is tested before
    // the depth, so notes up to 32 links down are still looked at.
    if (!panel->bOnlyWithoutParents || depth >= kMaxSearchDepth)
        return false;
    for (NOTE* dependency : note->dependencies)
        if (MatchesSearchAt(panel, dependency, depth + 1))
            return true;
    return false;
}

} // namespace

bool TODO_PANEL::MatchesSearch(TODO_PANEL* panel, NOTE* note)
{
    return MatchesSearchAt(panel, note, 0);
}

bool TODO_PANEL::ShouldShowNote(TODO_PANEL* panel, NOTE* note, int32_t section, CONCEPT* user)
{
    // Turns away open notes in the finished section and closed ones elsewhere: the two sides are
    // equal exactly when note and section disagree.
    if ((section == kSectionFinished) == NOTE::IsOpen(note))
        return false;
    // Stands after the section test and before the others: a pin overrides the search, demo,
    // assignee and parent filters, but never moves a note into the wrong section.
    if (note->pinned)
        return true;
    if (panel->bDemo && !note->demoFunction)
        return false;
    if (!MatchesSearch(panel, note))
        return false;
    // With a user given, a note without an assignee is hidden, as is one whose assignee the user
    // is not.
    if (user && (!note->assignee || !CONCEPT::IsA(user, note->assignee)))
        return false;
    if (panel->bOnlyWithoutParents && note->parents.count > 0)
        return false;
    return true;
}

void TODO_PANEL::DrawNoteList(TODO_PANEL* panel, int32_t section, CONCEPT* user)
{
    int32_t counter = 0;
    auto drawIfShown = [&](NOTE* note) {
        if (ShouldShowNote(panel, note, section, user))
            DrawNoteEntry(panel, note, section, counter);
        // Hidden notes are counted too, so a filter does not renumber the entries after them: when
        // the first of three is hidden, the others still get 1 and 2.
        ++counter;
    };
    if (panel->pins.count > 0) {
        ImGui::TextUnformatted("Pinned Notes : ");
        for (int32_t i = 0; i < panel->pins.count; ++i)
            drawIfShown(panel->pins[i]);
        LabelledSeparator(ImGui::GetCurrentContext());
    }
    // Pinned notes were drawn above. The pinned field must agree with the pins array: a note
    // marked but absent from it would appear in neither part, and one listed but unmarked would
    // appear twice.
    for (int32_t i = 0; i < panel->NoteCount(); ++i)
        if (!panel->NoteAt(i)->pinned)
            drawIfShown(panel->NoteAt(i));
    // Drawn after the entries, because DrawNoteHeader chooses or drops the target while the list
    // is drawn.
    if (panel->pinMenu.target)
        panel->pinMenu.DrawMenu(ImGui::GetCurrentContext(), "PinMenu");
}

void TODO_PANEL::DrawNoteEntry(TODO_PANEL* panel, NOTE* note, int32_t section, int32_t index)
{
    const int32_t type = TypeIndex(note);
    ImGui::PushStyleColor(ImGuiCol_Text, kNoteTypeColours[type]);
    // The labels are padded to nine characters, so the brackets line up from row to row in a
    // fixed-width font.
    ImGui::Text("[%9s]", kNoteTypeLabels[type]);
    ImGui::PopStyleColor();
    ImGui::SameLine();
    DrawNoteHeader(panel, note, section, index);
}

void TODO_PANEL::DrawNoteHeader(TODO_PANEL* panel, NOTE* note, int32_t section, int32_t index)
{
    // The title alone is the label: notes with equal titles share their open
    // state.
    const bool open = ImGui::CollapsingHeader(UiText(note->title));
    // The header under the mouse becomes the menu's target, and leaving it drops the target. Both
    // stop while the menu is visible, so moving the mouse onto the menu, across other headers,
    // does not change the note it acts on.
    if (ImGui::IsItemHovered()) {
        if (!panel->pinMenu.visible)
            panel->pinMenu.target = note;
    } else if (panel->pinMenu.target == note && !panel->pinMenu.visible) {
        panel->pinMenu.target = nullptr;
    }
    if (!open)
        return;
    // The card is drawn with the viewer's context; when no viewer is found, an open header shows
    // nothing below it.
    MEMORYGUI* viewer = Viewer(panel);
    if (viewer)
        NOTE::DrawCard(note, &viewer->context, panel, section, index);
}

//-------------------------------------------------------------------------
// [SECTION] Pins
//-------------------------------------------------------------------------

void TODO_PANEL::Pin(TODO_PANEL* panel, NOTE* note)
{
    // A note the panel does not hold, or one already pinned, is ignored, so pins has no duplicates
    // and Unpin by index removes the note altogether.
    if (!FindNote(panel, note) || panel->pins.IndexOf(note) >= 0)
        return;
    *panel->pins.Push() = note;
    note->pinned = 1;
    SaveSettings(panel);
}

void TODO_PANEL::Unpin(TODO_PANEL* panel, int32_t index)
{
    if (index < 0 || index >= panel->pins.count)
        return;
    // Cleared before the removal: afterwards this index may hold another note or lie past the end.
    panel->pins[index]->pinned = 0;
    panel->pins.RemoveAtSwap(index);
    SaveSettings(panel);
}

void TODO_PIN_MENU::DrawMenuContents(ImGuiContext* ui)
{
    (void)ui;
    NOTE* note = target;
    // The target was chosen on an earlier pass and the note may have been removed since. FindNote
    // takes the bare pointer, so the check comes before title is read.
    if (!note || !TODO_PANEL::FindNote(panel, note)) {
        closeRequest = 1;
        return;
    }
    ImGui::TextUnformatted(UiText(note->title));
    ImGui::Separator();
    const int32_t index = panel->pins.IndexOf(note);
    if (index < 0) {
        if (ImGui::MenuItem("Pin")) {
            TODO_PANEL::Pin(panel, note);
            closeRequest = 1;
        }
    } else if (ImGui::MenuItem("Unpin")) {
        TODO_PANEL::Unpin(panel, index);
        closeRequest = 1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Settings, help and log
//-------------------------------------------------------------------------

void TODO_PANEL::DrawSettings(TODO_PANEL* panel)
{
    TextColoured(FeatureColour(), "PARAMETRES");
    ImGuiContext* ui = ImGui::GetCurrentContext();
    struct {
        const char* label;
        int32_t* value;
    } switches[] = {
        {"Afficher uniquement les notes qui me concernent", &panel->bMine},
        {"Afficher uniquement les notes n'ayant pas de parent", &panel->bOnlyWithoutParents},
        {"Afficher uniquement les features termin\xE9""es qui ont des d\xE9mos", &panel->bDemo},
    };
    bool changed = false;
    for (const auto& entry : switches) {
        CHECKBOX_DESC_t desc;
        desc.label = UiText(entry.label);
        desc.value = entry.value;
        // The checkbox is called on the left of ||. The other way round, a change in one switch
        // would short-circuit the next calls and leave those boxes undrawn for that frame.
        changed = CheckboxFromDesc(ui, desc) || changed;
    }
    if (changed)
        SaveSettings(panel);
}

void TODO_PANEL::DrawHelp(TODO_PANEL* panel)
{
    TextColoured(FeatureColour(), "BIENVENUE DANS LA SECTION D'AIDE");
    Wrapped("L'outil est encore tout neuf, du coup il n'a pas encore toutes ces fonctionnalit\xE9s.");
    Wrapped("Cette section est d\xE9stin\xE9""e \xE0 afficher des tutoriaux pour l'utilisation de l'outil et de la "
            "m\xE9moire.");
    Wrapped("N'h\xE9sitez pas \xE0 proposer une feature (via l'outil :]) si jamais vous en voyez une interressante \xE0 "
            "d\xE9velopper!");
    ImGui::Separator();
    // The help is loaded when its section is first shown, not with the panel; the flag keeps later
    // frames from loading it again.
    if (!(panel->flags.load() & kTodoHelpLoaded)) {
        LoadHelp(panel);
        panel->SetFlags(kTodoHelpLoaded);
    }
    for (HELP_ITEM* item : panel->helpItems)
        DrawHelpItem(panel, item);
}

void TODO_PANEL::DrawHelpItem(TODO_PANEL* panel, HELP_ITEM* item)
{
    // The item's address sets headers with equal titles apart, so each keeps its own open state,
    // unlike the note headers.
    ImGui::PushID(item);
    const bool open = ImGui::CollapsingHeader(UiText(item->title.c_str()));
    ImGui::PopID();
    if (!open)
        return;
    ImGui::Indent();
    for (HELP_ENTRY_t& entry : item->entries)
        DrawHelpEntry(panel, &entry);
    ImGui::Unindent();
}

void TODO_PANEL::DrawHelpEntry(TODO_PANEL* panel, HELP_ENTRY_t* entry)
{
    switch (entry->kind) {
    case kHelpText:
        Wrapped(entry->text);
        break;
    case kHelpGraph:
        if (entry->graph)
            CONCEPT_GRAPH::Draw(entry->graph, 1.0f);
        break;
    case kHelpFunction:
        if (entry->function)
            entry->function(panel->memory);
        break;
    case kHelpItem:
        // A nested item goes back through DrawHelpItem, where a closed header ends the descent.
        // The entry must hold an item, as its title is read straight away.
        DrawHelpItem(panel, entry->item);
        break;
    default:
        break;
    }
}

void TODO_PANEL::SortLogEntries(TODO_PANEL* panel)
{
    DYN_ARRAY<LOG_ENTRY_t>& log = panel->log;
    // Sorts in place, newest first: after a swap it steps back until the moved entry meets one at
    // least as recent. Times 1, 3, 2 become 3, 1, 2, then 3, 2, 1. Equal times are not swapped and
    // keep their order.
    for (int32_t i = 0; i + 1 < log.count;) {
        if (log[i].time < log[i + 1].time) {
            const LOG_ENTRY_t swap = log[i];
            log[i] = log[i + 1];
            log[i + 1] = swap;
            if (i > 0) {
                --i;
                continue;
            }
        }
        ++i;
    }
}

void TODO_PANEL::RebuildLog(TODO_PANEL* panel)
{
    panel->log.count = 0;
    for (int32_t i = 0; i < panel->NoteCount(); ++i) {
        NOTE* note = panel->NoteAt(i);
        TIME_RECORD created, closed, modified;
        LocalTimeRecord(&created, note->creationTime);
        LocalTimeRecord(&closed, note->closingTime);
        LocalTimeRecord(&modified, note->lastModification);
        const bool isClosed = !NOTE::IsOpen(note);
        // A note closed on the day it was made gets one entry, at its closing time, which DrawLog
        // labels as creation and closing together; a later modification is then not listed.
        if (isClosed && created.dayOfYear == closed.dayOfYear) {
            *panel->log.Push() = LOG_ENTRY_t{note, note->closingTime};
            continue;
        }
        *panel->log.Push() = LOG_ENTRY_t{note, note->creationTime};
        if (isClosed)
            *panel->log.Push() = LOG_ENTRY_t{note, note->closingTime};
        // A modification is listed only on a day that has no other entry of the note. For a closed
        // note, creation on day 10, closing on day 12 and modification on day 15 give three
        // entries; modification on day 12 gives two.
        if (modified.dayOfYear != closed.dayOfYear && modified.dayOfYear != created.dayOfYear)
            *panel->log.Push() = LOG_ENTRY_t{note, note->lastModification};
    }
    SortLogEntries(panel);
    // DrawLog compares these two values with the current ones and rebuilds when either differs.
    // The entries point at notes, so a change of the notes that left both untouched would go
    // unseen.
    panel->logNoteCount = panel->NoteCount();
    panel->logStamp = panel->latestModification;
}

namespace {

void TooltipTime(const char* label, int32_t t)
{
    TIME_RECORD r;
    LocalTimeRecord(&r, t);
    char line[96];
    // Years count from 1900 and months from 0, so 124, 0, 5 at 9 hours 5 prints as 2024/01/05 and
    // 9h05.
    std::snprintf(line, sizeof line, "%s : %d/%02d/%02d \xE0 %dh%02d", label, r.years + 1900, r.month + 1,
                  r.dayOfMonth, r.hours, r.minutes);
    ImGui::TextUnformatted(UiText(line));
}

} // namespace

void TODO_PANEL::DrawLog(TODO_PANEL* panel)
{
    if (panel->NoteCount() != panel->logNoteCount || panel->latestModification != panel->logStamp)
        RebuildLog(panel);
    for (const LOG_ENTRY_t& entry : panel->log) {
        const NOTE* note = entry.note;
        TIME_RECORD at, created;
        LocalTimeRecord(&at, entry.time);
        LocalTimeRecord(&created, note->creationTime);
        char line[320];
        std::snprintf(line, sizeof line, "%d/%02d/%02d - %s - ", at.years + 1900, at.month + 1, at.dayOfMonth,
                      note->title);
        ImGui::TextUnformatted(UiText(line));
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            TooltipTime("Cr\xE9""ation", note->creationTime);
            if (!NOTE::IsOpen(note))
                TooltipTime("Cloturation", note->closingTime);
            TooltipTime("Derni\xE8re modification", note->lastModification);
            ImGui::EndTooltip();
        }
        ImGui::SameLine();
        // An entry holds a note and a time but not its kind, so the kind is found by comparing the
        // time with the note's: closing first, then creation, and a modification when neither
        // fits.
        const bool isClosing = !NOTE::IsOpen(note) && entry.time == note->closingTime;
        if (isClosing && at.dayOfYear == created.dayOfYear)
            TextColoured(kGreen, "Cr\xE9""ation & Cloturation");
        else if (isClosing)
            TextColoured(kGreen, "Cloturation");
        else if (entry.time == note->creationTime)
            TextColoured(kOrange, "Cr\xE9""ation");
        else
            ImGui::TextUnformatted(UiText("Modifi\xE9""e"));
    }
}

//-------------------------------------------------------------------------
// [SECTION] Welcome page
//-------------------------------------------------------------------------

void TODO_PANEL::DrawWelcome(TODO_PANEL* panel)
{
    TextColoured(FeatureColour(), "BIENVENUE DANS L'EQUIPE MEMOIRE");
    Wrapped("Ce panneau est destin\xE9 \xE0 noter tous les bugs et autres features en lien avec la m\xE9moire.Ces "
            "notes sont commit\xE9""es donc, elles sont \xE0 destination de tout le monde.Je n'ai pas utilis\xE9 "
            "d'outil d\xE9j\xE0 existant pour que nous puissions utiliser notre propre code pour faire des anonces "
            "personnalis\xE9""e (afficher un graphe de concepts quand on ouvre une note etc.).");
    USER* user = PanelUser(panel);
    MEMORYGUI* viewer = Viewer(panel);
    // The first half of the page lasts until the user has a name; the code below writes that name
    // into the sample macros and is reached only afterwards.
    if (USER::HasDefaultName(user)) {
        ImGui::TextUnformatted(UiText("Premi\xE8re chose \xE0 faire, change le nom du concept qui te repr\xE9sente : "));
        ImGui::SameLine();
        INTERFACEABLE* handle = panel->memory->userAccess;
        if (viewer)
            viewer->context.ConceptButton(handle, "NewUser");
        INTERFACEABLE* userElement = handle ? panel->memory->userAccess->Get() : nullptr;
        // The hints follow what the user has done so far: this one appears once the user element
        // has a description window, the next when bit 0x1 is set in its UI data. Each is tested on
        // its own.
        if (userElement && IM_DESC_WINDOW::GetInterface(userElement))
            Wrapped("- Clique sur la coche \xE0 c\xF4t\xE9 de son nom (en haut \xE0 gauche de la fen\xEAtre)");
        if (ICONCEPT_UIDATA* data = ICONCEPT_UIDATA::GetInterface(userElement); data && (data->uiFlags & 0x1))
            Wrapped("- Tape ton nom puis ENTER (pour valider)");
        return;
    }
    // A null name must not reach %s, so it is replaced by an empty string at each use below.
    const char* name = user ? INTERFACEABLE::GetName(user) : "";
    Wrapped("Bienvenue dans le projet de la m\xE9moire! Tu peux d\xE8s maintenant utiliser les asserts personnalis\xE9s "
            "de la m\xE9moire dans ton code : ");
    char line[320];
    std::snprintf(line, sizeof line, "- %s_Assert() : qui assert uniquement pour toi", name ? name : "");
    Wrapped(line);
    std::snprintf(line, sizeof line, "- %s_ToDo() : qui break uniquement pour toi", name ? name : "");
    Wrapped(line);
    std::snprintf(line, sizeof line, "- et la macro Is%s : qui vaut vrai uniquement pour toi", name ? name : "");
    Wrapped(line);
    Wrapped("Le raccourci pour ouvrir cette fen\xEAtre est CRTL+SHIFT+T.");
    if (DrawButton(ImGui::GetCurrentContext(), "Got It!")) {
        panel->ClearFlags(kTodoWelcome);
        // Without this the panel would vanish with the welcome page, since DrawTodoPanelOf draws
        // for a named user only when one of the two flags is set.
        panel->SetFlags(kTodoWindowOpen);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Memory window entries
//-------------------------------------------------------------------------

void DrawTodoPanelOf(MEMORYGUI* viewer)
{
    TODO_PANEL* panel = viewer ? viewer->todoPanel : nullptr;
    if (!panel || !IsDevelopmentTree())
        return;
    MEMORY* memory = viewer->memory;
    if (!memory || !memory->userAccess || !memory->userAccess->Get() || (memory->internalFlags & kMemoryNoLock))
        return;
    // The chord's switch is the window's open flag.
    if (viewer->todoPanelBits & kTodoWindowOpen)
        panel->SetFlags(kTodoWindowOpen);
    else
        panel->ClearFlags(kTodoWindowOpen);
    const uint32_t bits = panel->flags.load();
    // Draw is also called for a pending welcome or a default name, and decides itself whether to
    // show the window. For a user who already has a name, Start therefore waits until the window
    // is first opened.
    if ((bits & (kTodoWindowOpen | kTodoWelcome)) ||
        USER::HasDefaultName(AsUser(memory->userAccess->Get())))
        TODO_PANEL::Draw(panel);
    // Draw may have changed the flag through the close box or "Got It!". It is copied back because
    // the next frame sets the panel from the viewer's switch and would undo the change.
    if (panel->flags.load() & kTodoWindowOpen)
        viewer->todoPanelBits |= kTodoWindowOpen;
    else
        viewer->todoPanelBits &= ~kTodoWindowOpen;
}

// Sets the viewer's switch, not the panel's flag, which DrawTodoPanelOf overwrites from that
// switch at each draw. The window therefore appears at the next such draw.
void OpenTodoPanelOf(MEMORYGUI* viewer)
{
    if (viewer)
        viewer->todoPanelBits |= kTodoWindowOpen;
}

void DrawUserNotesOf(MEMORYGUI* viewer, CONCEPT* userConcept)
{
    // The concept is passed on whatever bMine says, so the list is narrowed to the notes of this
    // user; a null concept lifts that filter.
    if (viewer && viewer->todoPanel)
        TODO_PANEL::DrawNoteList(viewer->todoPanel, kSectionInProgress, userConcept);
}

void DrawNoteToastBody(NOTE* note, ImGuiContext* ui)
{
    if (!note)
        return;
    MEMORYGUI* viewer = note->owner ? TODO_PANEL::Viewer(note->owner) : nullptr;
    // A toast may be drawn in another UI context than the viewer's. The concept button is used
    // only when the two are the same; otherwise the creator's name is plain text.
    if (note->creator && viewer && viewer->context.ui == ui)
        viewer->context.ConceptButton(note->creator);
    else if (note->creator)
        ImGui::TextUnformatted(UiText(INTERFACEABLE::GetName(note->creator)));
    else
        ImGui::TextUnformatted("Quelqu'un");
    ImGui::SameLine();
    char line[320];
    std::snprintf(line, sizeof line, " viens de cr\xE9""er la note : %s", note->title);
    Wrapped(line);
    ImGui::Button("Voir la note");
}

namespace {
// Fills the slots at start-up, so that the rest of the viewer reaches this panel through function
// pointers alone; DrawToast, for one, tests drawNoteToast and then calls it for toasts that carry
// a note.
struct TODO_PANEL_HOOK_STARTER {
    TODO_PANEL_HOOK_STARTER()
    {
        MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
        hooks.drawTodoPanel = DrawTodoPanelOf;
        hooks.drawUserNotes = DrawUserNotesOf;
        hooks.drawNoteToast = DrawNoteToastBody;
    }
};
TODO_PANEL_HOOK_STARTER g_todoPanelHookStarter;
} // namespace
