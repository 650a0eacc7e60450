// The "Behaviour Editor" window of the memory viewer: the behaviours of the
// memory in a combo box, the chosen one as an editable behaviour graph with
// its two labels, "NEW Behaviour", and in graph mode a text view of the
// triggering situation and the response as trees of sub-actions.
//
// The editor's state is the viewer's BEHAVIOUR_EDITOR_STATE
// (memory_ui/memory_gui.h); the behaviours and their graphs come from
// behaviour/behaviour_graph.h. Drawn once a frame on the viewer's thread,
// under the memory lock the viewer holds.
#pragma once

#include <cstdint>
#include <vector>

struct BEHAVIOUR;
struct CONCEPT;
struct CONCEPT_GRAPH;
struct MEMORYGUI;
struct MEMORYGUI_CONTEXT;
struct RELATION;
struct ImGuiContext;

// The whole window, once a frame while the editor is shown.
void DrawBehaviourEditor(MEMORYGUI* viewer, ImGuiContext* ui);

// The editor's graph (made on first use among the viewer's graphs).
CONCEPT_GRAPH* BehaviourEditorGraph(MEMORYGUI* viewer);
// The list built again from the memory; the selection found in it again
// (index 0 when it is gone).
void RebuildBehaviourEditorList(MEMORYGUI* viewer);

// The graph with "TRIGGER EVENT" over its triggers and "BEHAVIOUR RESPONSE"
// over the behaviour's node.
void DrawBehaviourGraphLabels(MEMORYGUI* viewer, ImGuiContext* ui, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour);
// Graph mode: two framed columns of sub-action trees, then the other links.
void DrawBehaviourText(MEMORYGUI* viewer, ImGuiContext* ui, CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour);

// One relation and, under a collapsing header, its sub-actions in order.
void DrawSubActions(MEMORYGUI_CONTEXT* context, RELATION* relation, const std::vector<RELATION*>& shownLinks,
                    int32_t treeId, int32_t depth, float baseX, std::vector<RELATION*>* visited);
// The relations the sub-action links among the shown links give the
// relation: for each <relation's link, a kind of situationAction, X>, the
// relation X stands for; in the shown links' order.
std::vector<RELATION*> FindSubActions(RELATION* relation, const std::vector<RELATION*>& shownLinks);
// The sub-actions in their order of execution: the one whose link is the
// target of a shown follow link and that follows none of the others, then
// each one that follows the last placed (ChainSubActions); those the chain
// does not reach come after it as listed. With no follow link among them,
// the list as it is.
std::vector<RELATION*> OrderSubActions(const std::vector<RELATION*>& subActions,
                                       const std::vector<RELATION*>& shownLinks);
// "<", the relation's ends by index (as many as it has non-null ends; a
// null end as "NULL"), separated by ",", then ">".
void DrawPatternShort(MEMORYGUI_CONTEXT* context, RELATION* relation);
// "SUPPLEMENTARY INFORMATIONS", then every shown link not visited that is
// neither a follow nor a sub-action link.
void DrawSupplementaryInfo(MEMORYGUI_CONTEXT* context, const std::vector<RELATION*>& shownLinks,
                           const std::vector<RELATION*>& visited);

// "NEW Behaviour" done: the target's behaviour (made and attached when it
// has none) becomes the editor's selection, and the list is built again.
void SelectNewBehaviour(CONCEPT_GRAPH* graph, CONCEPT* target);

// Installs the editor's panel hook and the popup's "NEW Behaviour" edit.
void InstallBehaviourEditorHooks();
