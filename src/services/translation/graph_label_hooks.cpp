// The translated labels of the memory viewer's concept graphs: each graph
// gets its own label record on its first label, in the graph's language,
// through the viewer's label hook.
#include "memory_ui/panel_hooks.h"
#include "services/translation/concept_labels.h"

namespace {

const char* GraphConceptLabel(void** labels, int32_t language, CONCEPT* node, int32_t* provisional)
{
    if (!labels || !node || language < LABEL_FRENCH || language > LABEL_NONE)
        return nullptr;
    auto* graph = static_cast<CONCEPT_LABELS*>(*labels);
    if (!graph) {
        graph = new CONCEPT_LABELS;
        *labels = graph;
    }
    graph->language = language;
    return GetConceptLabel(graph, node, 0, provisional);
}

void ReleaseGraphConceptLabels(void* labels)
{
    delete static_cast<CONCEPT_LABELS*>(labels);
}

struct GRAPH_LABEL_HOOKS_STARTER {
    GRAPH_LABEL_HOOKS_STARTER()
    {
        MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
        hooks.conceptLabelText = GraphConceptLabel;
        hooks.releaseConceptLabels = ReleaseGraphConceptLabels;
    }
};
GRAPH_LABEL_HOOKS_STARTER g_graphLabelHooksStarter;

} // namespace
