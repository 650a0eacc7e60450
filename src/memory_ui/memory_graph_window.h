// The memory graph of a concept and the sub-windows of concept graphs: the
// memory graph window gathers a concept's relations into the viewer's
// current memory graph, or makes a new one in its own window.
//
// Drawing thread, under the memory lock.
#pragma once

#include <cstdint>

struct CONCEPT;
struct CONCEPT_GRAPH;
struct MEMORYGUI;

// Adds the concept's shown relations to the viewer's current memory graph
// (as a new focus), or makes a memory graph of the concept and opens it in
// "<memory name>'s Memory Graph ##<number of memory graphs>".
void DrawMemoryGraphWindow(MEMORYGUI* viewer, CONCEPT* node);

// "Show graph": a new plain graph of every relation of the concept (and of
// the relation each inherited one was reached through), opened in a window
// "Relations of <name>" whose title is also the graph's name. Answers the
// graph, or null when none could be made.
CONCEPT_GRAPH* ShowConceptGraph(MEMORYGUI* viewer, CONCEPT* node);

// Opens the graph in a sub-window of the viewer that draws it at full width;
// with releaseOnClose the graph is released when the window closes.
void OpenGraphWindow(MEMORYGUI* viewer, CONCEPT_GRAPH* graph, int releaseOnClose, const char* title);

// Takes the graph out of the viewer's lists and returns it to its pool.
void ReleaseGraph(MEMORYGUI* viewer, CONCEPT_GRAPH* graph);

// After a concept changed its name: every graph of the viewer drops the labels
// it keeps and asks for its contents to be gathered again.
void RebuildViewerGraphs(MEMORYGUI* viewer);

// The stamp of the memory's relation table: its element count and the next
// free identifier of its index.
void RelationTableStamp(MEMORYGUI* viewer, int32_t stamp[2]);

// A new graph of the viewer in the given mode, with contents of the given
// language index focused on node (stamped with the relation table); it joins
// the viewer's created graphs. Null when no graph could be made.
CONCEPT_GRAPH* CreateFocusedGraph(MEMORYGUI* viewer, int32_t mode, int32_t language, CONCEPT* node);
