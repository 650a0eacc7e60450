// The behaviour editor window: its list of behaviours kept in step with the
// memory, the combo box and "NEW Behaviour", the behaviour graph with its
// two labels, and the text view of graph mode.
//
// Where things live: the viewer's BEHAVIOUR_EDITOR_STATE holds the list, the
// relation counter (the relation table's next free id when the list was
// built: the list is built again only when the memory made a relation), the
// selection and the rebuild mark of the graph. A BEHAVIOUR's four lists are
// filled by BEHAVIOUR::UpdateGraph: the triggers always, the trigger
// relations, responses and shown links only in graph mode, which is what the
// text view reads.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] List and selection
// [SECTION] Window
// [SECTION] Graph labels
// [SECTION] Text view
// [SECTION] Installation
#include "behaviour/behaviour_editor.h"

#include "behaviour/behaviour_graph.h"
#include "behaviour/graph_editing.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_add_popup.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/viewer_types.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <atomic>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kTriggerLabelColour = 0xFFCCFF00u;
constexpr uint32_t kResponseLabelColour = 0xFF0099FFu;
constexpr uint32_t kTriggerTitleColour = 0xFF334DFFu;
constexpr uint32_t kResponseTitleColour = 0xFF00FFB2u;
// The link categories of sub-action and follow links.
constexpr uint32_t kSituationLinkFlag = 0x400;
constexpr uint32_t kFollowLinkFlag = 0x800;
// The titles of the text view are drawn as if the font's nominal size were this.
constexpr float kTitleNominalSize = 7.0f;
// The editor window's size the first time it shows (at most 80 % of the
// display's each way).
constexpr float kFirstEditorWidth = 900.0f;
constexpr float kFirstEditorHeight = 650.0f;
// Sub-action trees opened one level inside another stop here, should a
// memory hold a cycle of sub-actions.
constexpr int32_t kMaxSubActionDepth = 64;

// Label widths, measured at their first use and kept for the run.
std::atomic<float> g_triggerLabelWidth{0.0f};
std::atomic<float> g_responseLabelWidth{0.0f};

float MeasuredOnce(std::atomic<float>& width, const char* text)
{
    float w = width.load();
    if (w == 0.0f) {
        w = ImGui::CalcTextSize(text).x;
        width.store(w);
    }
    return w;
}

MEMORY* MemoryOfElement(INTERFACEABLE* element)
{
    return element ? INTERFACEABLE::GetMemory(element) : nullptr;
}

bool IsLinkOfKind(RELATION* relation, uint32_t flag, ACCESS_INDEX kind)
{
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    if (!link)
        return false;
    if (link->conceptFlags & flag)
        return true;
    MEMORY* memory = MemoryOfElement(link);
    CONCEPT* cls = memory ? memory->GetAccessConcept(kind) : nullptr;
    return cls && CONCEPT::IsA(link, cls);
}

bool IsSituationLink(RELATION* relation)
{
    return IsLinkOfKind(relation, kSituationLinkFlag, AX_situationAction);
}

bool IsFollowLink(RELATION* relation)
{
    return IsLinkOfKind(relation, kFollowLinkFlag, AX_followAction);
}

// What stands for the relation among other relations' ends: its concept
// face (its link once the face exists), else its link.
INTERFACEABLE* LinkOf(RELATION* relation)
{
    if (!relation)
        return nullptr;
    if (CONCEPT* face = AsConcept(relation))
        return face;
    return relation->data.L;
}

bool Holds(const std::vector<RELATION*>& list, const RELATION* relation)
{
    return std::find(list.begin(), list.end(), relation) != list.end();
}

std::vector<RELATION*> ListOf(const DYN_ARRAY<RELATION*>& array)
{
    return std::vector<RELATION*>(array.begin(), array.end());
}

int32_t RelationNextFree(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    return table && table->idIndex ? table->idIndex->nextFree : 0;
}

// A title of the text view, drawn larger.
void DrawTitle(const char* text, uint32_t colour)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float scale = window->FontWindowScale;
    ImGui::SetWindowFontScale(scale * ImGui::GetFont()->FontSize / kTitleNominalSize);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
    ImGui::SetWindowFontScale(scale);
}

// Whether the behaviour still belongs to the viewer's memory.
bool IsLiveBehaviour(MEMORYGUI* viewer, BEHAVIOUR* behaviour)
{
    if (IsDestroyedElement(behaviour))
        return false;
    CONCEPT* node = BehaviourConcept(behaviour);
    return node && !IsDestroyedElement(node) && MemoryOfElement(node) == viewer->memory;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] List and selection
//-------------------------------------------------------------------------

CONCEPT_GRAPH* BehaviourEditorGraph(MEMORYGUI* viewer)
{
    BEHAVIOUR_EDITOR_STATE* editor = viewer ? viewer->behaviourEditor : nullptr;
    if (!editor)
        return nullptr;
    if (!editor->graph) {
        editor->graph = CONCEPT_GRAPH::Create(viewer, nullptr);
        if (editor->graph) {
            // The viewer ends its graphs with it.
            *viewer->createdGraphs.Push() = editor->graph;
            editor->graph->flags |= kGraphFillWindow;
        }
    }
    return editor->graph;
}

void RebuildBehaviourEditorList(MEMORYGUI* viewer)
{
    BEHAVIOUR_EDITOR_STATE* editor = viewer->behaviourEditor;
    RebuildBehaviourList(viewer, &editor->behaviours);
    const int32_t found = editor->behaviours.IndexOf(editor->selectedBehaviour);
    editor->selectedIndex = found >= 0 ? found : 0;
}

void SelectNewBehaviour(CONCEPT_GRAPH* graph, CONCEPT* target)
{
    auto* viewer = static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(graph->memory));
    BEHAVIOUR_EDITOR_STATE* editor = viewer ? viewer->behaviourEditor : nullptr;
    if (!editor || !target)
        return;
    BEHAVIOUR* behaviour = BEHAVIOUR::GetInterface(target);
    if (!behaviour) {
        behaviour = CreateBehaviour(viewer);
        if (!behaviour)
            return;
        INTERFACEABLE::Attach(target, behaviour, 1);
    }
    editor->selectedBehaviour = behaviour;
    // No relation was made: the list is built again all the same.
    editor->relationCounter = 0;
    editor->rebuildGraph = 1;
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

// Entries destroyed or gone from the memory leave the list; losing the
// selected one falls back to the first.
void CleanList(MEMORYGUI* viewer, BEHAVIOUR_EDITOR_STATE* editor)
{
    for (int32_t i = editor->behaviours.count - 1; i >= 0; --i) {
        if (IsLiveBehaviour(viewer, editor->behaviours[i]))
            continue;
        editor->behaviours.RemoveRangeOrdered(i, 1);
        if (i == editor->selectedIndex) {
            editor->selectedIndex = 0;
            editor->selectedBehaviour = nullptr;
            editor->rebuildGraph = 1;
        } else if (i < editor->selectedIndex) {
            --editor->selectedIndex; // the same entry stays selected
        }
    }
}

bool BehaviourNameOf(void* data, int index, const char** out)
{
    const auto* names = static_cast<const std::vector<std::string>*>(data);
    *out = (*names)[static_cast<size_t>(index)].c_str();
    return true;
}

} // namespace

void DrawBehaviourEditor(MEMORYGUI* viewer, ImGuiContext* ui)
{
    BEHAVIOUR_EDITOR_STATE* editor = viewer ? viewer->behaviourEditor : nullptr;
    CONCEPT_GRAPH* graph = BehaviourEditorGraph(viewer);
    if (!editor || !graph)
        return;
    ImGui::SetCurrentContext(ui);
    CleanList(viewer, editor);
    const int32_t nextFree = RelationNextFree(viewer->memory);
    if (nextFree != editor->relationCounter) {
        RebuildBehaviourEditorList(viewer);
        editor->relationCounter = nextFree;
        if (graph->editingPopup)
            GRAPH_ADD_POPUP::Reset(graph->editingPopup);
        editor->rebuildGraph = 1;
    }
    DYN_ARRAY<BEHAVIOUR*>& list = editor->behaviours;
    const bool hasSelection =
        editor->selectedIndex >= 0 && editor->selectedIndex < list.count && list[editor->selectedIndex] != nullptr;
    // "NEW Behaviour" with nothing listed keeps the popup open until its "OK".
    const bool choosingNew = graph->editingPopup && graph->editingPopup->mode == kAddPopupBehaviourType;
    CONCEPT_GRAPH::SetEditable(graph, (hasSelection || choosingNew) ? 1 : 0);

    // The graph is laid out over the window's size when it is built: a
    // window shown for the first time gets a size to lay it out in, not the
    // few pixels the library gives a window on its first frame before it has
    // measured its content. Later openings keep the size the user gave it.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(std::min(kFirstEditorWidth, display.x * 0.8f),
                                    std::min(kFirstEditorHeight, display.y * 0.8f)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Behaviour Editor")) {
        const ImVec2 start = ImGui::GetCursorPos();
        const ImVec2 size = ImGui::GetWindowSize();
        ImGui::TextUnformatted("Available Behaviours :\t");
        ImGui::SameLine();
        std::vector<std::string> names;
        names.reserve(static_cast<size_t>(list.count));
        for (BEHAVIOUR* behaviour : list) {
            const char* name = behaviour ? INTERFACEABLE::GetName(behaviour) : nullptr;
            names.emplace_back(UiText(name));
        }
        ImGui::PushItemWidth(200.0f);
        const bool chosen = ImGui::Combo("## drives", &editor->selectedIndex, BehaviourNameOf, &names, list.count);
        ImGui::PopItemWidth();
        if (chosen || editor->rebuildGraph) {
            const bool inRange = editor->selectedIndex >= 0 && editor->selectedIndex < list.count;
            editor->selectedBehaviour = inRange ? BEHAVIOUR::Cast(list[editor->selectedIndex]) : nullptr;
            if (chosen)
                editor->rebuildGraph = 1;
        }
        if (!viewer->graphMode) {
            ImGui::SameLine(size.x - 160.0f);
            if (DrawButton(ui, "NEW Behaviour", ImVec2(140.0f, 70.0f))) {
                CONCEPT_GRAPH::SetEditable(graph, 1);
                GRAPH_ADD_POPUP::Open(graph->editingPopup, kAddPopupBehaviourType);
            }
        }
        if (BEHAVIOUR* behaviour = editor->selectedBehaviour) {
            if (editor->rebuildGraph) {
                BEHAVIOUR::UpdateGraph(viewer, graph, behaviour, size.x, size.y);
                editor->rebuildGraph = 0;
            }
            if (viewer->graphMode)
                DrawBehaviourText(viewer, ui, graph, behaviour);
            else
                DrawBehaviourGraphLabels(viewer, ui, graph, behaviour);
        } else if (graph->editingPopup && graph->editingPopup->mode == kAddPopupBehaviourType) {
            // No graph is drawn, so no toolbar draws the popup.
            CONCEPT_GRAPH::DrawAddPopup(graph->editingPopup, ui);
        }
        ImGui::SetCursorPos(start);
    }
    ImGui::End();
}

//-------------------------------------------------------------------------
// [SECTION] Graph labels
//-------------------------------------------------------------------------

void DrawBehaviourGraphLabels(MEMORYGUI* viewer, ImGuiContext* ui, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour)
{
    ImGui::SetCurrentContext(ui);
    const ImVec2 start = ImGui::GetCursorPos();
    const float windowX = ImGui::GetWindowPos().x;
    CONCEPT_GRAPH::Draw(graph, 1.0f);
    const ImVec2 after = ImGui::GetCursorPos();

    DYN_ARRAY<CONCEPT*>& triggers = behaviour->triggers;
    float sumX = 0.0f;
    for (int32_t i = triggers.count - 1; i >= 0; --i) {
        CONCEPT* trigger = triggers[i];
        if (IsDestroyedElement(trigger) || MemoryOfElement(trigger) != viewer->memory) {
            triggers.RemoveAtSwap(i);
            continue;
        }
        sumX += CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, trigger)).x;
    }
    if (triggers.count > 0) {
        const float mean = sumX / static_cast<float>(triggers.count);
        const float width = MeasuredOnce(g_triggerLabelWidth, "TRIGGER EVENT");
        ImGui::SetCursorPos(ImVec2(mean - windowX - width * 0.5f, start.y + 20.0f));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kTriggerLabelColour), "TRIGGER EVENT");
    }
    if (CONCEPT* node = BehaviourConcept(behaviour)) {
        const float x = CONCEPT_GRAPH::C::GetScreenPos(CONCEPT_GRAPH::GetConceptData(graph, node)).x;
        const float width = MeasuredOnce(g_responseLabelWidth, "BEHAVIOUR RESPONSE");
        ImGui::SetCursorPos(ImVec2(x - windowX - width * 0.5f, start.y + 20.0f));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kResponseLabelColour), "BEHAVIOUR RESPONSE");
    }
    ImGui::SetCursorPos(after);
}

//-------------------------------------------------------------------------
// [SECTION] Text view
//-------------------------------------------------------------------------

std::vector<RELATION*> FindSubActions(RELATION* relation, const std::vector<RELATION*>& shownLinks)
{
    std::vector<RELATION*> found;
    INTERFACEABLE* link = LinkOf(relation);
    if (!link)
        return found;
    for (RELATION* k : shownLinks) {
        if (!k || IsDestroyedElement(k) || k->data.S != link || !IsSituationLink(k))
            continue;
        if (RELATION* sub = k->data.T ? RELATION::GetInterface(k->data.T) : nullptr)
            found.push_back(sub);
    }
    return found;
}

std::vector<RELATION*> OrderSubActions(const std::vector<RELATION*>& subActions,
                                       const std::vector<RELATION*>& shownLinks)
{
    if (subActions.size() < 2)
        return subActions;
    std::vector<RELATION*> follows;
    for (RELATION* link : shownLinks)
        if (link && !IsDestroyedElement(link) && IsFollowLink(link))
            follows.push_back(link);
    const auto isTarget = [&](RELATION* sub) {
        for (RELATION* f : follows)
            if (f->data.T == LinkOf(sub))
                return true;
        return false;
    };
    const auto followsAListedOne = [&](RELATION* sub) {
        for (RELATION* f : follows)
            if (f->data.S == LinkOf(sub))
                for (RELATION* other : subActions)
                    if (other != sub && f->data.T == LinkOf(other))
                        return true;
        return false;
    };
    // The chain starts at a target of a follow link that itself follows none
    // of the others (taking the first target, as listed, could start in the
    // middle of the chain and leave its beginning out).
    RELATION* head = nullptr;
    for (RELATION* sub : subActions)
        if (isTarget(sub) && !followsAListedOne(sub)) {
            head = sub;
            break;
        }
    for (size_t i = 0; i < subActions.size() && !head; ++i)
        if (isTarget(subActions[i]))
            head = subActions[i];
    if (!head)
        return subActions;
    // ChainSubActions: from the current one, the relation standing for the
    // subject of a follow link whose target is the current one's link.
    std::vector<RELATION*> ordered{head};
    RELATION* current = head;
    while (ordered.size() < subActions.size()) {
        RELATION* next = nullptr;
        for (RELATION* f : follows) {
            if (f->data.T != LinkOf(current) || !f->data.S)
                continue;
            RELATION* candidate = RELATION::GetInterface(f->data.S);
            if (candidate && Holds(subActions, candidate) && !Holds(ordered, candidate)) {
                next = candidate;
                break;
            }
        }
        if (!next)
            break;
        ordered.push_back(next);
        current = next;
    }
    // Sub-actions the chain did not reach still show, after it, as listed.
    for (RELATION* sub : subActions)
        if (!Holds(ordered, sub))
            ordered.push_back(sub);
    return ordered;
}

void DrawPatternShort(MEMORYGUI_CONTEXT* context, RELATION* relation)
{
    ImGui::TextUnformatted("<");
    int32_t n = 0;
    for (int32_t i = 0; i < 4; ++i)
        n += relation->data.End(i) ? 1 : 0;
    ImGui::PushID(relation);
    for (int32_t i = 0; i < n; ++i) {
        ImGui::SameLine();
        INTERFACEABLE* end = relation->data.End(i);
        ImGui::PushID(i);
        if (end)
            context->ConceptButton(end);
        else
            ImGui::TextUnformatted("NULL");
        ImGui::PopID();
        if (i + 1 < n) {
            ImGui::SameLine();
            ImGui::TextUnformatted(",");
        }
    }
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::TextUnformatted(">");
}

void DrawSubActions(MEMORYGUI_CONTEXT* context, RELATION* relation, const std::vector<RELATION*>& shownLinks,
                    int32_t treeId, int32_t depth, float baseX, std::vector<RELATION*>* visited)
{
    ImGui::SetCursorPosX(baseX + 20.0f * static_cast<float>(depth));
    DrawPatternShort(context, relation);
    visited->push_back(relation);
    const std::vector<RELATION*> subActions = FindSubActions(relation, shownLinks);
    if (subActions.empty() || depth >= kMaxSubActionDepth)
        return;
    ImGui::SetCursorPosX(baseX);
    char header[64];
    std::snprintf(header, sizeof(header), "Show/Hide Sub-Actions ##%d", treeId);
    if (!ImGui::CollapsingHeader(header))
        return;
    const std::vector<RELATION*> ordered = OrderSubActions(subActions, shownLinks);
    for (size_t l = 0; l < ordered.size(); ++l)
        DrawSubActions(context, ordered[l], shownLinks, treeId + static_cast<int32_t>(l) + 1, depth + 1, baseX,
                       visited);
}

void DrawSupplementaryInfo(MEMORYGUI_CONTEXT* context, const std::vector<RELATION*>& shownLinks,
                           const std::vector<RELATION*>& visited)
{
    const char* title = "SUPPLEMENTARY INFORMATIONS";
    const float width = ImGui::CalcTextSize(title).x;
    const float windowWidth = ImGui::GetWindowSize().x;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 50.0f);
    ImGui::SetCursorPosX((windowWidth - width) * 0.5f);
    ImGui::TextUnformatted(title);
    for (RELATION* link : shownLinks) {
        if (!link || IsDestroyedElement(link) || Holds(visited, link) || IsFollowLink(link) || IsSituationLink(link))
            continue;
        ImGui::SetCursorPosX(windowWidth * 0.5f - width);
        DrawPatternShort(context, link);
    }
}

void DrawBehaviourText(MEMORYGUI* viewer, ImGuiContext* ui, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour)
{
    (void)graph;
    ImGui::SetCurrentContext(ui);
    MEMORYGUI_CONTEXT* context = &viewer->context;
    const ImVec2 start = ImGui::GetCursorPos();
    const ImVec2 windowPos = ImGui::GetWindowPos();
    const float w = ImGui::GetWindowSize().x;
    const std::vector<RELATION*> shown = ListOf(behaviour->shownLinks);
    ImDrawList* list = ImGui::GetWindowDrawList();
    std::vector<RELATION*> visited;

    ImGui::Columns(2, "##behaviourText", true);
    ImGui::SetColumnWidth(0, w * 0.5f - 20.0f);
    ImGui::SetCursorPos(ImVec2(start.x + 20.0f, start.y + 100.0f));
    if (behaviour->triggers.count > 0) {
        const ImVec2 title = ImGui::GetCursorScreenPos();
        DrawTitle("TRIGGERING SITUATION", kTriggerTitleColour);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f);
        const float baseX = ImGui::GetCursorPosX() + 20.0f;
        for (int32_t i = 0; i < behaviour->triggerRelations.count; ++i)
            if (RELATION* trigger = behaviour->triggerRelations[i]; trigger && !IsDestroyedElement(trigger))
                DrawSubActions(context, trigger, shown, 200 * i + 200, 0, baseX, &visited);
        list->AddRect(ImVec2(title.x - 5.0f, title.y - 5.0f),
                      ImVec2(windowPos.x + w * 0.5f - 25.0f, ImGui::GetCursorScreenPos().y), kTriggerTitleColour,
                      0.0f, 0, 1.0f);
    }
    ImGui::NextColumn();
    ImGui::SetCursorPos(ImVec2(w * 0.5f + 20.0f, start.y + 100.0f));
    const ImVec2 title = ImGui::GetCursorScreenPos();
    DrawTitle("RESPONSE BEHAVIOUR", kResponseTitleColour);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f);
    for (int32_t j = 0; j < behaviour->responses.count; ++j)
        if (RELATION* response = behaviour->responses[j]; response && !IsDestroyedElement(response))
            DrawSubActions(context, response, shown, 100 * j + 100, 0, w * 0.5f + 20.0f, &visited);
    list->AddRect(ImVec2(title.x - 5.0f, title.y - 5.0f), ImVec2(windowPos.x + w - 5.0f, ImGui::GetCursorScreenPos().y),
                  kResponseTitleColour, 0.0f, 0, 1.0f);
    ImGui::Columns(1);
    DrawSupplementaryInfo(context, shown, visited);
}

//-------------------------------------------------------------------------
// [SECTION] Installation
//-------------------------------------------------------------------------

void InstallBehaviourEditorHooks()
{
    MemoryUiPanelHooks().drawBehaviourEditor = DrawBehaviourEditor;
    SetNewBehaviourHandler(SelectNewBehaviour);
}
