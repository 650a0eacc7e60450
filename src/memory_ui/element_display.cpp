// Display callbacks of the element types and the small displays: see
// element_display.h.
//
// The hooks are written into the type descriptors once per process; the two
// button pictures are textures, and a texture belongs to one GL context, so
// they are made once per context (each viewer window has its own) and looked
// up by the context of the viewer that draws.
//
// Index of this file:
// [SECTION] Installation and state
// [SECTION] Cluster header
// [SECTION] Small displays
// [SECTION] Notes and links
// [SECTION] Lists
#include "memory_ui/element_display.h"

#include "core/resource_blob.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/attachment_editors.h"
#include "memory_ui/concept_search.h"
#include "memory_ui/concept_window.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/relation_panels.h"
#include "core/clock.h"
#include "platform/clock.h"
#include "shell/gl/gx_device.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"
#include "shell/viewer/generic_viewer.h"

#include "imgui.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

// Raised here when DrawLockAndNotes sees a lock box change. Nothing in this file clears it, so
// code that wants to know about one draw must reset it before that draw.
int32_t WidgetChangedFlag = 0;

//-------------------------------------------------------------------------
// [SECTION] Installation and state
//-------------------------------------------------------------------------

namespace {

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kMarkColour = 0xFF00FFFFu;
// Shared by the frame of an enabled lock box and the background of an unlocked entry's text input,
// so the two look like one row.
constexpr uint32_t kEntryFrameColour = 0xFF444444u;
constexpr uint32_t kLinkColour = 0xFFFF8080u;

// Adapts a typed display to the untyped hook and drops its result. The cast from void* adjusts no
// address, and DisplayCluster passes a member as INTERFACEABLE*, so an element type hooked this
// way must have that base at its very start.
template <typename T, int32_t (*Draw)(T*)>
void Hook(void* object)
{
    Draw(static_cast<T*>(object));
}

void InstallHook(STATIC_TYPE which, TYPE_OBJECT_HOOK hook)
{
    // A type without a descriptor is skipped silently, and its elements then have no display of
    // their own.
    if (TYPE_DESC* desc = StaticType(which))
        desc->displayHook = hook;
}

// The lexicon's displays are reached through the viewer's hooks, which the
// lexicon fills at start-up: a hook filled after the first frame still counts.
template <void (*MEMORY_UI_PANEL_HOOKS::*Slot)(INTERFACEABLE*)>
void LexiconHook(void* object)
{
    // The slot is a template argument, so each one yields a plain function that fits displayHook.
    // It is read at the call, not at installation, and a null slot draws nothing.
    if (void (*draw)(INTERFACEABLE*) = MemoryUiPanelHooks().*Slot)
        draw(static_cast<INTERFACEABLE*>(object));
}

// Guards the hooks alone. The pictures follow the life of a GL context and have their own check in
// InstallDisplayCallbacks.
std::once_flag g_installOnce;

// The pictures of one GL context.
struct CONTEXT_ICONS {
    // A lookup key, compared by address and not dereferenced here.
    const void* context;
    ICON_TEXTURE kernel;
    ICON_TEXTURE relation;
};
// Guards g_icons. It has to stay held while a result of FindIcons is in use, because that result
// points into the array and a Push may move the entries.
std::mutex g_iconLock;
DYN_ARRAY<CONTEXT_ICONS> g_icons;

// Needs the device's context to be current, since the texture is made in it. A missing resource
// gives the default icon with texture 0, which RightIconButton turns into a text button.
ICON_TEXTURE LoadIcon(GX_DEVICE* device, uint32_t id)
{
    ICON_TEXTURE icon;
    size_t size = 0;
    const uint8_t* png = FindResourceBlob(kIconResourceType, id, &size);
    if (!png)
        return icon;
    const GUI_PNG_TEXTURE& loaded = LoadPngTexture(device, png, size);
    icon.texture = loaded.texture;
    icon.width = loaded.width;
    icon.height = loaded.height;
    return icon;
}

// The caller holds g_iconLock, and the pointer is good for no longer than that lock. Null means
// that no pictures were made for this context yet.
const CONTEXT_ICONS* FindIcons(const void* context)
{
    for (const CONTEXT_ICONS& icons : g_icons)
        if (icons.context == context)
            return &icons;
    return nullptr;
}

ICON_TEXTURE IconOf(MEMORYGUI* viewer, bool kernel)
{
    // A viewer without a window or GL context is an ordinary case here: the empty icon leads to
    // the text button.
    if (!viewer || !viewer->viewer || !viewer->viewer->device.context)
        return {};
    std::lock_guard<std::mutex> guard(g_iconLock);
    const CONTEXT_ICONS* icons = FindIcons(viewer->viewer->device.context);
    if (!icons)
        return {};
    // Returned by value, so the copy is complete before the guard releases the lock.
    return kernel ? icons->kernel : icons->relation;
}

// Its constructor runs during static initialisation and publishes InstallDisplayCallbacks through
// the panel hooks, so the memory window can reach the function through that slot.
struct DISPLAY_HOOK_STARTER {
    DISPLAY_HOOK_STARTER() { MemoryUiPanelHooks().installDisplayCallbacks = InstallDisplayCallbacks; }
};
DISPLAY_HOOK_STARTER g_displayHookStarter;

} // namespace

void InstallDisplayCallbacks(GX_DEVICE* device)
{
    // The hooks are process-wide, so they are installed even when the device is null; the early
    // return for a missing device has to come after this call.
    std::call_once(g_installOnce, [] {
        InstallHook(ST_CLUSTER, Hook<INTERFACEABLE::CLUSTER, DisplayCluster>);
        InstallHook(ST_CONCEPT, Hook<CONCEPT, DisplayConcept>);
        InstallHook(ST_RELATION, Hook<RELATION, DisplayRelation>);
        InstallHook(ST_COMPLETE_RELATION, Hook<COMPLETE_RELATION, DisplayCompleteRelation>);
        InstallHook(ST_MEMORY, Hook<MEMORY, DrawMemoryName>);
        InstallHook(ST_USER, Hook<USER, DrawUserMarks>);
        InstallHook(ST_ILINK, Hook<ILINK, DrawLockAndNotes>);
        InstallHook(ST_IFLOAT, Hook<IFLOAT, DrawFloatAttachment>);
        InstallHook(ST_IPOSITION3D, Hook<IPOSITION3D, DrawPosition3D>);
        InstallHook(ST_ITIME, Hook<ITIME, DrawTimeEditor>);
        InstallHook(ST_IEMOTION, Hook<IEMOTION, DrawEmotionalValues>);
        // The four kinds of word piece share one editor slot.
        for (STATIC_TYPE piece : {ST_WORD_SNIPPET, ST_WORD_PREFIX, ST_WORD_ROOT, ST_WORD_SUFFIX})
            InstallHook(piece, LexiconHook<&MEMORY_UI_PANEL_HOOKS::drawSnippetEditor>);
        InstallHook(ST_ASSOCIATION, LexiconHook<&MEMORY_UI_PANEL_HOOKS::drawAssociations>);
        InstallHook(ST_WORD_TYPE, LexiconHook<&MEMORY_UI_PANEL_HOOKS::displayWordType>);
    });
    // The pictures of the device's context, made once for it (the context
    // is current: the memory window draws inside its viewer's frame).
    if (!device || !device->context)
        return;
    // Held from the lookup to the last load, so two threads cannot both find the context missing
    // and add it twice. On later frames the cost is one short search.
    std::lock_guard<std::mutex> guard(g_iconLock);
    if (FindIcons(device->context))
        return;
    // The entry is registered before its pictures load. If a load fails, the entry stays with
    // texture 0 and is not tried again, so that context keeps its text buttons.
    CONTEXT_ICONS* icons = g_icons.Push();
    icons->context = device->context;
    icons->kernel = LoadIcon(device, kKernelIconResource);
    icons->relation = LoadIcon(device, kRelationIconResource);
}

ICON_TEXTURE KernelIconTexture(MEMORYGUI* viewer)
{
    return IconOf(viewer, true);
}

ICON_TEXTURE RelationIconTexture(MEMORYGUI* viewer)
{
    return IconOf(viewer, false);
}

bool RightIconButton(ICON_TEXTURE icon, const char* fallbackLabel, const char* tip)
{
    const float iconWidth = icon.texture ? static_cast<float>(icon.width) : 32.0f;
    // The offset counts from the window's left edge. A picture 64 wide is drawn 32 wide and starts
    // 64 / 2 + 20 = 52 before the right edge, which leaves 20 free. SameLine needs an item already
    // drawn on the line.
    ImGui::SameLine(ImGui::GetWindowWidth() - (iconWidth / 2.0f + 20.0f));
    // Clears the resting colour alone; the hovered and pressed colours still show, so the button
    // keeps its feedback.
    ImGui::PushStyleColor(ImGuiCol_Button, 0u);
    bool pressed;
    if (icon.texture) {
        // The GL texture name travels as a value inside the pointer-sized ImTextureID; it is not
        // an address.
        const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(icon.texture));
        pressed = ImGui::ImageButton(texture, ImVec2(icon.width / 2.0f, icon.height / 2.0f));
    } else {
        // No picture in this context (no GL device): the same button as text.
        pressed = ImGui::Button(fallbackLabel);
    }
    ImGui::PopStyleColor();
    // Refers to the last item submitted, so no other widget may come between the button and this
    // test.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", UiText(tip));
    return pressed;
}

MEMORYGUI_CONTEXT* GetMemoryGuiState(MEMORY* memory)
{
    // The result points into the viewer and lives no longer than it. The displays take null as the
    // sign to draw nothing and return 0.
    MEMORYGUI* viewer = memory ? FindMemoryGui(memory) : nullptr;
    return viewer ? &viewer->context : nullptr;
}

MEMORYGUI_CONTEXT* GetMemoryGuiState(INTERFACEABLE* element)
{
    if (!element || !element->owner)
        return nullptr;
    MEMORYGUI* viewer = FindMemoryGui(element->owner);
    return viewer ? &viewer->context : nullptr;
}

bool IsReadOnlyMemory(const MEMORY* memory)
{
    // A null memory counts as writable, so callers that need a memory must test for it themselves.
    return memory && (memory->internalFlags & kMemoryNoLock) != 0;
}

//-------------------------------------------------------------------------
// [SECTION] Cluster header
//-------------------------------------------------------------------------

namespace {

bool HasRelationMember(INTERFACEABLE::CLUSTER* cluster)
{
    return INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_RELATION)) != nullptr;
}

bool IsOwnerCluster(INTERFACEABLE::CLUSTER* cluster, MEMORY* memory)
{
    // A memory without an owner access has no owner cluster, so nothing is marked.
    if (!memory || !memory->ownerAccess)
        return false;
    INTERFACEABLE::CLUSTER* owner = memory->ownerAccess->cluster;
    // Two unregistered clusters share the identifier -1: only the same one counts.
    return owner && (owner == cluster || (owner->clusterId != -1 && owner->clusterId == cluster->clusterId));
}

} // namespace

void SetClusterLevelFromUser(INTERFACEABLE::CLUSTER* cluster, int32_t level)
{
    if (!cluster)
        return;
    // Keeps the low 16 bits of the typed number, so 65537 becomes 1. The comparison below uses
    // this reduced value, not the typed one.
    const uint16_t n = static_cast<uint16_t>(level);
    // A relation's level and weight go together; a concept keeps a weight
    // above its level.
    if (HasRelationMember(cluster) || static_cast<float>(n) >= cluster->weight.weight)
        cluster->weight.weight = std::fmax(0.0f, static_cast<float>(n) + 1.0f);
    // Examples: a concept of weight 5 given level 3 keeps weight 5; given level 5 it gets weight
    // 6, because 5 is no longer below the weight. A relation given level 3 gets weight 4 whatever
    // it had.
    cluster->weight.level = n;
    // Comes after both fields are written, because the relation's power is recomputed from the
    // cluster's new state.
    INTERFACEABLE::CLUSTER::RefreshRelation(cluster);
}

void SetClusterWeightFromUser(INTERFACEABLE::CLUSTER* cluster, float weight)
{
    if (!cluster)
        return;
    // A concept may hold a weight freely above its level: level 2 with a typed 5.5 keeps level 2.
    // A relation, or a weight not above the level, takes the other branch, where the weight
    // decides the level.
    if (static_cast<float>(cluster->weight.level) < weight && !HasRelationMember(cluster)) {
        cluster->weight.weight = std::fmax(0.0f, weight);
    } else {
        // The fraction is dropped: a relation given 4.7 gets level 3 and weight 4. A concept of
        // level 2 given 2 gets level 1 and weight 2. Zero is handled apart because 0 - 1 would
        // wrap to 65535 in 16 bits; it gives level 0 and weight 1.
        cluster->weight.level = weight == 0.0f ? 0 : static_cast<uint16_t>(static_cast<int32_t>(weight - 1.0f));
        cluster->weight.weight = std::fmax(0.0f, static_cast<float>(cluster->weight.level) + 1.0f);
    }
    INTERFACEABLE::CLUSTER::RefreshRelation(cluster);
}

int32_t DisplayCluster(INTERFACEABLE::CLUSTER* cluster)
{
    if (!cluster)
        return 0;
    // The cluster's memory is looked up rather than followed as a pointer. A failed lookup gives
    // null, which GetMemoryGuiState turns into a null context.
    MEMORY* memory = vMEMORY::FindMemory(cluster->memory);
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(memory);
    if (!context)
        return 0;
    {
        // The enclosing braces end this scope before the members are drawn, so their widget ids do
        // not nest under the cluster's.
        ID_SCOPE scope(context, kSiteCluster, ScopeKeyOf(cluster));
        if (IsOwnerCluster(cluster, memory)) {
            ImGui::PushStyleColor(ImGuiCol_Text, kMarkColour);
            ImGui::TextUnformatted("Memory Owner!");
            ImGui::PopStyleColor();
        }
        ImGui::Text("Merge Info: [%s]", cluster->weight.level != 0 ? "Model" : "Instance");
        // Serves twice: as the widget flag and, being non-zero, as the test that keeps the setters
        // from running on a read-only memory.
        const ImGuiInputTextFlags readOnly = IsReadOnlyMemory(memory) ? ImGuiInputTextFlags_ReadOnly : 0;
        ImGui::Indent();
        ImGui::PushItemWidth(80.0f);
        char id[48];
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("nMerge:");
        ImGui::SameLine();
        std::snprintf(id, sizeof(id), "##nmerge%p", static_cast<void*>(cluster));
        // InputInt edits a 32-bit copy. The cluster changes through the setter alone, which still
        // finds the old weight to compare the new level with.
        int32_t level = cluster->weight.level;
        if (ImGui::InputInt(id, &level, 1, 100, readOnly) && !readOnly)
            SetClusterLevelFromUser(cluster, level);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("nSee:");
        ImGui::SameLine();
        std::snprintf(id, sizeof(id), "##nsee%p", static_cast<void*>(cluster));
        float weight = cluster->weight.weight;
        if (ImGui::InputFloat(id, &weight, 1.0f, 100.0f, "%.3f", readOnly) && !readOnly)
            SetClusterWeightFromUser(cluster, weight);
        ImGui::PopItemWidth();
        ImGui::Unindent();
    }
    // Each member's own display, in member order. A display may destroy
    // members (a deleted note's window, a closed list): the count is read
    // again at every step.
    for (int32_t i = 0; i < cluster->members.count; ++i) {
        INTERFACEABLE* member = cluster->members[i];
        // A member that no longer names this cluster as its own is passed over.
        if (!member || member->cluster != cluster)
            continue;
        TYPE_DESC* type = member->GetType();
        // The hook gets the element as an untyped pointer, and Hook casts it back to the type it
        // was installed for. The member may be gone after the call, so it must not be touched
        // again.
        if (type && type->displayHook)
            type->displayHook(member);
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Small displays
//-------------------------------------------------------------------------

int32_t DrawMemoryName(MEMORY* memory)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(memory);
    if (!context)
        return 0;
    ID_SCOPE scope(context, kSiteMemoryName, ScopeKeyOf(memory));
    char title[300];
    // The title holds 299 characters, so a name longer than 290 is cut after the 9 of the prefix.
    std::snprintf(title, sizeof(title), "MEMORY : %s", memory->name.c_str());
    if (ImGui::CollapsingHeader(UiText(title)))
        DrawMemoryBlockWindow(context->owner->filterWindow, context->ui, 300.0f);
    return 1;
}

int32_t DrawUserMarks(USER* user)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(user);
    if (!context)
        return 0;
    MEMORY* memory = INTERFACEABLE::GetMemory(user);
    ID_SCOPE scope(context, kSiteUserMarks, ScopeKeyOf(user));
    // Compares addresses, so the mark goes to the very object the memory's user access yields, not
    // to another user that looks the same.
    if (memory && memory->userAccess && memory->userAccess->Get() == user) {
        ImGui::PushStyleColor(ImGuiCol_Text, kMarkColour);
        ImGui::TextUnformatted("Current User!");
        ImGui::PopStyleColor();
    }
    ImGui::TextUnformatted("Bugs/feature in progress :");
    ImGui::Indent();
    // The slot is optional: while it is null, the heading stands alone.
    if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.drawUserNotes)
        hooks.drawUserNotes(context->owner, CONCEPT::GetInterface(user));
    ImGui::Unindent();
    return 1;
}

int32_t DrawFloatAttachment(IFLOAT* value)
{
    // The context serves purely as a test here: without a viewer for the value's memory nothing is
    // drawn.
    if (!GetMemoryGuiState(value))
        return 0;
    ImGui::Text("float = %f", static_cast<double>(value->value));
    return 1;
}

int32_t DrawPosition3D(IPOSITION3D* position)
{
    if (!GetMemoryGuiState(position))
        return 0;
    ImGui::Text("Position 3D : %g/%g/%g", position->x, position->y, position->z);
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Notes and links
//-------------------------------------------------------------------------

namespace {

// Flag bits of a link entry.
constexpr int32_t kEntryLocked = 0x1;
// Together with kEntryLocked this gives four displays: 0 is an editable link, 1 a link to click, 2
// an editable note, 3 a note shown as wrapped text.
constexpr int32_t kEntryNote = 0x2;

// The entry's text input. The text is edited in a buffer of the longest
// entry and stored back whole, so the entry's count always follows what is
// typed (a copy or a save by the count keeps all of it).
bool EditEntryText(LINK_RECORD* entry, ImGuiInputTextFlags flags)
{
    char text[kLinkTextMax + 1];
    // A stored text longer than kLinkTextMax is cut in the buffer, and the cut reaches the entry
    // once the user edits it.
    std::snprintf(text, sizeof(text), "%s", entry->text.c_str());
    char id[32];
    std::snprintf(id, sizeof(id), "##%p", static_cast<void*>(entry));
    // True means that the entry's text was changed and stored; the caller uses it to drop the
    // new-entry marker.
    if (!InputTextAnsi(id, text, sizeof(text), flags) || (flags & ImGuiInputTextFlags_ReadOnly))
        return false;
    entry->text.Assign(text, -1);
    return true;
}

} // namespace

uint32_t NewEntryMarkerColour(int64_t milliseconds)
{
    const double v = std::sin(static_cast<double>(milliseconds) / 180.0);
    // Maps the sine from -1..1 to 0..128, so one full cycle lasts about 1131 milliseconds.
    const uint32_t w = static_cast<uint32_t>((v + 1.0) * 128.0 / 2.0);
    // 257 is 0x101, so w is taken from the red and green bytes at once while blue and alpha stay
    // full. At 0 ms w is 64 and the colour is 0xFFFFBFBF; at the peak w is 128 and it is
    // 0xFFFF7F7F. As w stays below 256, no byte borrows from the next.
    return 0xFFFFFFFFu - w * 257u;
}

int32_t DrawLockAndNotes(ILINK* links)
{
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(links);
    if (!context)
        return 0;
    const bool readOnly = IsReadOnlyMemory(INTERFACEABLE::GetMemory(links));
    ID_SCOPE scope(context, kSiteNotes, ScopeKeyOf(links));
    // The description window of the same cluster, needed for the new-entry marker; it may be null,
    // for example when the notes are drawn outside such a window.
    IM_DESC_WINDOW* window = IM_DESC_WINDOW::Cast(links);
    const bool deleting = ImGui::GetIO().KeyCtrl && !readOnly;
    for (int32_t i = 0; i < links->links.count; ++i) {
        LINK_RECORD* entry = links->links[i];
        char id[48];
        if (deleting) {
            std::snprintf(id, sizeof(id), "X##%p", static_cast<void*>(entry));
            if (ImGui::Button(id)) {
                // The list owns its entries, so the record is freed and its slot removed together.
                // The loop then stops, because the rest of the body would use the freed entry; the
                // remaining entries appear again at the next frame.
                delete entry;
                links->links.RemoveRangeOrdered(i, 1);
                break;
            }
            ImGui::SameLine();
        }
        std::snprintf(id, sizeof(id), "%p%s", static_cast<void*>(&entry->flags), "Locked");
        // The box edits a copy, so the other bits of flags are out of its reach. Locking a note
        // takes flags from 2 to 3, and unlocking takes them back to 2.
        int32_t locked = (entry->flags & kEntryLocked) ? 1 : 0;
        CHECKBOX_DESC_t box;
        box.Init();
        box.label = "";
        box.idText = id;
        box.value = &locked;
        box.enabledFrameColour = kEntryFrameColour;
        box.flags |= CHECKBOX_ENABLED_FRAME_COLOUR;
        if (readOnly)
            box.flags |= CHECKBOX_DISABLED;
        if (CheckboxFromDesc(nullptr, box) && !readOnly) {
            entry->flags = locked ? (entry->flags | kEntryLocked) : (entry->flags & ~kEntryLocked);
            WidgetChangedFlag = 1;
        }
        ImGui::SameLine();
        // Reads the flags after the box may have changed them, so the row switches between text
        // and input in the same frame.
        if ((entry->flags & kEntryLocked) && (entry->flags & kEntryNote)) {
            ImGui::TextWrapped("Note : %s", UiText(entry->text.c_str()));
        } else if (entry->flags & kEntryLocked) {
            ImGui::PushStyleColor(ImGuiCol_Text, kLinkColour);
            std::snprintf(id, sizeof(id), "##link%p", static_cast<void*>(entry));
            // Selectable takes its id from its text, so two links with the same text would clash
            // without the entry's address pushed here.
            ImGui::PushID(id);
            if (ImGui::Selectable(UiText(entry->text.c_str())))
                OpenLink(entry);
            ImGui::PopID();
            ImGui::PopStyleColor();
        } else {
            ImGui::PushStyleColor(ImGuiCol_FrameBg, kEntryFrameColour);
            const bool edited = EditEntryText(entry, readOnly ? ImGuiInputTextFlags_ReadOnly : 0);
            // Popped straight after the input, so the marker beside it and the next row keep the
            // normal frame colour.
            ImGui::PopStyleColor();
            // The marker of a new entry stays until its text is first edited.
            if (edited && window)
                window->windowFlags &= ~kDescEntryAdded;
            // The flag belongs to the window, not to an entry, so while it is set an unlocked
            // entry shows the marker whichever entry was added.
            if (window && (window->windowFlags & kDescEntryAdded)) {
                ImGui::SameLine();
                // 1000 units per second turn the counter into the milliseconds that
                // NewEntryMarkerColour expects.
                ImGui::PushStyleColor(ImGuiCol_Text, NewEntryMarkerColour(CounterToUnits(platform::PerformanceCounter(), 1000)));
                ImGui::TextUnformatted((entry->flags & kEntryNote) ? "<<< NOTE" : "<<< LINK");
                ImGui::PopStyleColor();
            }
        }
    }
    // Counted after a possible deletion, so the hint vanishes in the same frame as the last entry.
    if (links->links.count > 0)
        ImGui::TextUnformatted("(Press CTRL to delete a NOTE or a LINK)");
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Lists
//-------------------------------------------------------------------------

namespace {

// A template because an array of CONCEPT* does not convert to an array of INTERFACEABLE*, although
// the single pointers do.
template <typename T>
void DrawElementList(MEMORYGUI_CONTEXT* context, const char* label, T* const* elements, int32_t count)
{
    if (!context)
        return;
    // Keyed by the address of the array, so lists with the same label but different arrays keep
    // separate widget ids.
    ID_SCOPE scope(context, kSiteConceptList, ScopeKeyOf(elements));
    // An empty list ends here without reading elements, so a null array with count 0 is allowed.
    if (count <= 0) {
        ImGui::Text("No %s ...", UiText(label));
    } else if (count == 1) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(UiText(label));
        ImGui::SameLine();
        context->ConceptButton(elements[0]);
    } else if (ImGui::CollapsingHeader(UiText(label))) {
        ImGui::Indent();
        for (int32_t i = 0; i < count; ++i)
            context->ConceptButton(elements[i]);
        ImGui::Unindent();
    }
}

} // namespace

void DrawConceptList(MEMORYGUI_CONTEXT* context, const char* label, INTERFACEABLE* const* elements, int32_t count)
{
    DrawElementList(context, label, elements, count);
}

void DrawConceptList(MEMORYGUI_CONTEXT* context, const char* label, const DYN_ARRAY<CONCEPT*>& concepts)
{
    DrawElementList(context, label, concepts.data, concepts.count);
}

void DrawPatternEnds(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* pattern)
{
    if (!context || !pattern)
        return;
    ID_SCOPE scope(context, kSiteRelationEnds, ScopeKeyOf(pattern));
    // An empty item opens the line; without it the first SameLine in the loop would place the
    // buttons beside whatever was drawn before.
    ImGui::TextUnformatted("");
    INTERFACEABLE* ends[4] = {pattern->S, pattern->L, pattern->T, pattern->P};
    int32_t set = 0;
    for (INTERFACEABLE* end : ends)
        set += end ? 1 : 0;
    for (int32_t i = 0; i < set; ++i) {
        ImGui::SameLine();
        context->ConceptButton(ends[i]);
        ImGui::SameLine();
        ImGui::TextUnformatted("  ");
    }
}

void DrawRelationEnds(MEMORYGUI_CONTEXT* context, RELATION* relation)
{
    if (relation)
        DrawPatternEnds(context, &relation->data);
}
