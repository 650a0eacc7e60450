// Editing a concept graph: the toolbar under an editable graph, the add
// popup "Concept type Edition" and its edits on the memory, how a created
// relation or concept enters the graph and its history, and the body of the
// graph's "Graph options" menu.
//
// The popup keeps, from one frame to the next, the concept selected in the
// graph (popup->previousSelection, read by the edits as "the selection") and,
// in link mode, the concept selected before it (popup->linkStart). Every edit
// goes through the memory's own operations; one that refuses (answers null)
// leaves the graph and its history as they were, and the popup still resets.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Edits
// [SECTION] Showing created elements
// [SECTION] Add popup
// [SECTION] Toolbar
// [SECTION] Options menu
// [SECTION] Installation
#include "behaviour/graph_editing.h"

#include "core/crc32.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/viewer_types.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/toasts.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

const ImVec2 kToolbarButtonSize(70.0f, 70.0f);
// Packed with alpha in the top byte and red in the lowest, the order ImGui uses by default, so
// 0xFF0000FF is opaque red and 0xFF00FF00 opaque green.
constexpr uint32_t kEditRed = 0xFF0000FFu;
constexpr uint32_t kEditGreen = 0xFF00FF00u;
// New concepts of the popup are instances of truth 1.0.
constexpr uint32_t kNewInstanceFlags = 0x200;

// Null until SetNewBehaviourHandler stores one. Atomic, so a reader sees either the old handler or
// the new one whole.
std::atomic<NEW_BEHAVIOUR_HANDLER> g_newBehaviourHandler{nullptr};

// Looked up from the graph's memory reference at every call instead of being kept. The callers
// treat null as no memory to edit.
MEMORY* GraphMemory(const CONCEPT_GRAPH* graph)
{
    return vMEMORY::FindMemory(graph->memory);
}

MEMORYGUI* ViewerOf(const CONCEPT_GRAPH* graph)
{
    return static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(graph->memory));
}

// A graph without a viewer counts as not being in graph mode, so it gets the name field, the
// filters and the positions steps.
bool InGraphMode(const CONCEPT_GRAPH* graph)
{
    const MEMORYGUI* viewer = ViewerOf(graph);
    return viewer && viewer->graphMode != 0;
}

// Null is accepted and is not an action, so callers can pass an empty selection or choice.
bool IsActionNode(const CONCEPT* node)
{
    return node && (node->conceptFlags & kConceptAction) != 0;
}

// False when the memory, the node or the access concept itself is absent. A missing memory
// therefore makes the word check in AddPopupKindError fail instead of letting the choice through.
bool IsKindOfAccess(MEMORY* memory, CONCEPT* node, ACCESS_INDEX index)
{
    CONCEPT* kind = memory ? memory->GetAccessConcept(index) : nullptr;
    return node && kind && CONCEPT::IsA(node, kind);
}

// The popup's title for its mode.
const char* ModeTitle(int32_t mode)
{
    // An unknown or closed mode gives an empty string, not null, because the result goes straight
    // to ImGui::TextUnformatted.
    switch (mode) {
    case kAddPopupParentName:
        return "Parent Name";
    case kAddPopupBehaviourType:
        return "Behaviour Type";
    case kAddPopupTriggerType:
        return "Trigger Type";
    case kAddPopupWordType:
        return "Word Type";
    case kAddPopupSubActionType:
        return "Sub-Action Type";
    case kAddPopupMacroActionType:
        return "Macro-Action Type";
    case kAddPopupLinkType:
        return "Link Type";
    case kAddPopupNodeType:
        return "Node type";
    default:
        return "";
    }
}

// Modes whose edit starts from the concept selected in the graph.
bool ModeNeedsSelection(int32_t mode)
{
    // Used twice for the same rule: DrawAddPopup closes the popup when the selection is gone, and
    // PerformAddPopup refuses the edit, so no edit in these modes receives a null selection. The
    // behaviour and node modes are left out because they work from the chosen concept alone.
    return mode == kAddPopupParentName || mode == kAddPopupTriggerType || mode == kAddPopupWordType ||
           mode == kAddPopupSubActionType || mode == kAddPopupMacroActionType || mode == kAddPopupLinkType;
}

std::string NameOf(CONCEPT* node)
{
    const char* name = node ? INTERFACEABLE::GetName(node) : nullptr;
    return std::string(UiText(name));
}

// The concept the popup's edit uses: the chosen one, or a new child of it.
CONCEPT* MakeTarget(GRAPH_ADD_POPUP* popup, MEMORY* memory, CONCEPT* chosen)
{
    // Without bChild the choice is used as it is, null included; PerformAddPopup tests the target
    // again before it uses it.
    if (!popup->needsTarget)
        return chosen;
    switch (popup->mode) {
    case kAddPopupBehaviourType:
    case kAddPopupTriggerType:
    case kAddPopupSubActionType:
    case kAddPopupMacroActionType:
        // A child needs a parent here: with nothing chosen the answer is null and the edit is
        // refused. Only the node mode below accepts a null parent.
        return chosen ? memory->CreateAndInstantiate(chosen, popup->newNodeName) : nullptr;
    case kAddPopupNodeType:
        // The parent may be null: a typed name with no concept chosen is enough for DrawAddPopup
        // to offer OK in this mode.
        return memory->CreateConcept(chosen, popup->newNodeName, kNewInstanceFlags, 1.0f);
    case kAddPopupWordType:
        // No name of its own: the instance takes the word's.
        return chosen ? memory->CreateConcept(chosen, "", kNewInstanceFlags, 1.0f) : nullptr;
    default:
        return chosen;
    }
}

} // namespace

void SetNewBehaviourHandler(NEW_BEHAVIOUR_HANDLER handler)
{
    g_newBehaviourHandler.store(handler);
}

//-------------------------------------------------------------------------
// [SECTION] Edits
//-------------------------------------------------------------------------

const char* AddPopupKindError(GRAPH_ADD_POPUP* popup, CONCEPT* chosen)
{
    // No choice is not an error of kind. The node mode can do without one, and in the other modes
    // the null target stops the edit later.
    if (!chosen)
        return nullptr;
    switch (popup->mode) {
    case kAddPopupTriggerType:
    case kAddPopupSubActionType:
    case kAddPopupLinkType:
        // The test is on the concept picked in the search, before MakeTarget creates a child of
        // it, so a wrong kind is refused without leaving a new concept in the memory.
        return IsActionNode(chosen) ? nullptr : "Concept type has to be an action!!";
    case kAddPopupBehaviourType:
    case kAddPopupMacroActionType:
        return IsActionNode(chosen) ? nullptr : "Unknwown Error";
    case kAddPopupWordType:
        return IsKindOfAccess(GraphMemory(popup->graph), chosen, AX_word) ? nullptr : "Concept type have to a word!!";
    default:
        return nullptr;
    }
}

// Keeps the list free of duplicates, newest first, and at most kRecentLinkCount long. With A B C D
// E held, pushing C gives C A B D E, and pushing F instead gives F A B C D.
void PushRecentLink(GRAPH_ADD_POPUP* popup, CONCEPT* link)
{
    DYN_ARRAY<CONCEPT*>& links = popup->recentLinks;
    if (!link || (links.count > 0 && links[0] == link))
        return;
    const int32_t held = links.IndexOf(link);
    // One entry leaves before the new slot is added: the link's own old place if it is held, else
    // the last one when the list is full. Adding first would let the list grow past its limit or
    // hold the link twice.
    if (held >= 0)
        links.RemoveRangeOrdered(held, 1);
    else if (links.count >= kRecentLinkCount)
        links.RemoveRangeOrdered(links.count - 1, 1);
    *links.Push() = nullptr;
    // Shifts from the end towards the front, so each entry is copied before it is overwritten.
    // Slot 0 is then free for the link.
    for (int32_t i = links.count - 1; i > 0; --i)
        links[i] = links[i - 1];
    links[0] = link;
}

// Checks first, then makes the target, then runs the mode's edit. An edit that yields a relation
// leaves it in created for the common steps after the switch; the behaviour, word and node modes
// set done themselves.
int32_t PerformAddPopup(GRAPH_ADD_POPUP* popup)
{
    CONCEPT_GRAPH* graph = popup->graph;
    MEMORY* memory = GraphMemory(graph);
    CONCEPT* chosen = popup->search.picked;
    CONCEPT* selection = popup->previousSelection;
    const int32_t mode = popup->mode;
    int32_t done = 0;
    // All conditions are tested before MakeTarget, which may already create a concept in the
    // memory. The kind is checked here as well as in DrawAddPopup because this function can be
    // called without a frame having been drawn.
    if (memory && !AddPopupKindError(popup, chosen) && (!ModeNeedsSelection(mode) || selection)) {
        // The link mode uses the chosen link itself, whatever bChild says.
        CONCEPT* target = mode == kAddPopupLinkType ? chosen : MakeTarget(popup, memory, chosen);
        RELATION* created = nullptr;
        switch (mode) {
        case kAddPopupParentName:
            // The parent relation is shown right here and skipped by AddCreatedElement below, so
            // it gets neither the link step, nor the midpoint placement, nor the personal
            // reference made there.
            if (target && (created = CONCEPT::AddParent(selection, target, 1.0f)) != nullptr)
                CONCEPT_GRAPH::GetOrAddElem(graph, created, 1);
            break;
        case kAddPopupBehaviourType:
            if (target) {
                // Loaded once into a local, so the null test and the call use the same handler
                // even if another is stored in between.
                if (NEW_BEHAVIOUR_HANDLER handler = g_newBehaviourHandler.load())
                    handler(graph, target);
                done = 1;
            }
            break;
        case kAddPopupTriggerType:
            created = target ? AddFollower(selection, target, 1.0f, 0) : nullptr;
            break;
        case kAddPopupWordType:
            // The group element is only tested for null and is not added to the graph here, so
            // this mode reports success without going through created.
            if (target)
                done = AddGroupElement(selection, target, memory->GetAccessConcept(AX_word), nullptr, 0) != nullptr;
            break;
        case kAddPopupSubActionType:
            // The sub-action and macro-action modes make the same call with the two concepts
            // exchanged: here the selection comes first, and in the macro mode the target does.
            created = target ? AddSituation(selection, target, 1.0f, 0) : nullptr;
            break;
        case kAddPopupMacroActionType:
            created = target ? AddSituation(target, selection, 1.0f, 0) : nullptr;
            break;
        case kAddPopupLinkType:
            // The ends are the two concepts selected one after the other. With A selected and then
            // B taken with Ctrl, linkStart is A and selection is B, so the result is A, the chosen
            // link, B, with the truth typed in the popup.
            if (target && popup->linkStart)
                created = CONCEPT::CreateRelation(popup->linkStart, target, selection, nullptr, popup->truth, 0);
            break;
        case kAddPopupNodeType:
            if (target) {
                GRAPH_ADD_POPUP::AddCreatedElement(popup, target);
                done = 1;
            }
            break;
        default:
            break;
        }
        if (created) {
            if (mode != kAddPopupParentName)
                GRAPH_ADD_POPUP::AddCreatedElement(popup, created);
            // Only a link that really made a relation joins the recent list; a refused one does
            // not push an older link out.
            if (mode == kAddPopupLinkType)
                PushRecentLink(popup, target);
            done = 1;
        }
    }
    // Comes last, on refusal too, because the edits and AddCreatedElement still read the popup's
    // truth, selection and opening position.
    GRAPH_ADD_POPUP::Reset(popup);
    return done;
}

int32_t PushPositionsAndSave(CONCEPT_GRAPH* graph)
{
    // The step enters the graph's history before the memory is looked at, so it is there even when
    // the memory is missing or blocked and nothing gets saved.
    CONCEPT_GRAPH::PushPositions(graph);
    MEMORY* memory = GraphMemory(graph);
    if (!memory)
        return 0;
    // A blocked memory must not be written back (a sentence registered or
    // generated in it, for one): say so rather than appear to have saved.
    if (memory->GetBlockKind() != 0) {
        // A block without a stated reason is shown as "blocked", since a null must not reach %s.
        PushToastF("Push positions: memory not saved (%s)", memory->blockReason ? memory->blockReason : "blocked");
        return 0;
    }
    return MemorySave(memory, 1, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Showing created elements
//-------------------------------------------------------------------------

void GRAPH_ADD_POPUP::PlaceRelationNode(GRAPH_ADD_POPUP* popup, RELATION* relation)
{
    // A relation that has no element in the graph has nothing to place, and the call does nothing.
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::FindElem(popup->graph, relation);
    if (!element)
        return;
    ImVec2* subject = CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0);
    ImVec2* link = CONCEPT_GRAPH::ELEM::GetEndPosition(element, 1);
    ImVec2* target = CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2);
    // GetEndPosition answers pointers to the stored positions, so the assignment moves the node
    // itself. Ends at (0,0) and (100,40) put the link at (50,20). If one of the three is absent
    // nothing moves.
    if (subject && link && target)
        *link = ImVec2((subject->x + target->x) * 0.5f, (subject->y + target->y) * 0.5f);
}

// Takes one of two paths, bare relation or concept, each of which shows the element and records it
// in the history. Both then share the personal reference and the clearing of kGraphMerged at the
// end.
void GRAPH_ADD_POPUP::AddCreatedElement(GRAPH_ADD_POPUP* popup, INTERFACEABLE* element)
{
    CONCEPT_GRAPH* graph = popup->graph;
    // Read before anything else, because the concept path sets kGraphMerged itself and the step
    // must carry the state the graph had on entry.
    const int32_t mark = (graph->flags & kGraphMerged) ? 1 : 0;
    // A relation that is also a concept takes the concept path below; only a bare relation is
    // shown as a link.
    if (RELATION* relation = RELATION::GetInterface(element); relation && !CONCEPT::Cast(element)) {
        CONCEPT_GRAPH::GetOrAddElem(graph, relation, 0);
        PlaceRelationNode(popup, relation);
        if (!(graph->flags & kGraphNoHistory)) {
            GRAPH_HISTORY_STEP step{kHistoryLinkAdded, mark, {}, nullptr};
            // The step stores ids, not pointers. Ends with ids 12 and 7 and no third one give 12,
            // 7, -1; the fourth word stays 0 from the braces.
            for (int32_t slot = 0; slot < 3; ++slot) {
                INTERFACEABLE* end = relation->data.End(slot);
                step.data[slot] = end ? end->id : -1;
            }
            CONCEPT_GRAPH::AppendStep(graph, step, nullptr);
        }
    } else if (CONCEPT* node = CONCEPT::Cast(element)) {
        // The step names the selection the way its replay finds a parent:
        // by its name id.
        CONCEPT* selection = popup->previousSelection;
        GRAPH_HISTORY_STEP step{kHistoryConceptAdded, mark, {}, nullptr};
        const char* selectionName = selection ? INTERFACEABLE::GetName(selection) : nullptr;
        // -1 stands for no selection or a selection without a name. The cast keeps the bits of the
        // checksum in the signed word, which the layout writer prints with %d.
        step.data[0] = selectionName ? static_cast<int32_t>(Crc32(selectionName, -1, 0)) : -1;
        const char* name = INTERFACEABLE::GetName(node);
        // The name travels beside the step, and a null one is passed as an empty string.
        CONCEPT_GRAPH::AppendStep(graph, step, name ? name : "");
        // Set only after the step is appended and cleared at the end of the method. The
        // PushPositions call below therefore runs with the flag set.
        graph->flags |= kGraphMerged;
        CONCEPT_GRAPH::C* data = CONCEPT_GRAPH::GetConceptData(graph, node);
        // A zoom of 0 is taken as 1 so that the divisions below are defined. The popup's opening
        // point is then turned into graph coordinates: opening at (500,300) with origin (100,100)
        // and zoom 2 gives (200,100).
        const float zoom = graph->zoom != 0.0f ? graph->zoom : 1.0f;
        data->position = ImVec2((popup->openingPosition.x - graph->origin.x) / zoom,
                                (popup->openingPosition.y - graph->origin.y) / zoom);
        // The concept may already have its node in the list, for instance when an existing concept
        // is added without bChild. It must not be listed twice.
        if (graph->standaloneNodes.IndexOf(data) < 0)
            *graph->standaloneNodes.Push() = data;
        // Follows the concept's own step, so that outside graph mode the history also holds the
        // place just given to the new node.
        if (!InGraphMode(graph))
            CONCEPT_GRAPH::PushPositions(graph);
    } else {
        // Neither a relation nor a concept: leaves before the shared steps, so the graph's flags
        // stay as they were.
        return;
    }
    vMEMORY* owner = INTERFACEABLE::GetMemory(element);
    // Applies only where a personal memory is found for the element's memory. Create may answer
    // null, and then nothing is attached.
    if (owner && FindPersonalMemory(owner))
        if (PERSONAL_REF* ref = PERSONAL_REF::Create(owner))
            INTERFACEABLE::Attach(element, ref, 1);
    graph->flags &= ~kGraphMerged;
}

//-------------------------------------------------------------------------
// [SECTION] Add popup
//-------------------------------------------------------------------------

namespace {

// "fTruth", the recent links and the button that makes a new link.
void DrawLinkModeFields(GRAPH_ADD_POPUP* popup, MEMORY* memory)
{
    ImGui::PushItemWidth(50.0f);
    // True only in a frame where the value was changed. Typing 3 stores 1, and typing -5 stores
    // -1.
    if (ImGui::InputFloat("fTruth", &popup->truth, 0.0f, 0.0f, "%.3f"))
        popup->truth = std::clamp(popup->truth, -1.0f, 1.0f);
    ImGui::PopItemWidth();
    DYN_ARRAY<CONCEPT*>& links = popup->recentLinks;
    if (links.count > 0) {
        // The literal is cut after \xA9 because a hex escape takes every hex digit that follows:
        // the "c" of "cemment" would otherwise be read as part of it. The button label below is
        // cut before its "e" for the same reason.
        ImGui::TextUnformatted("Liens r\xC3\xA9" "cemment utilis\xC3\xA9s :");
        ImGui::Indent();
        for (int32_t i = 0; i < links.count; ++i) {
            CONCEPT* link = links[i];
            // A listed link can be destroyed, or the graph can come to show another memory, while
            // the popup keeps its pointer. Such an entry is dropped before its name is read, and
            // the rest of the list is drawn again next frame.
            if (IsDestroyedElement(link) || INTERFACEABLE::GetMemory(link) != memory) {
                links.RemoveRangeOrdered(i, 1); // one a frame
                break;
            }
            // Two links may have the same name; the index keeps their ImGui ids apart.
            ImGui::PushID(i);
            if (ImGui::Selectable(NameOf(link).c_str())) {
                const char* name = INTERFACEABLE::GetName(link);
                // Brings the search to the state of a finished pick: the text shows the name,
                // picked holds the link and the result list is emptied. A long name is cut to the
                // size of the text buffer.
                std::snprintf(popup->search.text, sizeof(popup->search.text), "%s", name ? name : "");
                popup->search.picked = link;
                popup->search.results.count = 0;
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    // Offered only for typed text that matches no pick. The button creates the link in the memory
    // at once, before OK, and makes it the pick, so the button is gone in the next frame.
    if (popup->search.text[0] && !popup->search.picked) {
        const std::string label = "Cr\xC3\xA9" "er le lien '" + std::string(UiText(popup->search.text)) + "'";
        if (ImGui::Button(label.c_str()) && memory) {
            CONCEPT* parent = memory->GetAccessConcept(AX_performAction);
            popup->search.picked = memory->CreateAndInstantiate(parent, popup->search.text);
        }
    }
}

} // namespace

void CONCEPT_GRAPH::DrawAddPopup(GRAPH_ADD_POPUP* popup, ImGuiContext* ui)
{
    if (popup->mode == kAddPopupClosed)
        return;
    // ImGui keeps its current context in a global, so it is set before the first widget call.
    ImGui::SetCurrentContext(ui);
    CONCEPT_GRAPH* graph = popup->graph;
    MEMORY* memory = GraphMemory(graph);
    // Position and size are read before Begin, while the host window is still the current one. A
    // host of 900 by 600 at (30,0) gives a popup of 300 by 200 at (330,200). Both are imposed
    // every frame, so the popup follows its host.
    const ImVec2 hostPos = ImGui::GetWindowPos();
    const ImVec2 third(ImGui::GetWindowSize().x / 3.0f, ImGui::GetWindowSize().y / 3.0f);
    ImGui::SetNextWindowPos(ImVec2(hostPos.x + third.x, hostPos.y + third.y));
    ImGui::SetNextWindowSize(third);
    ImGui::Begin(popup->title);
    const int32_t mode = popup->mode;
    ImGui::TextUnformatted(ModeTitle(mode));
    // The selection can disappear while the popup is open. The link mode also needs its first
    // concept, which is null when Ctrl was used with nothing selected before.
    if (ModeNeedsSelection(mode) &&
        (!popup->previousSelection || (mode == kAddPopupLinkType && !popup->linkStart))) {
        GRAPH_ADD_POPUP::Open(popup, kAddPopupClosed);
        // ImGui wants one End for each Begin, on this early way out as well.
        ImGui::End();
        return;
    }
    if (MEMORYGUI* viewer = ViewerOf(graph))
        ConceptSearchInput(&popup->search, viewer);
    if ((mode == kAddPopupTriggerType || mode == kAddPopupSubActionType || mode == kAddPopupNodeType) &&
        popup->needsTarget) {
        ImGui::TextUnformatted("Node name :");
        InputTextAnsi("##newNodeName", popup->newNodeName, kNewNodeNameSize);
    }
    if (mode == kAddPopupLinkType)
        DrawLinkModeFields(popup, memory);
    if (mode != kAddPopupParentName) {
        // needsTarget is an integer and ImGui::Checkbox writes to a bool, hence the copy in and
        // out.
        bool child = popup->needsTarget != 0;
        if (ImGui::Checkbox("bChild", &child))
            popup->needsTarget = child ? 1 : 0;
    }
    CONCEPT* chosen = popup->search.picked;
    // A pick is required except in the node mode, where a typed name with bChild set is enough and
    // makes a concept without a parent.
    if (chosen || (mode == kAddPopupNodeType && popup->needsTarget && popup->newNodeName[0])) {
        if (const char* error = AddPopupKindError(popup, chosen))
            ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kEditRed), "%s", error);
        else if (ImGui::Button("OK##Cr"))
            PerformAddPopup(popup);
    }
    ImGui::End();
}

//-------------------------------------------------------------------------
// [SECTION] Toolbar
//-------------------------------------------------------------------------

void CONCEPT_GRAPH::DrawActionToolbar(GRAPH_ADD_POPUP* popup, ImGuiContext* ui)
{
    ImGui::SetCurrentContext(ui);
    CONCEPT_GRAPH* graph = popup->graph;
    MEMORY* memory = GraphMemory(graph);
    C* selected = graph->selectedNode;
    CONCEPT* node = selected ? CONCEPT::Cast(selected) : nullptr;
    RELATION* bareRelation = nullptr;
    // The selected node is not a concept's, so it may be the own node of a relation. A relation
    // that is also a concept is handled as that concept; any other is kept as bareRelation, for
    // which the only button is the one turning it into a concept.
    if (selected && !node) {
        ELEM* element = FindElemByOwnNode(graph, selected);
        RELATION* relation = element ? RELATION::GetInterface(element) : nullptr;
        node = relation ? AsConcept(relation) : nullptr;
        if (relation && !node)
            bareRelation = relation;
    }
    if (node) {
        const bool action = IsActionNode(node);
        bool first = true;
        // Which buttons appear depends on the node, so the one that starts the row is not fixed:
        // SameLine is called before each button but the first drawn.
        auto next = [&first] {
            if (!first)
                ImGui::SameLine();
            first = false;
        };
        if (action) {
            next();
            if (DrawButton(ui, "  ADD\nTrigger", kToolbarButtonSize))
                GRAPH_ADD_POPUP::Open(popup, kAddPopupTriggerType);
        }
        next();
        if (DrawButton(ui, " ADD\nParent", kToolbarButtonSize))
            GRAPH_ADD_POPUP::Open(popup, kAddPopupParentName);
        if (action) {
            next();
            if (DrawButton(ui, "  NEW\nSubAction", kToolbarButtonSize, "Only if selection is an action"))
                GRAPH_ADD_POPUP::Open(popup, kAddPopupSubActionType);
        }
        if (IsKindOfAccess(memory, node, AX_sentence)) {
            next();
            if (DrawButton(ui, "ADD\nWord", kToolbarButtonSize, "Only if selection is a sentence"))
                GRAPH_ADD_POPUP::Open(popup, kAddPopupWordType);
        }
    } else if (bareRelation) {
        if (DrawButton(ui, " TURN\n  to\nConcept", kToolbarButtonSize)) {
            GetOrCreateRelationConcept(bareRelation, nullptr);
            // The selection pointed at the relation's own node. It is dropped, so a new pick is
            // needed before the concept's buttons appear.
            graph->selectedNode = nullptr;
        }
    }
    // previousSelection still holds the last frame's concept here. With A selected, a Ctrl click
    // on B gives node B and linkStart A. On later frames node equals previousSelection, so the
    // popup is not opened again.
    if (ImGui::GetIO().KeyCtrl && node && node != popup->previousSelection) {
        GRAPH_ADD_POPUP::Open(popup, kAddPopupLinkType);
        // Stored after Open, and before previousSelection is replaced at the end of this method,
        // when the first concept would be lost.
        popup->linkStart = popup->previousSelection;
    }
    DrawAddPopup(popup, ui);
    // Must stay the last step: the Ctrl test above compares with the previous frame, and from the
    // next frame on the popup's edits read this value as the selection.
    popup->previousSelection = node;
}

//-------------------------------------------------------------------------
// [SECTION] Options menu
//-------------------------------------------------------------------------

namespace {

MENU_ITEM_DESC_t MenuItem(const char* label)
{
    MENU_ITEM_DESC_t desc;
    desc.label = label;
    return desc;
}

// A search field whose pick joins the list once, then each listed concept
// as a coloured button that removes it (one removal a frame).
void DrawFilterList(const char* title, CONCEPT_SEARCH_STATE* search, ALLOC_ARRAY<CONCEPT*>* list, uint32_t colour,
                    MEMORYGUI* viewer, const char* idPrefix)
{
    ImGui::TextUnformatted(title);
    // The picked concept may be answered on more than one frame, and the IndexOf test keeps it
    // from being listed again.
    if (viewer)
        if (CONCEPT* picked = ConceptSearchInput(search, viewer); picked && list->IndexOf(picked) < 0)
            *list->Push() = picked;
    for (int32_t i = 0; i < list->count; ++i) {
        // The part after ## is not displayed and makes the ImGui id unique: the same concept in
        // both lists gives ids ending in ex0 and in0.
        const std::string label = NameOf((*list)[i]) + "##" + idPrefix + std::to_string(i);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        const bool pressed = ImGui::Button(label.c_str());
        // Popped before the press is handled, so that the break below cannot leave the colour on
        // ImGui's stack.
        ImGui::PopStyleColor();
        if (pressed) {
            // Removal shifts the later entries, so the loop stops and the remaining buttons come
            // back next frame.
            list->RemoveOrdered(i, 1);
            break;
        }
    }
}

} // namespace

void CONCEPT_GRAPH::DrawOptionsMenu(GRAPH_OPTIONS_MENU* menu, ImGuiContext* ui)
{
    ImGui::SetCurrentContext(ui);
    CONCEPT_GRAPH* graph = menu->graph;
    const bool graphMode = InGraphMode(graph);
    if (!graphMode) {
        ImGui::TextUnformatted("Graph Name :");
        if (InputTextAnsi("##graphName", menu->nameBuffer, kGraphNameBufferSize))
            SetName(graph, menu->nameBuffer);
    }
    // The layout file is named after the graph, so without a name there is nothing to save to or
    // load from.
    if (graph->name.c_str()[0]) {
        if (MenuItemFromDesc(ui, MenuItem("Save positions")))
            SavePositions(graph);
        if (MenuItemFromDesc(ui, MenuItem("Load positions")))
            LoadPositions(graph);
    }
    // The label names the state a click leads to, not the present one.
    if (MenuItemFromDesc(ui, MenuItem((graph->flags & kGraphLabelledArrows) ? "Draw links as node"
                                                                              : "Draw links as arrow")))
        graph->flags ^= kGraphLabelledArrows;
    if (MenuItemFromDesc(ui, MenuItem(graph->editingPopup ? "Set Uneditable" : "Set Editable")))
        SetEditable(graph, graph->editingPopup ? 0 : 1);
    if (MenuItemFromDesc(ui, MenuItem("Push positions")))
        PushPositionsAndSave(graph);
    // The popup pointer is read again here because the item above may have changed it in this same
    // frame.
    if (graph->editingPopup && MenuItemFromDesc(ui, MenuItem("Add node")))
        GRAPH_ADD_POPUP::Open(graph->editingPopup, kAddPopupNodeType);
    if (!graphMode) {
        MEMORYGUI* viewer = ViewerOf(graph);
        LabelledSeparator(ui, nullptr);
        ImGui::TextUnformatted("Filters");
        ImGui::Indent();
        DrawFilterList("Add filter (excluded) : ", &menu->excludedSearch, &graph->excludedKinds, kEditRed, viewer,
                       "ex");
        DrawFilterList("Add filter (wanted) : ", &menu->wantedSearch, &graph->requiredKinds, kEditGreen, viewer,
                       "in");
        ImGui::Unindent();
    }
}

//-------------------------------------------------------------------------
// [SECTION] Installation
//-------------------------------------------------------------------------

namespace {

void DrawToolbarHook(CONCEPT_GRAPH* graph, ImGuiContext* ui)
{
    // An editing popup exists only while the graph is editable; without one no toolbar is drawn.
    if (graph->editingPopup)
        CONCEPT_GRAPH::DrawActionToolbar(graph->editingPopup, ui);
}

void DrawOptionsMenuHook(CONCEPT_GRAPH* graph, ImGuiContext* ui)
{
    CONCEPT_GRAPH::DrawOptionsMenu(&graph->optionsMenu, ui);
}

} // namespace

void InstallGraphEditingHooks()
{
    // Plain stores of function pointers: a second call stores the same two again and changes
    // nothing.
    g_DrawGraphActionToolbar = DrawToolbarHook;
    g_DrawGraphOptionsMenu = DrawOptionsMenuHook;
}
