// The element context menu: its body for one element (the short form while a
// memory graph opened through the memory-UI object is shown), the commands
// that run at once, and the two-target commands run at the end of the frame
// once their second target was clicked.
//
// Everything runs on the viewer's thread under the memory lock taken by the
// memory window frame. The menu reaches the lexicon's suffixes only through
// the panel hooks, which the lexicon fills.
//
// Index of this file:
// [SECTION] Targets
// [SECTION] Menu body
// [SECTION] Pending commands
// [SECTION] Hooks
#include "memory_ui/interfaceable_menu.h"

#include "memory/engine/memory_load_save.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/memory_graph_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/ui/toasts.h"
#include "shell/ui/ui_icons.h"

#include "imgui.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Targets
//-------------------------------------------------------------------------

void MENU_TARGET_RECORD::Keep(INTERFACEABLE* element)
{
    // The identifier is recorded even for a destroyed element, while the type is then null. Null
    // has its own identifier, -1.
    id = element ? ElementIdOf(element) : -1;
    type = element && !IsDestroyedElement(element) ? element->GetType() : nullptr;
}

bool MENU_TARGET_RECORD::StillHolds(INTERFACEABLE* element) const
{
    // The identifier word is read from the cell as bytes; only a cell that
    // still holds a live element of that identifier is asked for its type.
    if (!element || IsDestroyedElement(element) || ElementIdOf(element) != id)
        return false;
    // The identifier alone is not enough: the element must also still have the type it had when
    // Keep recorded it.
    return element->GetType() == type;
}

// Replaces whatever was pending and clears the second target with its record, so a click made for
// an earlier command cannot complete the new one. The argument matters to kCommandReplaceEnd,
// where it is the index of the end to replace.
void INTERFACEABLE_MENU::SetPending(int32_t command, INTERFACEABLE* first, int32_t argument)
{
    pendingCommand = command;
    commandArgument = argument;
    firstTarget = first;
    firstRecord.Keep(first);
    secondTarget = nullptr;
    secondRecord = MENU_TARGET_RECORD{};
}

void INTERFACEABLE_MENU::SetSecondTarget(INTERFACEABLE* element)
{
    // Stored without any test. TakesSecondTarget is the function that tells whether an element
    // qualifies.
    secondTarget = element;
    secondRecord.Keep(element);
}

bool INTERFACEABLE_MENU::TakesSecondTarget(INTERFACEABLE* element) const
{
    // Neither the element the menu stands on nor the command's first target can be its own second
    // target. The two can differ, for instance when the first target is a suffix facet.
    if (pendingCommand == kCommandNone || !element || element == target || element == firstTarget)
        return false;
    // StillHolds comes before the cluster is read, since the first target may have been destroyed
    // after it was chosen. Elements in one cluster are facets of the same thing and are turned
    // down, but two null clusters do not count as the same cluster.
    if (firstTarget && firstRecord.StillHolds(firstTarget) && element->cluster &&
        element->cluster == firstTarget->cluster)
        return false;
    return true;
}

void INTERFACEABLE_MENU::CancelCommand()
{
    // Resets the records together with the pointers, because each record is only meaningful for
    // the pointer it was kept from.
    pendingCommand = kCommandNone;
    commandArgument = -1;
    firstTarget = nullptr;
    secondTarget = nullptr;
    firstRecord = MENU_TARGET_RECORD{};
    secondRecord = MENU_TARGET_RECORD{};
}

//-------------------------------------------------------------------------
// [SECTION] Menu body
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kGreyText = 0xff888888u;
// ImGui's default packing has alpha in the top byte and red in the lowest, so this is opaque red.
constexpr uint32_t kMenuRed = 0xff0000ffu;
constexpr uint32_t kChildCreationFlags = 512;
constexpr int32_t kConceptLevel = 5;

// Protection belongs to the cluster, so it covers every element in it; an element without a
// cluster is not protected.
bool IsProtected(INTERFACEABLE* element)
{
    return element && element->cluster && (element->cluster->flags & kClusterPinned);
}

// Never returns null, so callers can test the first character or print the result with %s
// directly.
const char* NameOf(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "";
}

// A menu item in the Windows-1252 text, with the UI icon of that number
// before it (0: none); choosing it closes the menu.
bool Item(INTERFACEABLE_MENU* menu, const char* label, int32_t icon = 0)
{
    MENU_ITEM_DESC_t desc;
    desc.label = label;
    // The icon number travels through the callback's user word; with 0 the callback is not set.
    if (icon) {
        desc.icon = UiIconMenuCallback;
        desc.iconUser = static_cast<uintptr_t>(icon);
    }
    if (!MenuItemFromDesc(nullptr, desc))
        return false;
    menu->closeRequest = 1;
    return true;
}

void GreyText(const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, kGreyText);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// Whether the concept is a kind of the subject of the named link.
bool IsKindOfSubjectOf(MEMORY* memory, CONCEPT* node, ACCESS_INDEX link)
{
    // A missing link concept or subject gives false, which simply keeps the menu item from being
    // offered.
    CONCEPT* action = memory ? memory->GetAccessConcept(link) : nullptr;
    CONCEPT* subject = action ? CONCEPT::GetSubElement(action, 0, 0) : nullptr;
    return subject && CONCEPT::IsA(node, subject);
}

USER* CurrentUser(MEMORY* memory)
{
    // Null when the memory has no user handle or when what the handle stands for is not a USER.
    return memory && memory->userAccess ? AsUser(memory->userAccess->Get()) : nullptr;
}

// "Show inferences": an inference view of the concept in its own window.
void ShowInferences(MEMORYGUI* viewer, CONCEPT* node)
{
    CONCEPT_GRAPH* graph = CreateFocusedGraph(viewer, kGraphInference, 2, node);
    if (!graph)
        return;
    INFERENCE_CHAIN_LIST chains;
    // Fills the new graph's contents, so it comes before the window is opened. The chain list only
    // satisfies the call and is dropped on return.
    CONCEPT_GRAPH::DEMO_DATA::GatherInferences(graph->contents, &chains);
    STRING title;
    // Uses the viewer's memory unchecked; DrawConceptContextMenu offers the menus only when there
    // is one.
    title.Format("Relations of %s in %s's Memory", NameOf(node), viewer->memory->name.c_str());
    OpenGraphWindow(viewer, graph, 1, title.c_str());
}

void DrawGraphModeMenu(INTERFACEABLE_MENU* menu, INTERFACEABLE* element, CONCEPT* node, RELATION* relation)
{
    MEMORYGUI* viewer = menu->owner;
    // Removal is only recorded here. The element is still used by the rest of this menu, and
    // RunPendingCommand destroys it afterwards.
    if (IsProtected(element))
        GreyText("Can't be removed from memory");
    else if (Item(menu, "Remove from memory"))
        menu->SetPending(kCommandDestroy, element);
    // For a relation the two views below open on the concept at its L end, not on the relation's
    // own concept. If that end holds no concept, neither item is offered.
    CONCEPT* shown = relation ? CONCEPT::Cast(relation->data.L) : node;
    if (!shown)
        return;
    // A concept that has an action relation gets this item only when the menu's showRelations is
    // set.
    if (!CONCEPT::GetActionRelation(shown) || menu->showRelations) {
        if (Item(menu, "Show relations"))
            if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.drawMemoryGraphWindow)
                hooks.drawMemoryGraphWindow(viewer, shown);
    }
    if (Item(menu, "Show inferences"))
        ShowInferences(viewer, shown);
}

void DrawAddToGraph(INTERFACEABLE_MENU* menu, CONCEPT* node, RELATION* relation, bool isRelation)
{
    MEMORYGUI* viewer = menu->owner;
    // Stays true until a graph passes the test below, so the heading is left out when there is
    // none, and the Unindent at the end runs only if Indent did.
    bool first = true;
    for (CONCEPT_GRAPH* graph : viewer->createdGraphs) {
        // Only graphs whose memory is this viewer are offered. The cast makes both sides vMEMORY
        // pointers before they are compared.
        if (!graph || graph->memory != static_cast<vMEMORY*>(viewer))
            continue;
        if (first) {
            ImGui::Separator();
            ImGui::TextUnformatted("Add to graph : ");
            ImGui::Indent();
            first = false;
        }
        char label[160];
        // ImGui hides what follows ## but uses it for the item's identifier, so two graphs with
        // the same name remain separate items.
        std::snprintf(label, sizeof(label), "%s##%p", graph->name.Length() > 0 ? graph->name.c_str() : "Graph sans nom",
                      static_cast<void*>(graph));
        if (!Item(menu, label, UI_ICON_GRAPH))
            continue;
        // The relation itself is added only when the menu was opened on it. Otherwise the concept
        // goes in as a standalone node.
        if (isRelation && relation)
            CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
        else if (node)
            *graph->standaloneNodes.Push() = CONCEPT_GRAPH::GetConceptData(graph, node);
    }
    if (!first)
        ImGui::Unindent();
}

void DrawFullMenu(INTERFACEABLE_MENU* menu, INTERFACEABLE* element, CONCEPT* node, RELATION* relation)
{
    MEMORY* memory = menu->owner->memory;
    USER* user = AsUser(element);
    if (relation && !node) {
        // The new concept is kept in node, so the items below that need a concept are already
        // drawn in this same pass.
        if (Item(menu, "Turn to concept"))
            node = GetOrCreateRelationConcept(relation, nullptr);
    } else if (node && !relation) {
        if (Item(menu, "Create kernel"))
            memory->InstantiateAction(node, nullptr);
    }
    // Offered only while the P end is empty. The returned concept is ignored: the call is made for
    // its effect on end 3.
    if (relation && node && !relation->data.P && Item(menu, "Create Packet/Object"))
        CONCEPT::GetSubElement(node, 3, 1);
    // The last argument of SetPending is the end index that RunCommand later passes to SetEnd: 0,
    // 2 or 3. Replacing waits for a second target, while removing the packet happens at once.
    if (relation) {
        if (Item(menu, "Replace ACTOR"))
            menu->SetPending(kCommandReplaceEnd, element, 0);
        if (Item(menu, "Replace TARGET"))
            menu->SetPending(kCommandReplaceEnd, element, 2);
        if (relation->data.P) {
            if (Item(menu, "Replace PACKET"))
                menu->SetPending(kCommandReplaceEnd, element, 3);
            // Replacing the end by none unlinks the packet's record too.
            if (Item(menu, "Remove PACKET"))
                relation->data.SetEnd(3, nullptr);
        }
        // Offered; the probabilities are not changed by hand.
        Item(menu, "Reduce probability");
        Item(menu, "Improve probability");
    }
    if (node) {
        if (Item(menu, "Create child"))
            memory->CreateConcept(node, nullptr, kChildCreationFlags, 1.0f);
        // Item both draws and reports the click, so the test must stand on its left: when it
        // fails, the item is not drawn at all. The other conditional items here are ordered the
        // same way.
        if (IsKindOfSubjectOf(memory, node, AX_groupAction) && Item(menu, "Add Element"))
            menu->SetPending(kCommandAddElement, element);
        if (IsKindOfSubjectOf(memory, node, AX_meanAction) && Item(menu, "Add Meaning"))
            menu->SetPending(kCommandAddMeaning, element);
        if (Item(menu, "Add Parent"))
            menu->SetPending(kCommandAddParent, element);
        // Offered only for a concept at instance level 0 without children; choosing it raises the
        // level to 5.
        if (INTERFACEABLE::GetInstanceLevel(node) == 0 && !CONCEPT::HasChild(node) && Item(menu, "Set as concept (NOT entity)"))
            INTERFACEABLE::SetInstanceLevel(node, kConceptLevel, 0);
    }
    USER* current = CurrentUser(memory);
    // Only for the current user while it still has its default name. The next element clicked
    // becomes the second target, which RestoreUser then takes as the user.
    if (user && user == current && USER::HasDefaultName(current) && Item(menu, "Restore User")) {
        menu->SetPending(kCommandRestoreUser, element);
        PushToast("Clic on your concept!", nullptr);
    }
    // The suffix facet, not the element clicked, becomes the first target, because the association
    // hook is given that one when the command runs.
    INTERFACEABLE* suffix = GetFacet(element, StaticType(ST_WORD_SUFFIX));
    if (suffix && MemoryUiPanelHooks().associateWithSuffix && Item(menu, "Associate with a concept"))
        menu->SetPending(kCommandAssociate, suffix);
    if (user && current && user != current && USER::HasDefaultName(current) && Item(menu, "It's me!", UI_ICON_ITS_ME)) {
        // As "Restore User" does it: the handle leaves the former user, joins
        // this one, and the former user goes.
        ACCESS_STRUCT_t* handle = memory->userAccess;
        // Read before the handle moves, since afterwards Get answers with the new user.
        INTERFACEABLE* former = handle->Get();
        // The handle has to leave its old cluster before it is attached to the chosen user.
        if (handle->cluster)
            INTERFACEABLE::CLUSTER::Remove(handle->cluster, handle, 1, 0);
        INTERFACEABLE::Attach(user, handle, 1);
        SaveUserKey(user->key);
        // Comes last, once the handle has moved and the key is saved. A former user that already
        // shares the chosen user's cluster is kept.
        if (former && former->cluster != user->cluster)
            INTERFACEABLE::Destroy(former);
    }
    // The red applies to the item; GreyText pushes its own colour on top, so the refusal still
    // shows grey. The pop below must run on both paths.
    ImGui::PushStyleColor(ImGuiCol_Text, kMenuRed);
    if (IsProtected(element))
        GreyText("Can't be suppressed");
    else if (Item(menu, "Suppress interfaceable", UI_ICON_SUPPRESS))
        menu->SetPending(kCommandDestroy, element);
    ImGui::PopStyleColor();
    // The element of this menu is the one that absorbs; the second target clicked is the one that
    // is absorbed.
    if (Item(menu, "Absorb another one", UI_ICON_ABSORB))
        menu->SetPending(kCommandAbsorb, element);
    if (Item(menu, "Add link", UI_ICON_LINK))
        AddLinkOrNote(menu, 0);
    if (Item(menu, "Add note", UI_ICON_NOTE))
        AddLinkOrNote(menu, 1);
    // The last argument is true only when the menu stands on the relation itself, and not on a
    // concept that belongs to it.
    if (node || relation)
        DrawAddToGraph(menu, node, relation, relation && static_cast<INTERFACEABLE*>(relation) == element);
    if (node && Item(menu, "Show graph"))
        ShowConceptGraph(menu->owner, node);
}

} // namespace

void DrawConceptContextMenu(INTERFACEABLE_MENU* menu, ImGuiContext* ui, INTERFACEABLE* element)
{
    (void)ui;
    MEMORYGUI* viewer = menu->owner;
    if (!element || IsDestroyedElement(element))
        return;
    // DrawMenuContents may draw two bodies with the same labels in one menu; the element's address
    // keeps their identifiers apart. The early return above comes before this push, so the push
    // and pop stay paired.
    ImGui::PushID(element);
    RELATION* relation = RELATION::GetInterface(element);
    CONCEPT* node = CONCEPT::GetInterface(element);
    const char* name = NameOf(element);
    const TYPE_DESC* type = element->GetType();
    // An unnamed element shows its type's name, or an empty label if the type has none.
    viewer->context.ConceptButton(element, name[0] ? name : (type && type->name ? type->name : ""));
    ImGui::Separator();
    MEMORY* memory = viewer->memory;
    // With no memory, or with kMemoryNoLock set on it, only the element's button is drawn and no
    // command is offered.
    if (memory && !(memory->internalFlags & kMemoryNoLock)) {
        if (viewer->graphMode)
            DrawGraphModeMenu(menu, element, node, relation);
        else
            DrawFullMenu(menu, element, node, relation);
    }
    ImGui::PopID();
}

void INTERFACEABLE_MENU::DrawMenuContents(ImGuiContext* ui)
{
    // Copied before the first body is drawn, so commands chosen there do not affect whether the
    // second body follows.
    INTERFACEABLE* second = secondMenuTarget;
    DrawConceptContextMenu(this, ui, target);
    if (second) {
        ImGui::Separator();
        DrawConceptContextMenu(this, ui, second);
    }
}

void AddLinkOrNote(INTERFACEABLE_MENU* menu, int32_t note)
{
    INTERFACEABLE* element = menu->target;
    MEMORY* memory = element ? INTERFACEABLE::GetMemory(element) : nullptr;
    if (!memory)
        return;
    // An existing ILINK facet is reused; one is created and attached only when the element has
    // none, so later entries gather in the same facet.
    auto* links = static_cast<ILINK*>(GetFacet(element, StaticType(ST_ILINK)));
    if (!links) {
        links = ILINK::Create(memory);
        if (!links)
            return;
        INTERFACEABLE::Attach(element, links, 1);
    }
    LINK_RECORD* entry = links->AddLink();
    if (!entry)
        return;
    constexpr int32_t kEntryNoteBit = 0x2;
    // Sets or clears the note bit alone and keeps the others: flags 0x5 become 0x7 for a note, and
    // 0x7 become 0x5 for a link.
    entry->flags = note ? (entry->flags | kEntryNoteBit) : (entry->flags & ~kEntryNoteBit);
    if (IM_DESC_WINDOW* window = menu->owner->OpenDescWindow(element, 1, -1.0f, -1.0f))
        window->windowFlags |= kDescEntryAdded;
}

//-------------------------------------------------------------------------
// [SECTION] Pending commands
//-------------------------------------------------------------------------

namespace {

// A second target that is no concept refuses the command with a toast.
bool RefusedAsNoConcept(INTERFACEABLE* element, CONCEPT* asConcept)
{
    // A result of true means refused. Callers then return true as well, which ends the command
    // instead of leaving it waiting for another click.
    if (asConcept)
        return false;
    PushToast(CONCEPT::GetInterface(element), "is not a concept...", nullptr);
    return true;
}

void RestoreUser(MEMORY* memory, INTERFACEABLE* chosen)
{
    ACCESS_STRUCT_t* handle = memory ? memory->userAccess : nullptr;
    // Nothing happens when the handle already stands in the chosen element's cluster. An element
    // without a cluster goes on, since null must not pass for the same cluster.
    if (!handle || (chosen->cluster && chosen->cluster == handle->cluster))
        return;
    // The former user is read first because Get gives the new one after the Attach below.
    INTERFACEABLE* former = handle->Get();
    if (handle->cluster)
        INTERFACEABLE::CLUSTER::Remove(handle->cluster, handle, 1, 0);
    INTERFACEABLE::Attach(chosen, handle, 1);
    // The key is read back through the handle, so it is saved only if the chosen element really
    // resolves to a USER.
    if (USER* now = AsUser(handle->Get()))
        SaveUserKey(now->key);
    if (former && former->cluster != chosen->cluster)
        INTERFACEABLE::Destroy(former);
}

// Runs the command; false while it waits (for a target, or for a concept as
// the second target of commands 3 and 4).
bool RunCommand(INTERFACEABLE_MENU* menu, INTERFACEABLE* a, INTERFACEABLE* b)
{
    // A result of true makes RunPendingCommand clear the command, whether it succeeded or was
    // refused; false leaves it pending for a later call.
    MEMORY* memory = menu->owner->memory;
    CONCEPT* ka = CONCEPT::GetInterface(a);
    CONCEPT* kb = CONCEPT::GetInterface(b);
    char text[512];
    switch (menu->pendingCommand) {
    case kCommandRestoreUser:
        // Restoring needs the second target only; the first one plays no part in it.
        if (!b)
            return false;
        RestoreUser(memory, b);
        return true;
    case kCommandReplaceEnd:
        if (!a || !b)
            return false;
        // A second target that is no concept would erase the end: refused.
        if (RefusedAsNoConcept(b, kb))
            return true;
        // The argument is the end index given to SetPending. If the first target has no relation,
        // the command ends without a change.
        if (RELATION* relation = RELATION::GetInterface(a))
            relation->data.SetEnd(menu->commandArgument, kb);
        return true;
    case kCommandAbsorb:
        if (!a || !b)
            return false;
        // The menu tests only its own element for protection, so the one to be absorbed has to be
        // tested here.
        if (IsProtected(b)) {
            PushToast("This concept can't be absorbed.", nullptr);
            return true;
        }
        // The name is formatted before Attach merges the two; a name too long for the buffer is
        // cut.
        std::snprintf(text, sizeof(text), "\"%s\" has been absorbed by", NameOf(b));
        PushToast(text, ka);
        INTERFACEABLE::Attach(a, b, 1);
        return true;
    case kCommandDestroy:
        if (!a)
            return false;
        // Tested again although the menu already did, because the cluster may have been pinned
        // since the item was chosen.
        if (IsProtected(a)) {
            PushToast("This concept can't be destroyed.", nullptr);
            return true;
        }
        // The text uses the name, else the printed relation, else an empty string. It must be
        // finished before Destroy, as it reads from the element.
        if (NameOf(a)[0]) {
            std::snprintf(text, sizeof(text), "\"%s\" has been destroyed!", NameOf(a));
        } else if (RELATION* relation = RELATION::GetInterface(a)) {
            char record[128];
            relation->data.Print(record, sizeof(record));
            std::snprintf(text, sizeof(text), "\"%s\" has been destroyed!", record);
        } else {
            std::snprintf(text, sizeof(text), "\"%s\" has been destroyed!", "");
        }
        PushToast(text, nullptr);
        INTERFACEABLE::Destroy(a);
        return true;
    case kCommandAddElement: {
        // A second target that is no concept gives false here rather than a refusal;
        // RunPendingCommand then drops it and waits for another.
        if (!a || !b || !kb || !ka)
            return false;
        // The added concept is also passed as the word when it is a kind of the word concept;
        // otherwise that argument is null.
        CONCEPT* word = memory->GetAccessConcept(AX_word);
        AddGroupElement(ka, kb, word && CONCEPT::IsA(kb, word) ? word : nullptr, nullptr, 0);
        PushToast(ka, "clusters now", kb);
        return true;
    }
    case kCommandAddMeaning:
        if (!a || !b || !kb || !ka)
            return false;
        AddMeaning(ka, kb, 0);
        PushToast(kb, "has been added to the meanings of", ka);
        return true;
    case kCommandAddParent:
        if (!a || !b)
            return false;
        if (RefusedAsNoConcept(b, kb))
            return true;
        if (ka)
            CONCEPT::AddParent(ka, kb, 1.0f);
        PushToast(kb, "has been added to the parents of", ka);
        return true;
    case kCommandAssociate:
        if (!a || !b)
            return false;
        if (RefusedAsNoConcept(b, kb))
            return true;
        // The hook is tested again at run time, and the variable declared in the condition lives
        // only for this statement.
        if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.associateWithSuffix)
            hooks.associateWithSuffix(a, kb);
        PushToast(kb, "has been associated with", ka);
        return true;
    default:
        // An unknown command counts as finished, so it is cleared instead of being tried again on
        // later calls.
        return true;
    }
}

} // namespace

void RunPendingCommand(MEMORYGUI* viewer)
{
    INTERFACEABLE_MENU* menu = viewer ? viewer->menu : nullptr;
    if (!menu || menu->pendingCommand == kCommandNone)
        return;
    // A target destroyed since it was chosen cancels the command.
    if ((menu->firstTarget && !menu->firstRecord.StillHolds(menu->firstTarget)) ||
        (menu->secondTarget && !menu->secondRecord.StillHolds(menu->secondTarget))) {
        menu->CancelCommand();
        return;
    }
    const int32_t command = menu->pendingCommand;
    // False leaves both targets in place, and the next call tries again. A command that needs only
    // its first target, such as kCommandDestroy, finishes on the first call.
    if (RunCommand(menu, menu->firstTarget, menu->secondTarget)) {
        menu->CancelCommand();
        return;
    }
    // Commands 3 and 4 stay pending after a second target that is no concept.
    if ((command == kCommandAddElement || command == kCommandAddMeaning) && menu->secondTarget &&
        !CONCEPT::GetInterface(menu->secondTarget)) {
        // Only the second target is dropped. The command and its first target remain, so the next
        // concept clicked can still complete it.
        menu->secondTarget = nullptr;
        menu->secondRecord = MENU_TARGET_RECORD{};
    }
}

//-------------------------------------------------------------------------
// [SECTION] Hooks
//-------------------------------------------------------------------------

namespace {

// The memory window draws the menu and runs its commands through the panel
// hooks.
struct INTERFACEABLE_MENU_HOOK_STARTER {
    INTERFACEABLE_MENU_HOOK_STARTER()
    {
        MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
        // The viewer must already have its menu, since it is used here without a test.
        hooks.drawInterfaceableMenu = [](MEMORYGUI* viewer, ImGuiContext* ui) {
            viewer->menu->DrawMenu(ui, "##InterfaceableMenu");
        };
        hooks.runPendingCommand = RunPendingCommand;
    }
};
// The object exists for its constructor, which fills both hooks during static initialization, so
// no other code has to register the menu.
INTERFACEABLE_MENU_HOOK_STARTER g_interfaceableMenuHookStarter;

} // namespace
