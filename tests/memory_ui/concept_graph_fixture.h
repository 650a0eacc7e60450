// Concept graphs on the viewer fixture's memory: relations by their ends,
// graphs of the viewer released before it, and the live record counts of the
// viewer's graph tables.
#pragma once

#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/relation_face.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/inference_records.h"
#include "memory_ui_fixture.h"

#include <vector>

// The network element of a relation in a memory graph, or null.
inline CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM* ElementOf(CONCEPT_GRAPH* graph, const RELATION* relation)
{
    return static_cast<CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM*>(CONCEPT_GRAPH::FindElem(graph, relation));
}

// The inference record found at the relation, or null.
inline CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM* RecordOf(CONCEPT_GRAPH::DEMO_DATA* contents, const RELATION* relation)
{
    for (CONCEPT_GRAPH::DEMO_DATA::INFERENCE_ELEM* record : contents->inferences)
        if (record->foundEntry && record->foundEntry->relation == relation)
            return record;
    return nullptr;
}

class CONCEPT_GRAPH_TEST : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        GraphSrand(1);
    }
    void TearDown() override
    {
        for (CONCEPT_GRAPH* graph : graphs)
            CONCEPT_GRAPH::Destroy(graph);
        graphs.clear();
        MEMORY_UI_TEST::TearDown();
    }

    CONCEPT_GRAPH* Graph(const char* name = nullptr)
    {
        CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewer, name);
        if (graph)
            graphs.push_back(graph);
        return graph;
    }
    // A graph with contents around a first focus concept.
    CONCEPT_GRAPH* ContentsGraph(int32_t mode, CONCEPT* focus)
    {
        CONCEPT_GRAPH* graph = Graph("contents");
        if (!graph)
            return nullptr;
        const int32_t stamp[2] = {0, 0};
        graph->mode = mode;
        graph->contents = new CONCEPT_GRAPH::DEMO_DATA(graph, 0, focus, 0, 0, stamp);
        return graph;
    }

    // A relation made without the memory's duplicate checks, so that two
    // relations may join the same ends.
    RELATION* Relation(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr)
    {
        RELATION_DATA_t record(s, l, t, p, 1.0f, 0);
        return memory->NewRelation(record, 0);
    }

    int32_t TableCount(MEMORYGUI::TABLE table) const { return viewer->tables[table]->elements.count; }

    std::vector<CONCEPT_GRAPH*> graphs;
};
