// The concept window: see concept_window.h.
//
// The window's own state lives in the concept's cluster (its ICONCEPT_UIDATA:
// rename and raw mode; its PROXIMITY_DATA while "Closest concepts" is open),
// so it survives closing the window and dies with the concept. The viewer
// keeps what all concept windows of the memory share: the list switches, the
// "Tests" inputs and the actuator being bound.
//
// Index of this file:
// [SECTION] Pieces
// [SECTION] Closest concepts
// [SECTION] Actuators
// [SECTION] Relations and trees
// [SECTION] Window
#include "memory_ui/concept_window.h"

#include "core/exports.h"
#include "core/frame_array.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/time_interval.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/concept_comparison.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/relation_panels.h"
#include "memory_ui/shortcuts.h"
#include "memory_ui/viewer_types.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Pieces
//-------------------------------------------------------------------------

namespace {

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kWhWordColour = 0xFF00FFAAu;
constexpr uint32_t kValidColour = 0xFF00FF00u;
// In this packing the lowest byte is red, so 0xFF0000FF is opaque red, not blue.
constexpr uint32_t kInvalidColour = 0xFF0000FFu;

// The names of the concept flag bits, from bit 0.
constexpr const char* kConceptFlagNames[] = {
    "bWh",          "bTime",       "bTAL",          "bHasNonInh",      "bNonAction", "bAction",    "bPerform",
    "bState",       "bInheritance", "bPosition",    "bSituation",      "bFollow",    "bAttribute", "bTimePos",
    "bGeoPos",      "IsMore",      "bPatternRole",  "bUseForBinding",  "bLocked",    "bRootConcept", "bSeenToday",
};
// Taken from the table, so a name added there extends the loop of DrawConceptFlags by itself. The
// 21 names cover bits 0 to 20; a set bit above them is not shown.
constexpr int32_t kConceptFlagCount = static_cast<int32_t>(sizeof(kConceptFlagNames) / sizeof(kConceptFlagNames[0]));

// Concept flags the window reads.
constexpr uint32_t kConceptWhWord = 0x1;
// Bit 2, the one named "bTAL" in the table above. DrawRelationList reads it to decide whether
// relations linked by the "mean" action stay in the list.
constexpr uint32_t kConceptTal = 0x4;

void SameLineColoured(uint32_t colour, const char* text)
{
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(text));
    ImGui::PopStyleColor();
}

} // namespace

// ui serves only as a guard: the drawing goes to ImGui's current context. Flags of 0x5 have bits 0
// and 2 set and give "OVFlags : bWh, bTAL,".
void DrawConceptFlags(ImGuiContext* ui, uint32_t flags)
{
    if (!ui)
        return;
    ImGui::TextUnformatted("OVFlags : ");
    for (int32_t bit = 0; bit < kConceptFlagCount; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        ImGui::SameLine();
        ImGui::Text("%s,", kConceptFlagNames[bit]);
    }
}

void DrawConceptPowers(CONCEPT* node)
{
    if (!node)
        return;
    // A table, not columns: a window's first frame, still without width,
    // must not give the columns an empty clip rectangle.
    if (!ImGui::BeginTable("##powers", 3, ImGuiTableFlags_Borders))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("MaxDepth");
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Up Power");
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Local Power (L +IL)");
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::Text("%d", static_cast<int32_t>(node->level));
    ImGui::TableNextColumn();
    ImGui::Text("%g", static_cast<double>(CONCEPT::ComputeEnergy(node, 1)));
    ImGui::TableNextColumn();
    // Widened to double before the sum, so the total and its two parts are printed from the same
    // values: 1.5 and 0.5 read "2 (1.5+0.5)".
    const double local = node->relationalEnergy;
    const double inherited = node->inheritanceEnergy;
    ImGui::Text("%g (%g+%g)", local + inherited, local, inherited);
    ImGui::EndTable();
}

// Must directly follow the item it explains, because IsItemHovered asks about the last item
// submitted. DrawName calls it right after "[?]"; an item drawn in between would take the tooltip
// over.
void DrawUpdateHistory(INTERFACEABLE* element, MEMORYGUI_CONTEXT* context)
{
    if (!element || !context || !ImGui::IsItemHovered() || !element->currentUpdate)
        return;
    const MEMORY_UPDATE* update = element->currentUpdate;
    ImGui::BeginTooltip();
    char line[96];
    // \xB0 is the degree sign as a single Latin-1 byte, as \xE0 below is an accented a. ImGui
    // reads UTF-8, so such lines go through UiText before they are drawn.
    std::snprintf(line, sizeof(line), "Update n\xB0 %d", update->id);
    ImGui::TextUnformatted(UiText(line));
    ImGui::TextUnformatted("Auteur : ");
    ImGui::SameLine();
    if (update->user)
        context->ConceptButton(update->user);
    else
        ImGui::TextUnformatted("Sans auteur...");
    TIME_RECORD when;
    GmTimeRecord(&when, update->time);
    // The month counts from 0 and the year from 1900, as in the C library's tm. Day 5, month 0,
    // year 124, 9 hours and 7 minutes read "Le 5/1/2024", then "9h07".
    std::snprintf(line, sizeof(line), "Le %d/%d/%d \xE0 %dh%02d", when.dayOfMonth, when.month + 1, when.years + 1900,
                  when.hours, when.minutes);
    ImGui::TextUnformatted(UiText(line));
    ImGui::EndTooltip();
}

// The test runs anew in each frame in which the search input yields a concept; until then only the
// label and the input are shown. The null checks come before PushItemWidth, so no return can leave
// the width stack unbalanced.
void DrawBoolValue(CONCEPT_SEARCH_STATE* search, MEMORYGUI* viewer, const char* label, CONCEPT* node,
                   CONCEPT_TEST test)
{
    if (!search || !viewer || !node || !test)
        return;
    ImGui::PushItemWidth(100.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(UiText(label));
    ImGui::SameLine();
    CONCEPT* found = ConceptSearchInput(search, viewer);
    if (found) {
        ImGui::SameLine();
        ImGui::Text(" = %s", test(node, found) ? "true" : "false");
    }
    ImGui::PopItemWidth();
}

void DrawHasRelation(CONCEPT_WINDOW_TEST_INPUTS* tests, MEMORYGUI* viewer, CONCEPT* node)
{
    if (!tests || !viewer || !node)
        return;
    ImGui::PushItemWidth(100.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("HasRelation ??? :");
    ImGui::SameLine();
    // Slots 0 and 1 of searches belong to the two inheritance tests of DisplayConcept; this query
    // uses 2, 3 and 4. The inputs sit in the viewer, so what is typed here is shared by the
    // concept windows of the memory.
    CONCEPT* link = ConceptSearchInput(&tests->searches[2], viewer);
    ImGui::SameLine();
    CONCEPT* target = ConceptSearchInput(&tests->searches[3], viewer);
    ImGui::SameLine();
    CONCEPT* fourth = ConceptSearchInput(&tests->searches[4], viewer);
    // Popped before the early return below, which is taken as long as the link or the target is
    // missing.
    ImGui::PopItemWidth();
    if (!link || !target)
        return;
    ImGui::SameLine();
    ImGui::TextUnformatted(" : ");
    // The concept itself is the S end of the pattern. The fourth end is optional: fourth may be
    // null here, while link and target were checked above.
    RELATION_DATA_t pattern;
    pattern.S = node;
    pattern.L = link;
    pattern.T = target;
    pattern.P = fourth;
    pattern.fTruth = 0.0f;
    pattern.flags = 0;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT result{};
    CONCEPT::SearchRelations(node, &result, &pattern, &it, 0);
    if (!result.entry || !result.entry->relation) {
        ImGui::SameLine();
        ImGui::TextUnformatted("NULL");
        return;
    }
    // The list is shared through the viewer, so it is emptied and refilled before each drawing.
    // The hit goes first, followed by the entries the iterator gathered on its way to it.
    tests->list.count = 0;
    *tests->list.Push() = result.entry;
    FRAME_ARRAY<COMPLETE_RELATION*> history;
    it.CollectEntries(history);
    for (int32_t i = 0; i < history.Count(); ++i)
        *tests->list.Push() = history[i];
    for (COMPLETE_RELATION* entry : tests->list)
        if (entry && entry->relation)
            viewer->context.DrawRelationInline(&entry->relation->data);
}

//-------------------------------------------------------------------------
// [SECTION] Closest concepts
//-------------------------------------------------------------------------

void ComputeClosestConcepts(PROXIMITY_DATA* proximity, CONCEPT* node)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!proximity || !table)
        return;
    const int32_t nextFree = table->idIndex ? table->idIndex->nextFree : 0;
    // The list is kept only if it has pairs and both marks still match. The element count alone
    // would miss one concept deleted and another created; the next free identifier can reveal
    // that. A concept without any other beside it has an empty list, which is simply remade at
    // each call.
    if (proximity->pairs.count > 0 && proximity->conceptCount == table->elements.count &&
        proximity->nextFreeId == nextFree)
        return;
    proximity->pairs.count = 0;
    proximity->conceptCount = table->elements.count;
    proximity->nextFreeId = nextFree;
    for (void* element : table->elements) {
        auto* other = static_cast<CONCEPT*>(element);
        if (other == node)
            continue;
        *proximity->pairs.Push() = {other, INTERFACEABLE::ComputeSimilarity(other, node, 2)};
    }
    // An exchange sort that steps back after each swap: equal values keep
    // their table order.
    PROXIMITY_PAIR* pairs = proximity->pairs.data;
    // Similarities 1, 3, 2: at i = 1 the 3 moves ahead (3, 1, 2); at i = 2 the 2 passes the 1 (3,
    // 2, 1) and i steps back to 1, where 2 against 3 needs no swap, and the walk runs to the end.
    // The cost grows with the square of the list in the worst case, but is paid only when the list
    // is recomputed.
    for (int32_t i = 1; i < proximity->pairs.count;) {
        if (pairs[i].similarity > pairs[i - 1].similarity) {
            const PROXIMITY_PAIR swapped = pairs[i];
            pairs[i] = pairs[i - 1];
            pairs[i - 1] = swapped;
            if (i > 1)
                --i;
        } else {
            ++i;
        }
    }
}

namespace {

void DrawClosestConcepts(MEMORYGUI* viewer, CONCEPT* node, bool readOnly)
{
    PROXIMITY_DATA* proximity = PROXIMITY_DATA::GetInterface(node);
    // readOnly is tested first, so on a read-only memory the header is not even drawn and a list
    // left over from before is deleted. The open state of the header thus decides how long the
    // PROXIMITY_DATA lives.
    if (readOnly || !ImGui::CollapsingHeader("Closest concepts")) {
        // Closed: the list goes, so that reopening computes it afresh.
        if (proximity)
            vMEMORY::DeleteElement(viewer, proximity, proximity->GetType());
        return;
    }
    if (!proximity) {
        proximity = PROXIMITY_DATA::Create(viewer);
        if (!proximity)
            return;
        INTERFACEABLE::Attach(node, proximity, 1);
    }
    // An element count is never -1, so the comparison in ComputeClosestConcepts fails and the call
    // just below rebuilds the list in this same frame.
    if (ImGui::Button("Re-calc"))
        proximity->conceptCount = -1;
    ComputeClosestConcepts(proximity, node);
    ImGui::Indent();
    for (const PROXIMITY_PAIR& pair : proximity->pairs) {
        viewer->context.ConceptButton(pair.node);
        ImGui::SameLine();
        ImGui::Text(" => %g", static_cast<double>(pair.similarity));
    }
    ImGui::Unindent();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Actuators
//-------------------------------------------------------------------------

void ListActuatorExports(const char* text, DYN_ARRAY<const char*>* out)
{
    // Two characters list nothing, three are enough. The text may stand anywhere in the export
    // name, and strstr distinguishes upper and lower case. The names put in out are the
    // registrations' own strings, not copies.
    if (!out || !text || std::strlen(text) <= 2)
        return;
    for (const EXPORT_REGISTRATION* entry = FirstExportRegistration(); entry; entry = entry->next)
        if (entry->kind == EXPORT_KIND::ACTUATOR_CALLBACK && entry->name && std::strstr(entry->name, text))
            *out->Push() = entry->name;
}

void* ResolveActuatorExport(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // The result crosses to void* because the editor only asks whether it is null; the binding
    // itself is made by name, in CONCEPT::SetActuatorCallback.
    return reinterpret_cast<void*>(MODULE_RECORD::Own().Find<EXPORT_KIND::ACTUATOR_CALLBACK>(name));
}

namespace {

// The viewer holds one edit record, which gives three cases. With no edit open, the button that
// starts one is offered; with an edit on this concept, the editor is drawn; with an edit on
// another concept, neither appears here until that one is closed with OK.
void DrawActuator(MEMORYGUI* viewer, CONCEPT* node, bool readOnly)
{
    ACTUATOR* own = ACTUATOR::GetInterface(node);
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    // Without the planner's search the concept's own actuator is the one found.
    ACTUATOR* found = hooks.findActuatorOf ? hooks.findActuatorOf(node) : own;
    ACTUATOR_EDIT_RECORD* edit = viewer->actuatorEdit;
    if (found) {
        char line[600];
        std::snprintf(line, sizeof(line), "%s : %s", found == own ? "Actuator" : "Inherited Actuator",
                      found->name.c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, kValidColour);
        ImGui::TextUnformatted(UiText(line));
        ImGui::PopStyleColor();
        if (!edit)
            ImGui::SameLine();
    }
    if (edit && edit->concept_ == node) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Callback Name : ");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(300.0f);
        // The name is looked up again only when the text changes, so each other place that writes
        // edit->name must refresh edit->resolved too, as the selection of a match does below.
        if (InputTextAnsi("##actuatorName", edit->name, kActuatorNameSize))
            edit->resolved = ResolveActuatorExport(edit->name);
        SameLineColoured(edit->resolved ? kValidColour : kInvalidColour,
                         edit->resolved ? "Valid Callback" : "Invalid Callback");
        ImGui::SameLine();
        // OK closes the editor in either case; with an invalid name it therefore works as a
        // cancel. The return matters: the record has been deleted, and the code below would still
        // read edit->name.
        if (ImGui::Button("OK##Actuator")) {
            // Only a name the program exports as an actuator callback is bound.
            if (edit->resolved)
                CONCEPT::SetActuatorCallback(node, edit->name);
            delete edit;
            viewer->actuatorEdit = nullptr;
            return;
        }
        DYN_ARRAY<const char*> matches;
        ListActuatorExports(edit->name, &matches);
        ImGui::Indent();
        for (const char* name : matches) {
            // matches points at the names of the exports, not into edit->name, so the buffer can
            // be overwritten while the loop is still running over the list.
            if (ImGui::Selectable(name)) {
                std::snprintf(edit->name, sizeof(edit->name), "%s", name);
                edit->resolved = ResolveActuatorExport(edit->name);
            }
        }
        ImGui::Unindent();
    } else if (!edit && !readOnly) {
        // The label looks at the concept's own actuator, not at the one found: a concept that
        // merely inherits one is offered "Add actuator".
        if (ImGui::Button(own ? "Change Actuator" : "Add actuator")) {
            viewer->actuatorEdit = new ACTUATOR_EDIT_RECORD;
            viewer->actuatorEdit->concept_ = node;
        }
    }
    // Nothing is shown from here: the concept is only queued in the memory's actionsToShow.
    if (!readOnly && ImGui::Button("Show Action")) {
        if (MEMORY* memory = INTERFACEABLE::GetMemory(node))
            *memory->actionsToShow.Push() = node;
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Relations and trees
//-------------------------------------------------------------------------

namespace {

// Parent and child trees open only as deep as the user opens them; a cycle
// of inheritance could still be opened forever, so depth is bounded.
constexpr int32_t kMaxTreeDepth = 64;

// Sentence options of the end the walked concept stands on.
constexpr uint32_t kSentenceOptions = 2048;
// Shifted left by the slot of the walked concept, 0 to 3, this gives 0x80, 0x100, 0x200 or 0x400.
// All lie below kSentenceOptions (0x800), so adding them is the same as setting the bit.
constexpr uint32_t kSentenceEndOption = 0x80;

bool IsLinkInheritance(INTERFACEABLE* link)
{
    CONCEPT* node = CONCEPT::GetInterface(link);
    return node && (node->conceptFlags & kConceptInheritanceLink) != 0;
}

// Calls itself only for a node the user has opened, so closed branches cost no walk. Each level
// has its own iterator. Parents and children differ only in the call that advances it.
void DrawRelativeTree(MEMORYGUI* viewer, CONCEPT* node, bool parents, int32_t depth)
{
    if (depth > kMaxTreeDepth)
        return;
    ImGui::Indent();
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // The same test as in DrawRelationList, so the checkbox for overridden relations drawn there
    // governs these trees as well.
    if (!(viewer->displaySwitches & kShowOverriddenRelations))
        it.flags |= kRiterHistory;
    for (;;) {
        COMPLETE_RELATION* entry = parents ? CONCEPT::NextParent(node, &it, 0) : CONCEPT::NextChild(node, &it, 0);
        if (!entry || !entry->relation)
            break;
        const RELATION_DATA_t& record = entry->relation->data;
        // The relative is whichever end of the relation is not node. If that end is no concept,
        // the loop goes on to the next entry, since the iterator has already moved.
        CONCEPT* other = CONCEPT::GetInterface(record.S == node ? record.T : record.S);
        if (!other)
            continue;
        char label[300];
        // The address of the relation entry after ## keeps two relatives of the same name apart,
        // as ImGui derives a widget's identity from its label.
        std::snprintf(label, sizeof(label), "%s##%p", INTERFACEABLE::GetName(other), static_cast<void*>(entry));
        if (viewer->context.ConceptTreeNode(label, other, ImGuiTreeNodeFlags_CollapsingHeader))
            DrawRelativeTree(viewer, other, parents, depth + 1);
    }
    ImGui::Unindent();
}

void DrawRelationList(MEMORYGUI* viewer, CONCEPT* node, bool raw)
{
    MEMORYGUI_CONTEXT* context = &viewer->context;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    // The count in the header is taken before any filter, so it can exceed the number of relations
    // drawn below. At zero or less the whole section is left out, its checkboxes included.
    const int32_t n = node->RelationEndCount() - 1;
    if (n <= 0)
        return;
    char header[64];
    // After ### ImGui ignores the text before it when it forms the identity. The count can go from
    // 4 to 5 and the header stays open; with ## it would become a new widget and close.
    std::snprintf(header, sizeof(header), "Infos (%d)###Infos%x", n, static_cast<uint32_t>(ScopeKeyOf(node)));
    if (!ImGui::CollapsingHeader(header))
        return;
    bool asSentences = viewer->showRelationsAsSentences != 0;
    if (ImGui::Checkbox("Show Relations as sentences", &asSentences)) {
        viewer->showRelationsAsSentences = asSentences ? 1 : 0;
        WidgetChangedFlag = 1;
    }
    const struct {
        const char* label;
        const char* key;
        uint32_t bit;
    } switches[] = {{"Show Relations with fTruth 0", "bShowNullRelations", kShowNullRelations},
                    {"Show overriden relations", "bShowOverridenRelations", kShowOverriddenRelations}};
    for (const auto& s : switches) {
        char id[160];
        std::snprintf(id, sizeof(id), "%s##%p%s", s.label, static_cast<void*>(viewer), s.key);
        bool on = (viewer->displaySwitches & s.bit) != 0;
        if (ImGui::Checkbox(id, &on)) {
            viewer->displaySwitches = on ? (viewer->displaySwitches | s.bit) : (viewer->displaySwitches & ~s.bit);
            WidgetChangedFlag = 1;
        }
    }
    CONCEPT* meanAction = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    CONCEPT* informAction = memory ? memory->GetAccessConcept(AX_informAction) : nullptr;
    CONCEPT* owner = memory && memory->ownerAccess ? CONCEPT::GetInterface(memory->ownerAccess->Get()) : nullptr;
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    bool generated = false;

    ImGui::Indent();
    // This choice affects the first filter only; the second one given to the iterator stays the
    // same.
    const uint32_t* walk = &RITER_FILTERS[(viewer->displaySwitches & kListFilteredRelations) ? 0 : 1];
    RITER it(node, walk, &RITER_FILTERS[1]);
    if (!(viewer->displaySwitches & kShowOverriddenRelations))
        it.flags |= kRiterHistory;
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it);
        if (!entry || !entry->relation)
            break;
        // The walk can leave the concept it started from. There the iterator's current view is the
        // record to show, while at the start the stored data of the relation is read directly.
        const bool elsewhere = it.current && it.current != it.start;
        const RELATION_DATA_t* record = elsewhere ? it.GetCurrentView() : &entry->relation->data;
        if (!record)
            continue;
        if (!raw) {
            // Inheritance is left to the "Parents" and "Children" sections, which raw mode does
            // not draw; in raw mode the links therefore appear in this list. The next test
            // likewise leaves out relations linked by the "mean" action, unless the concept has
            // kConceptTal.
            if (IsLinkInheritance(record->L))
                continue;
            CONCEPT* link = CONCEPT::GetInterface(record->L);
            if (!(node->conceptFlags & kConceptTal) && link && meanAction && CONCEPT::IsA(link, meanAction))
                continue;
        }
        // This filter and the one on fTruth lie outside the raw test, so they hold in raw mode
        // too.
        if (record->flags & kRelationHiddenFromConcept)
            continue;
        if (!(viewer->displaySwitches & kShowNullRelations) && record->fTruth == 0.0f)
            continue;
        RELATION* held = record->Holder();
        if (viewer->showRelationsAsSentences && held) {
            // One sentence per frame: a concept with many relations spreads
            // the generation over several frames.
            if (!(held->data.flags & kRelationSentenceGenerated) && !generated && hooks.generateSentence) {
                // Slot 2 gives 0x80 << 2 = 512 and options of 2048 + 512 = 2560. A slot outside 0
                // to 3 adds nothing, which also avoids shifting by a negative amount.
                const int32_t slot = it.GetCurrentSlot();
                const uint32_t end = (slot >= 0 && slot < 4) ? (kSentenceEndOption << slot) : 0;
                hooks.generateSentence(informAction, held, owner, owner, kSentenceOptions + end);
                // The mark is kept on the relation itself, so the sentence is not requested again
                // in later frames or by another concept's list that meets the same relation. The
                // local flag set next ends generation for this call only.
                held->data.flags |= kRelationSentenceGenerated;
                generated = true;
            }
            DrawRelationAsSentence(held, node, context);
        } else {
            context->DrawRelationDetails(record, nullptr, entry, &it);
        }
    }
    ImGui::Unindent();
}

void DrawWords(MEMORYGUI* viewer, CONCEPT* node)
{
    {
        RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT found{};
        // The first search decides whether the header appears at all, and its hit is also the
        // first button. The loop below goes on with the same iterator and result, so it must draw
        // before it searches again.
        CONCEPT::FindMeaningRelation(node, &found, &it, nullptr, 0, 0);
        if (found.entry && found.entry->relation && found.element) {
            char header[200];
            // The precision of 128 bounds the name: 33 characters of text, 128 of name, ": " and
            // the terminator make 164, within the 200 of the buffer.
            std::snprintf(header, sizeof(header), "List of words having for meaning %.128s: ",
                          INTERFACEABLE::GetName(node));
            if (ImGui::CollapsingHeader(UiText(header))) {
                ImGui::Indent();
                while (found.entry && found.entry->relation && found.element) {
                    viewer->context.ConceptButton(found.element);
                    CONCEPT::FindMeaningRelation(node, &found, &it, nullptr, 0, 0);
                }
                ImGui::Unindent();
            }
        }
    }
    MEANING_PAIR meaning{};
    // Used only to learn whether there is a meaning to list. The buttons come from a separate walk
    // with its own iterator, which starts with NextMeaning and so does not draw this result
    // itself.
    GetFirstMeaning(node, &meaning);
    if (!meaning.entry || !meaning.element)
        return;
    char header[200];
    std::snprintf(header, sizeof(header), "Meanings of %.128s: ", INTERFACEABLE::GetName(node));
    if (!ImGui::CollapsingHeader(UiText(header)))
        return;
    ImGui::Indent();
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (NextMeaning(node, &meaning, &it); meaning.entry && meaning.element; NextMeaning(node, &meaning, &it))
        viewer->context.ConceptButton(meaning.element);
    ImGui::Unindent();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

// Created the first time the concept is displayed and attached to it, so later frames find the
// same one. The answer is null if creation fails; callers test it and then do without renaming and
// raw mode.
ICONCEPT_UIDATA* UiDataOf(MEMORYGUI* viewer, CONCEPT* node)
{
    ICONCEPT_UIDATA* data = ICONCEPT_UIDATA::GetInterface(node);
    if (!data && (data = ICONCEPT_UIDATA::Create(viewer)) != nullptr)
        INTERFACEABLE::Attach(node, data, 1);
    return data;
}

// An empty name as typed: the former name no longer finds the concept.
void ClearConceptName(CONCEPT* node)
{
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(node);
    if (!cluster)
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (table && cluster->HasSavedName()) {
        // The entry is looked up by nameId while the cluster still has its former name, hence
        // before SetNameText. It is cleared only if it leads to this concept: another concept may
        // hold the same key, and its entry must stay.
        ID_TREE_NODE* former = table->keyMap.Find(cluster->nameId);
        if (former && former->value == reinterpret_cast<uintptr_t>(node))
            former->value = 0;
    }
    cluster->SetNameText("", 0);
}

bool IsUserConcept(CONCEPT* node)
{
    return INTERFACEABLE::GetInterface(node, StaticType(ST_USER)) != nullptr;
}

void DrawName(MEMORYGUI* viewer, CONCEPT* node, ICONCEPT_UIDATA* data, bool readOnly)
{
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    if (data && (data->uiFlags & kConceptRenameMode) && !readOnly) {
        // One name is typed at a time: the buffer starts from the name of
        // the concept it was last filled for.
        static char typed[kConceptNameInputSize];
        static CONCEPT* typedFor = nullptr;
        // Refilling at each frame would wipe out what is being typed. If another concept enters
        // rename mode and is drawn, the buffer passes to it and text not yet confirmed is lost.
        if (typedFor != node) {
            std::snprintf(typed, sizeof(typed), "%s", INTERFACEABLE::GetName(node));
            typedFor = node;
        }
        // With EnterReturnsTrue the branch runs on Enter, not at each keystroke, so a half-typed
        // name never reaches the concept. The text goes to SetName as an argument of "%s", so a
        // percent sign in a name is kept as typed.
        if (InputTextAnsi("##Input", typed, sizeof(typed), ImGuiInputTextFlags_EnterReturnsTrue)) {
            // The name is taken literally, an empty one too (the concept's
            // own renaming keeps the old name for an empty text).
            if (typed[0])
                node->SetName("%s", typed);
            else
                ClearConceptName(node);
            if (IsUserConcept(node))
                WriteUsersHeader(INTERFACEABLE::GetMemory(node));
            data->uiFlags &= ~kConceptRenameMode;
            // Forces a refill at the next renaming, even of the same concept, whose name may have
            // changed in the meantime.
            typedFor = nullptr;
            RebuildViewerGraphs(viewer);
        }
        return;
    }
    ImGui::TextUnformatted(UiText(INTERFACEABLE::GetName(node)));
    ImGui::SameLine();
    ImGui::TextUnformatted("[?]");
    DrawUpdateHistory(node, &viewer->context);
    if (data && !readOnly) {
        ImGui::SameLine();
        // Reached only with the rename bit clear, since the branch above returns otherwise, so the
        // toggle always turns the mode on. The input replaces the name from the next frame.
        if (ImGui::Button("Rename"))
            data->uiFlags ^= kConceptRenameMode;
    }
}

void DrawKernelButton(MEMORYGUI* viewer, CONCEPT* node)
{
    char tip[300];
    std::snprintf(tip, sizeof(tip), "Create kernel for %s", INTERFACEABLE::GetName(node));
    if (RightIconButton(KernelIconTexture(viewer), "[K]##kernel", tip))
        if (MEMORY* memory = INTERFACEABLE::GetMemory(node))
            memory->InstantiateAction(node, nullptr);
}

// Gives CONCEPT::IsNotA the two-argument form of CONCEPT_TEST, so that DrawBoolValue can call it
// like CONCEPT::IsA.
int32_t IsNotAOf(CONCEPT* node, CONCEPT* other)
{
    return CONCEPT::IsNotA(node, other, 0, 0, 1);
}

} // namespace

// Runs once per frame and draws from top to bottom. The viewer, the memory, readOnly and the
// concept's own UI data are fetched first, as the sections below depend on them. Without a viewer
// context nothing is drawn.
int32_t DisplayConcept(CONCEPT* node)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(node);
    if (!context || !context->owner)
        return 0;
    MEMORYGUI* viewer = context->owner;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    const bool readOnly = IsReadOnlyMemory(memory);
    ID_SCOPE scope(context, kSiteConcept, ScopeKeyOf(node));

    ICONCEPT_UIDATA* data = UiDataOf(viewer, node);
    // Read once for the whole frame, so the sections agree with each other; the chord handled near
    // the end takes effect in the next frame.
    const bool raw = data && (data->uiFlags & kConceptRawMode);
    DrawName(viewer, node, data, readOnly);
    if (!readOnly && !INTERFACEABLE::GetInterface(node, StaticType(ST_RELATION)))
        DrawKernelButton(viewer, node);

    SCOPED_INDENT indent;
    ImGui::Indent();
    const uint32_t* stamps = INTERFACEABLE::GetStampCounter(node);
    // "Entity" needs both conditions: level zero and no child. A level-zero concept that has a
    // child is shown as "Concept".
    const bool entity = INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node);
    // "modif" is the distance between the stamp counter and the concept's own stamp: a counter of
    // 120 and a stamp of 115 show 5.
    ImGui::Text("[ID = %p] [%s] [CCreationIdx = %d] [modif = %d]", static_cast<void*>(node),
                entity ? "Entity" : "Concept", node->id,
                static_cast<int32_t>((stamps ? *stamps : 0) - node->versionStamp));
    if (node->conceptFlags & kConceptWhWord)
        SameLineColoured(kWhWordColour, " WhWord");
    if (CONCEPT::FindUnknownRelative(node)) {
        ImGui::SameLine();
        ImGui::TextUnformatted("[UNKNOWN]");
    }
    if (node->conceptFlags & kConceptAction) {
        ImGui::SameLine();
        ImGui::TextUnformatted("[ACTION]");
    }

    // The header is evaluated before testInputs, so it is drawn even when the viewer has no inputs
    // and opening it shows nothing.
    if (ImGui::CollapsingHeader("Tests") && viewer->testInputs) {
        ImGui::Indent();
        CONCEPT_WINDOW_TEST_INPUTS* tests = viewer->testInputs;
        DrawBoolValue(&tests->searches[0], viewer, "Is Descendant of ?? :", node, CONCEPT::IsA);
        DrawBoolValue(&tests->searches[1], viewer, "Is Contrary Descendant of ?? :", node, IsNotAOf);
        DrawHasRelation(tests, viewer, node);
        ImGui::Unindent();
    }

    DrawConceptPowers(node);
    DrawConceptFlags(context->ui, node->conceptFlags);
    DrawRelationList(viewer, node, raw);

    if (!raw) {
        char header[64];
        if (CONCEPT::HasParent(node)) {
            std::snprintf(header, sizeof(header), "Parents :##%p", static_cast<void*>(node));
            if (ImGui::CollapsingHeader(header))
                DrawRelativeTree(viewer, node, true, 0);
        }
        if (CONCEPT::HasChild(node)) {
            std::snprintf(header, sizeof(header), "Children :##%p", static_cast<void*>(node));
            if (ImGui::CollapsingHeader(header))
                DrawRelativeTree(viewer, node, false, 0);
        }
        DrawClosestConcepts(viewer, node, readOnly);
        DrawWords(viewer, node);
    } else if (PROXIMITY_DATA* proximity = PROXIMITY_DATA::GetInterface(node)) {
        // Raw mode hides the section: its list is closed.
        vMEMORY::DeleteElement(viewer, proximity, proximity->GetType());
    }

    if (node->conceptFlags & kConceptAction)
        DrawActuator(viewer, node, readOnly);

    // The hover test, child windows included, keeps the chord from switching concepts shown in
    // other windows.
    if (data && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
        MemoryChord(kChordInfoMode).IsPressed(context->ui))
        data->uiFlags ^= kConceptRawMode;

    DrawConceptComparison(node, viewer);
    return 0;
}
