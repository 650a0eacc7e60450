// Accumulation graphs: one batch's cumulative welfare curve
// (ACCUMULATION_GRAPH), the list of every graph with its shown subset, and
// the vote cache file "Res/VotingCache.hjon" that keeps graphs between runs.
//
// Index of this file:
// [SECTION] Graphs and their lists
// [SECTION] Vote cache
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"

#include <cstdint>
#include <cstdio>

struct JSON_NODE;

//-------------------------------------------------------------------------
// [SECTION] Graphs and their lists
//-------------------------------------------------------------------------

struct ACCUMULATION_GRAPH {
    // After a batch, 101 values: value i = the number of simulations whose
    // rounded welfare is at least i percent; value 0 = all of them.
    DYN_ARRAY<float> points;
    int32_t shown = 0;          // 1 while the graph is in the shown list
    STRING name;
    STRING description;
    int32_t timeStamp = 0;      // seconds since 1970, set when the batch ends
    float averageWelfare = 0.0f;
    // From a process-wide counter: never reused within a run, never saved;
    // it gives the graph its colour.
    int32_t serial = 0;
    int32_t rule = 0;           // 0 "PLURAL", 1 "BORDA"

    // An empty graph with the next serial number.
    ACCUMULATION_GRAPH();
    ACCUMULATION_GRAPH(const ACCUMULATION_GRAPH&) = delete;
    ACCUMULATION_GRAPH& operator=(const ACCUMULATION_GRAPH&) = delete;
};

// The graphs (owned, in creation order) and the shown ones (not owned, in
// the order they were shown). A graph is in the shown list exactly when its
// shown flag is 1.
struct ACCUMULATION_LISTS {
    DYN_ARRAY<ACCUMULATION_GRAPH*> graphs;
    DYN_ARRAY<ACCUMULATION_GRAPH*> shown;

    ACCUMULATION_LISTS() = default;
    ~ACCUMULATION_LISTS();
    ACCUMULATION_LISTS(const ACCUMULATION_LISTS&) = delete;
    ACCUMULATION_LISTS& operator=(const ACCUMULATION_LISTS&) = delete;
};

// Appends the graph to the list (owned from then on), hidden.
void AppendAccumulation(ACCUMULATION_LISTS* lists, ACCUMULATION_GRAPH* graph);
// Flips the shown flag of graph index: a shown graph leaves the shown list
// (the last entry takes its place), a hidden one is appended to it. The new
// flag; -1 for an index outside the list.
int32_t ToggleAccumulationShown(ACCUMULATION_LISTS* lists, int32_t index);
// Destroys every graph and empties both lists; the number of graphs before.
int32_t ClearAccumulations(ACCUMULATION_LISTS* lists);
// Removes graph index from both lists (each time the last entry takes its
// place) and destroys it. 0 for an index outside the list.
int32_t SuppressAccumulation(ACCUMULATION_LISTS* lists, int32_t index);
// The colour of a series item: CRC-32 of its 4-byte little-endian index or
// serial, OR 0xFF808080 (opaque, no darker than mid-grey).
uint32_t VoteSeriesColour(int32_t index);

//-------------------------------------------------------------------------
// [SECTION] Vote cache
//-------------------------------------------------------------------------

// The cache file beside the executable ("<exe folder>/Res/VotingCache.hjon"),
// made once; "" when the executable's folder cannot be told.
const char* VoteCachePath();
// Writes the cache text of the lists to the stream; 1 when every write succeeded.
int32_t WriteAccumulationCache(const ACCUMULATION_LISTS& lists, std::FILE* stream);
// Writes the cache under a temporary name and renames it over path only
// once complete: a cache that cannot be written leaves the old file intact.
// 1 written; 0 not (logged), and *reason (when given) says why, in a text of
// the calling thread valid until its next save.
int32_t SaveAccumulationCache(const ACCUMULATION_LISTS& lists, const char* path, const char** reason = nullptr);
// Appends the graphs of the cache file; a missing or unreadable file adds
// nothing. The number of graphs read.
int32_t LoadAccumulationCache(ACCUMULATION_LISTS* lists, const char* path);
// Appends one graph per object item of the "accumulations" array node; the
// number of graphs read.
int32_t ReadAccumulations(ACCUMULATION_LISTS* lists, const JSON_NODE* array);
