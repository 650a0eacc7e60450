// The note card (under a note's header in the follow-up panel), the rows of
// linked notes, and the note editor that replaces the list of a section.
//
// Four values are shared by every panel of the process: the note whose
// "Add mini" input is open and its text, the editor's parent-adding mode with
// its filter, and the result of the last demonstration-name look-up. They are
// touched only by UI threads inside their frame; a note that goes is
// forgotten by them (ForgetNoteInCards).
//
// A demonstration is looked up among the export registry's demonstration
// panels only and called with the memory; any other name is "Aucune fonction
// de ce nom" and calls nothing.
#include "memory_ui/todo_panel.h"

#include "memory/engine/time_interval.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_region.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/toasts.h"

#include "core/crc32.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

namespace {

// What the cards and the editor must remember from one frame to the next. A button only changes a
// value here, and the widgets that depend on it are chosen from that value when next drawn.
// DrawCard uses the mini input, DrawEditor the parent picker and the look-up result.
struct CARD_STATE {
    // While this is set, no card offers "Add mini": the target's card shows the input and the
    // others show "Edit". Null means that no input is open.
    NOTE* miniTarget = nullptr;
    char miniText[512] = {};
    bool addingParent = false;
    TEXT_FILTER parentFilter;
    // Set at the picker's first opening, so the filter is emptied once and later openings start
    // with the last text typed.
    bool parentFilterEmptied = false;
    // Starts true so that a name put into the field by "Edit" shows no error before a look-up has
    // been made.
    bool demoFound = true;
};

CARD_STATE& Cards()
{
    static CARD_STATE state;
    return state;
}

void WrappedNoteText(const char* text)
{
    // The text goes through "%s" because a note may contain percent signs, which TextWrapped would
    // otherwise read as a format.
    ImGui::TextWrapped("%s", UiText(text));
}

void Text(const char* text)
{
    ImGui::TextUnformatted(UiText(text));
}

// A button label with the card's hidden identifier: one per section and
// list position, so that no two cards of a frame share one.
const char* CardLabel(char* buffer, size_t size, const char* label, int32_t section, int32_t index)
{
    // ImGui shows only what precedes "##" but hashes the whole label: "Edit" in section 2 at
    // position 5 becomes "Edit##2.5" and displays as "Edit". The buffer is reused, so a label
    // holds only until the next call.
    std::snprintf(buffer, size, "%s##%d.%d", label, section, index);
    return buffer;
}

// An input of Windows-1252 text on several lines (size bytes, at most 1024).
bool InputMultilineAnsi(const char* label, char* text, int32_t size, ImVec2 box)
{
    // A Windows-1252 character takes at most three bytes in UTF-8, as the euro sign does, so 1024
    // bytes of text need 3072 and a terminator.
    char utf8[3 * 1024 + 1];
    // The room follows the field: 512 bytes give 1537, while 1024 or more give the whole buffer of
    // 3073.
    const int32_t room = size * 3 + 1 < static_cast<int32_t>(sizeof utf8) ? size * 3 + 1 : sizeof utf8;
    std::snprintf(utf8, static_cast<size_t>(room), "%s", UiText(text));
    // Without an edit the caller's text is left untouched, so merely showing it never sends it
    // through the two conversions.
    if (!ImGui::InputTextMultiline(label, utf8, static_cast<size_t>(room), box))
        return false;
    AnsiFromUiText(utf8, text, size);
    return true;
}

} // namespace

// Called first by NOTE's destructor. Without it the target would point to a destroyed note, and
// "Add mini" would stay hidden on every card because no card could close the input.
void ForgetNoteInCards(NOTE* note)
{
    CARD_STATE& cards = Cards();
    if (cards.miniTarget == note) {
        cards.miniTarget = nullptr;
        cards.miniText[0] = 0;
    }
}

NOTE* MiniNoteTarget()
{
    return Cards().miniTarget;
}

//-------------------------------------------------------------------------
// Card
//-------------------------------------------------------------------------

void NOTE::DrawCard(NOTE* note, MEMORYGUI_CONTEXT* context, TODO_PANEL* panel, int32_t section, int32_t index)
{
    // The card's widgets are identified under its note, so the same labels can recur on other
    // cards.
    ID_SCOPE scope(context, kSiteNoteCard, ScopeKeyOf(note));
    CARD_STATE& cards = Cards();
    ImGui::Indent();
    TIME_RECORD created;
    LocalTimeRecord(&created, note->creationTime);
    // Months count from 0 and years from 1900: day 5, month 0, year 124 prints as " 5/ 1/2024".
    ImGui::Text("Creation : %2d/%2d/%d", created.dayOfMonth, created.month + 1, created.years + 1900);
    if (note->description[0])
        WrappedNoteText(note->description);
    if (note->assignee) {
        Text("Assign\xE9 \xE0 : ");
        ImGui::SameLine();
        context->ConceptButton(note->assignee);
    }
    if (note->minis.count > 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, kNoteTypeColours[kNoteFeature]);
        ImGui::TextUnformatted("Mini Notes : ");
        ImGui::PopStyleColor();
        ImGui::Indent();
        for (int32_t i = 0; i < note->minis.count; ++i) {
            // One person may have written several mini notes; the position keeps their buttons
            // apart.
            ImGui::PushID(i);
            context->ConceptButton(note->minis[i].creator);
            ImGui::SameLine();
            ImGui::TextWrapped(" : %s", UiText(note->minis[i].text));
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    if (note->dependencies.count > 0) {
        ImGui::Separator();
        Text("D\xE9pend de :");
        ImGui::Indent();
        for (int32_t i = 0; i < note->dependencies.count; ++i) {
            NOTE* dependency = note->dependencies[i];
            // If the search found this note, all its dependencies are listed; otherwise only those
            // that match it themselves. The 0 passed as section gives each row its open or closed
            // mark, whatever section this card is in.
            if (note->searchMatch || TODO_PANEL::MatchesSearch(panel, dependency))
                TODO_PANEL::DrawNoteRow(note, context, panel, dependency, i, 0, true);
        }
        ImGui::Unindent();
    }
    if (note->parents.count > 0) {
        ImGui::Separator();
        // The literal is split because "c" is a hexadecimal digit: joined, the escape would run on
        // as \xE9ce.
        Text("Egalement n\xE9""cessaire \xE0 :");
        ImGui::Indent();
        // Parents are plain rows that do not unfold, and they get the open or closed mark only on
        // a card of section 0.
        for (int32_t i = 0; i < note->parents.count; ++i)
            TODO_PANEL::DrawNoteRow(note, context, panel, note->parents[i], i, section, false);
        ImGui::Unindent();
    }
    ImGui::Separator();
    char label[96];
    if (note->demoFunction) {
        // The demonstration lays itself out in a region of its own: it
        // places some of its widgets by window coordinates, and its rows may
        // be wider than the card.
        if (note->demoShown) {
            MEMORYGUI* viewer = TODO_PANEL::Viewer(panel);
            DrawInPanelRegion("##demo", viewer ? viewer->viewer : nullptr,
                              [note, panel] { note->demoFunction(panel->memory); });
        }
        // The address after "##" tells apart the buttons of two notes. The click is handled after
        // the region is drawn, so the demonstration appears or goes in the next frame.
        std::snprintf(label, sizeof label, note->demoShown ? "Masquer la d\xE9mo!##%p" : "Afficher la d\xE9mo!##%p",
                      static_cast<void*>(note));
        if (ImGui::Button(UiText(label)))
            note->demoShown = !note->demoShown;
    }
    ImGui::Separator();
    // Offline, the card offers nothing that changes a note; the demonstration button above stays.
    if (panel->IsOnline()) {
        // Tells whether "Add mini" was drawn, since SameLine may only follow a widget of this row.
        // On the frame of the click both the button and the input are drawn, side by side.
        bool sameLine = false;
        if (!cards.miniTarget) {
            if (ImGui::Button(CardLabel(label, sizeof label, "Add mini", section, index))) {
                cards.miniTarget = note;
                cards.miniText[0] = 0;
            }
            sameLine = true;
        }
        if (cards.miniTarget == note) {
            if (sameLine)
                ImGui::SameLine();
            ImGui::TextUnformatted("Mini Note : ");
            ImGui::SameLine();
            ImGui::SetNextItemWidth(200.0f);
            InputTextAnsi("##inputmini", cards.miniText, static_cast<int32_t>(sizeof cards.miniText));
            ImGui::SameLine();
            if (ImGui::Button(CardLabel(label, sizeof label, "Ajouter", section, index))) {
                const size_t length = std::strlen(cards.miniText);
                // The note owns this copy and its destructor frees it with delete[], so it must
                // come from new char[]. The shared buffer cannot be kept, as it is emptied just
                // below.
                char* copy = new char[length + 1];
                std::memcpy(copy, cards.miniText, length + 1);
                *note->minis.Push() = MINI_NOTE_t{copy, TODO_PANEL::UserConcept(panel)};
                cards.miniTarget = nullptr;
                cards.miniText[0] = 0;
                panel->SetFlags(kTodoChanged);
            }
            ImGui::SameLine();
            if (ImGui::Button(CardLabel(label, sizeof label, "Annuler", section, index))) {
                cards.miniText[0] = 0;
                cards.miniTarget = nullptr;
            }
        } else {
            if (sameLine)
                ImGui::SameLine();
            if (ImGui::Button(CardLabel(label, sizeof label, "Edit", section, index))) {
                panel->currentNote = note;
                panel->SetFlags(kTodoWindowOpen);
                // The editor's field works on the panel's demoText, not on the note, so the
                // current name is copied there first.
                if (note->demoFunction)
                    std::snprintf(panel->demoText, sizeof panel->demoText, "%s", note->demoName);
            }
            if (section == 0) {
                ImGui::SameLine();
                if (ImGui::Button(CardLabel(label, sizeof label, "Done!", section, index))) {
                    // A note closes only when everything it depends on is closed; with no
                    // dependency it closes at once. MergeNotes keeps the same rule and reopens a
                    // closed note that has an open dependency.
                    bool openDependency = false;
                    for (const NOTE* dependency : note->dependencies)
                        openDependency = openDependency || NOTE::IsOpen(dependency);
                    if (openDependency) {
                        PushToast(kTextOpenDependencies, nullptr);
                    } else {
                        // One clock reading serves both times. The reader cuts a closing time that
                        // lies after the last modification, so the two must not drift apart.
                        const int32_t now = NotesNow();
                        note->closingTime = now;
                        NOTE::SetModified(note, now);
                        panel->SetFlags(kTodoChanged);
                    }
                }
            }
        }
    }
    ImGui::Unindent();
}

// Draws one linked note in either of two forms: an expandable row hands over to DrawNoteHeader,
// the other is a bare label. The section only chooses the mark in front, a state box for 0 and a
// dash for the rest.
void TODO_PANEL::DrawNoteRow(NOTE* owner, MEMORYGUI_CONTEXT* context, TODO_PANEL* panel, NOTE* linked,
                             int32_t position, int32_t section, bool expandable)
{
    (void)context;
    if (section != 0) {
        ImGui::TextUnformatted("-");
    } else {
        // ImGui packs colours as alpha, blue, green, red: 0xff33b2ff is red 255, green 178, blue
        // 51, an orange for open notes; closed ones are green.
        ImGui::PushStyleColor(ImGuiCol_Text, NOTE::IsOpen(linked) ? 0xff33b2ffu : 0xff00ff00u);
        ImGui::TextUnformatted(NOTE::IsOpen(linked) ? "[ ]" : "[X]");
        ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    if (expandable) {
        ImGui::PushID(position);
        DrawNoteHeader(panel, linked, 0, position);
        ImGui::PopID();
        return;
    }
    char label[320];
    // The same note can be linked from several cards, so the identifier joins the owner's address
    // and the position rather than using the linked note.
    std::snprintf(label, sizeof label, "%s##%p%d", UiText(linked->title), static_cast<void*>(owner),
                  static_cast<int>(position));
    ImGui::Selectable(label);
}

//-------------------------------------------------------------------------
// Editor
//-------------------------------------------------------------------------

void NOTE::DrawEditor(TODO_PANEL* panel, NOTE* note)
{
    CARD_STATE& cards = Cards();
    MEMORYGUI* viewer = TODO_PANEL::Viewer(panel);
    // Widgets write straight into the note, so there is nothing to cancel. This flag gathers the
    // frame's edits, which are stamped once at the end.
    bool changed = false;
    // The labels below are fixed, so the note's address keeps ImGui from carrying an input's state
    // over to another note. Both ways out of the method must pop it.
    ImGui::PushID(note);

    ImGui::TextUnformatted("Type : ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    // The type is read from the file without a range check, and one outside the table would index
    // past the labels. It is shown as 0, and the note keeps its value until another is picked.
    int type = note->type >= 0 && note->type < kNoteTypeCount ? note->type : 0;
    if (ImGui::Combo("##Type", &type, kNoteTypeLabels, kNoteTypeCount)) {
        note->type = type;
        changed = true;
    }
    ImGui::TextUnformatted("Titre : ");
    ImGui::SameLine();
    // The input stands left of "||" on purpose: with "changed" first, an earlier edit would
    // short-circuit the call and the field would vanish for that frame.
    changed = InputTextAnsi("##NoteTitle", note->title, static_cast<int32_t>(sizeof note->title)) || changed;
    ImGui::TextUnformatted("Description : ");
    changed = InputMultilineAnsi("##NoteComment", note->description, static_cast<int32_t>(sizeof note->description),
                                 ImVec2(ImGui::GetContentRegionAvail().x, 100.0f)) ||
              changed;

    if (note->assignee) {
        Text("Assign\xE9""e \xE0 : ");
        ImGui::SameLine();
        if (viewer)
            viewer->context.ConceptButton(note->assignee);
        ImGui::SameLine();
        // The name input takes this place from the next frame. MergeNotes gives unassigned notes
        // to the panel's person but passes over currentNote, so a download does not fill the field
        // during the choice.
        if (ImGui::Button(UiText("R\xE9-Assigner")))
            note->assignee = nullptr;
    } else {
        Text("Assigner \xE0 : ");
        ImGui::SameLine();
        if (InputTextAnsi("##Assignement", panel->assignText, static_cast<int32_t>(sizeof panel->assignText))) {
            // Looked up at each edit by the CRC-32 of the text so far, the same kind of key the
            // notes file stores for people. Once a concept is found, the next frame shows its
            // button instead of this input.
            const uint32_t key = Crc32(panel->assignText);
            note->assignee = static_cast<CONCEPT*>(vMEMORY::FindByNameId(panel->memory, StaticType(ST_CONCEPT), &key));
            changed = true;
        }
    }

    ImGui::Separator();
    if (cards.addingParent) {
        if (!cards.parentFilterEmptied) {
            cards.parentFilter = TEXT_FILTER{};
            cards.parentFilterEmptied = true;
        }
        ImGui::TextUnformatted("Ajouter le parent : ");
        ImGui::Indent();
        if (InputTextAnsi("##addingParentToNote", cards.parentFilter.text, TEXT_FILTER::kTextSize))
            cards.parentFilter.Parse();
        for (int32_t i = 0; i < panel->NoteCount(); ++i) {
            NOTE* other = panel->NoteAt(i);
            if (other == note || !cards.parentFilter.MatchName(other->title))
                continue;
            // Titles may repeat, so the address identifies the row.
            ImGui::PushID(other);
            if (ImGui::Selectable(UiText(other->title))) {
                // AddParent links both notes, here as parent and there as dependency, and skips a
                // link that exists. The table itself does not change, so the loop can go on.
                NOTE::AddParent(note, other);
                cards.addingParent = false;
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
    } else {
        if (note->parents.count > 0) {
            ImGui::TextUnformatted("Parents : (CTRL + L-Click pour retirer)");
            ImGui::Indent();
            for (int32_t i = 0; i < note->parents.count; ++i) {
                NOTE* parent = note->parents[i];
                ImGui::PushID(parent);
                if (ImGui::Selectable(UiText(parent->title)) && ImGui::GetIO().KeyCtrl) {
                    // The list shrinks during the loop, which rereads its count. Whatever parent
                    // now fills slot i is passed over in this frame and drawn in the next.
                    NOTE::RemoveParent(note, parent);
                    changed = true;
                }
                ImGui::PopID();
            }
            ImGui::Unindent();
        }
        if (ImGui::Button("Ajouter un parent"))
            cards.addingParent = true;
    }

    Text("Fonction de d\xE9monstration: ");
    ImGui::SameLine();
    if (InputTextAnsi("##DemoName", panel->demoText, static_cast<int32_t>(sizeof panel->demoText))) {
        // Only a name that is found changes the note: an unfinished or emptied one leaves the
        // previous demonstration in place and does not count as an edit.
        cards.demoFound = NOTE::SetDemoFunction(note, panel->demoText);
        changed = cards.demoFound || changed;
    }
    // An empty name also fails the look-up, but an empty field deserves no error.
    if (panel->demoText[0] && !cards.demoFound) {
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, 0xffff0000u);
        ImGui::TextUnformatted(kTextNoFunction);
        ImGui::PopStyleColor();
    }

    if (!NOTE::IsOpen(note)) {
        if (ImGui::Button(UiText("R\xE9 ouvrir"))) {
            // Zero stands for "not closed": the writer then leaves the key out, and a reader takes
            // its absence in a later version as a reopening.
            note->closingTime = 0;
            changed = true;
        }
        ImGui::SameLine();
    }
    if (ImGui::Button("Supprimer"))
        panel->SetFlags(kTodoConfirmDelete);
    // Deletion runs over several frames. The button raises the flag, the window asks, and "Oui"
    // only empties the title; the next frame finds it empty and deletes. The note thus stays valid
    // for the rest of the frame that confirms. One without a title goes without a question.
    if (panel->flags.load() & kTodoConfirmDelete) {
        if (note->title[0]) {
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            // The pivot of one half centres the window: on a 1920 by 1080 display it spans 870 to
            // 1050 across and 510 to 570 down.
            ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
            ImGui::SetNextWindowSize(ImVec2(180.0f, 60.0f), ImGuiCond_Always);
            const ImGuiWindowFlags windowFlags =
                ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
            if (ImGui::Begin("Supprimer la note?", nullptr, windowFlags)) {
                if (ImGui::Button("Oui", ImVec2(80.0f, 0.0f)))
                    note->title[0] = 0;
                ImGui::SameLine();
                if (ImGui::Button("Non", ImVec2(80.0f, 0.0f)))
                    panel->ClearFlags(kTodoConfirmDelete);
            }
            // ImGui wants End after every Begin, even one that returned false.
            ImGui::End();
        } else {
            // The early return skips the last PopID, so the identifier is popped here.
            ImGui::PopID();
            // From here on the note must not be touched, hence the return before SetModified.
            // DeleteNote raises kTodoChanged itself and records the id, so that a merge does not
            // bring the note back.
            TODO_PANEL::DeleteNote(panel, note);
            panel->section = kSectionInProgress;
            panel->currentNote = nullptr;
            panel->ClearFlags(kTodoConfirmDelete);
            return;
        }
    }
    if (changed) {
        // The time decides a merge: ReadNoteObject ignores a version from the file that is not
        // later than this one, so an unstamped edit could be overwritten.
        NOTE::SetModified(note, NotesNow());
        panel->SetFlags(kTodoChanged);
    }
    ImGui::SameLine();
    if (ImGui::Button("Back"))
        TODO_PANEL::CloseEditor(panel);
    ImGui::PopID();
}
