// The memory a graph layout is read against: the inheritance link the
// viewer finds by its name, a cat that likes milk and fish, a fish that
// likes milk, and the memory's viewer object; NewGraph makes the graph named
// "layout" that shows the first relation. The layout folder is the fuzzer's
// scratch folder. Everything goes with the record.
#pragma once

#include "../fuzz_support.h"
#include "behaviour/graph_layout_file.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GRAPH_MEMORY {
    MEMORY memory;
    std::unique_ptr<MEMORYGUI> viewer;
    RELATION* relations[3] = {};
    CONCEPT_GRAPH* graph = nullptr;

    GRAPH_MEMORY()
    {
        SetGraphsDataFolder(fuzz_support::ScratchFolder().c_str());
        MEMORY_LOCK lock(&memory);
        CONCEPT* inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        viewer.reset(new MEMORYGUI(&memory, nullptr));
        CONCEPT* cat = memory.CreateConcept(nullptr, "cat", 0, 1.0f);
        CONCEPT* likes = memory.CreateConcept(nullptr, "likes", 0, 1.0f);
        CONCEPT* milk = memory.CreateConcept(nullptr, "milk", 0, 1.0f);
        CONCEPT* fish = memory.CreateConcept(nullptr, "fish", 0, 1.0f);
        relations[0] = memory.NewRelation(RELATION_DATA_t(cat, likes, milk, nullptr, 1.0f, 0), 0);
        relations[1] = memory.NewRelation(RELATION_DATA_t(cat, likes, fish, nullptr, 0.5f, 0), 0);
        relations[2] = memory.NewRelation(RELATION_DATA_t(fish, likes, milk, nullptr, 0.25f, 0), 0);
    }
    ~GRAPH_MEMORY()
    {
        DestroyGraph();
        viewer.reset();
    }

    // The graph of the previous input goes; the new one is made as the
    // viewer makes it (under the memory lock).
    CONCEPT_GRAPH* NewGraph()
    {
        DestroyGraph();
        MEMORY_LOCK lock(&memory);
        graph = CONCEPT_GRAPH::Create(viewer.get(), "layout");
        fuzz_support::Check(graph != nullptr);
        CONCEPT_GRAPH::GetOrAddElem(graph, relations[0], 1);
        return graph;
    }
    void DestroyGraph()
    {
        if (graph)
            CONCEPT_GRAPH::Destroy(graph);
        graph = nullptr;
    }

    // What names each concept and relation of the memory: its place in its
    // table, its address, its id, whether it is live. Two snapshots differ
    // when an input made, destroyed or replaced an element.
    struct ELEMENT_IDENTITY {
        const void* element;
        int64_t id;
        bool live;
        bool operator==(const ELEMENT_IDENTITY&) const = default;
    };
    std::vector<ELEMENT_IDENTITY> Identities()
    {
        MEMORY_LOCK lock(&memory);
        std::vector<ELEMENT_IDENTITY> identities;
        for (STATIC_TYPE type : {ST_CONCEPT, ST_RELATION})
            if (TYPE_TABLE* table = memory.GetTableFor(StaticType(type)))
                for (int32_t i = 0; i < table->elements.count; ++i) {
                    const void* element = table->elements[i];
                    identities.push_back({element, element ? ElementIdOf(element) : -1, !IsDestroyedElement(element)});
                }
        return identities;
    }
};
