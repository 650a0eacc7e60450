// The planning demo a note's card can show: a small hierarchical plan (a
// macro action of two actions, each of two sub-actions, four traps beside
// them) drawn as a graph, and beside it the graph of its realisation, which
// grows by one planned step a click, or up to the end of the plan.
#pragma once

struct MEMORY;

// Exported demo panel. The plan is built in the memory on the panel's first
// frame for that memory (when the concepts it needs are there).
void MY_LITTLE_PLANIF_Demo(MEMORY* memory);
