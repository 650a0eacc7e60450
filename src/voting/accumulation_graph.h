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

#include <cstddef>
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

// Limits of the reader, so that a graph of ten million points is refused at
// once, in bounded memory. A cache larger than kCacheMaxBytes is not read:
// 2 MB hold some 4,000 graphs as the writer lays them out, which the program
// reads and draws within its start (some 7 s of processor time and 470 MB at
// most); each further thousand costs it about 2 s and 70 MB more. A
// graph holds one point per welfare level (kWelfareBinCount); a whole cache
// read at once may make at most kCacheMaxNodes parser nodes (some 2,300
// graphs: a larger cache as the writer lays it out is read graph by graph),
// and a cache read graph by graph kCacheMaxItemNodes per graph.
constexpr size_t kCacheMaxBytes = 2u << 20;
constexpr int32_t kCacheMaxNodes = 1 << 18;
constexpr int32_t kCacheMaxItemNodes = 1024;

// Writes the cache text of the lists to the stream; 1 when every write
// succeeded. A graph holding a value that is not a finite float is left out
// (one log line): the file never holds a value its reader refuses.
int32_t WriteAccumulationCache(const ACCUMULATION_LISTS& lists, std::FILE* stream);
// Writes the cache under a private temporary name and renames it over path
// only once complete: a cache that cannot be written leaves the old file
// intact, and of two saves at once the last complete one wins. 1 written;
// 0 not (logged), and *reason (when given) says why, in a text of the
// calling thread valid until its next save.
int32_t SaveAccumulationCache(const ACCUMULATION_LISTS& lists, const char* path, const char** reason = nullptr);

// What a load found.
struct ACCUMULATION_CACHE_REPORT {
    int32_t read = 0;    // graphs appended
    int32_t dropped = 0; // graphs left out (damaged, too many points, values out of range)
    int32_t mistyped = 0; // graphs kept with a value of the wrong type read as 0
    // 1 when the file holds something the load did not take (a dropped graph,
    // bytes that are no graph, a cut end, a file too large): the next save
    // would lose it, so the file is set aside first (SetAsideDamagedCache).
    int32_t damaged = 0;
    // 1 when the file exists but could not be read (told, with a notice):
    // no save replaces it in this run.
    int32_t unreadable = 0;
};

// Appends the graphs of the cache file; a missing file, or one that is not a
// regular file (logged), adds nothing. A graph that fails a graph's checks is
// left out. A file that does not parse whole but is laid out as the writer
// lays it out is read graph by graph: a damaged graph is dropped and the
// others kept, a cut file keeps the graphs before the cut. Every loss is
// logged. The number of graphs read; report (optional) tells the rest.
int32_t LoadAccumulationCache(ACCUMULATION_LISTS* lists, const char* path, ACCUMULATION_CACHE_REPORT* report = nullptr);
// The same from size bytes of cache text (no NUL needed).
int32_t ReadAccumulationCacheText(ACCUMULATION_LISTS* lists, const char* text, size_t size,
                                  ACCUMULATION_CACHE_REPORT* report);
// Appends one graph per object item of the "accumulations" array node; items
// that fail the checks of a graph are counted in *dropped (optional) and
// left out. The number of graphs read.
int32_t ReadAccumulations(ACCUMULATION_LISTS* lists, const JSON_NODE* array, int32_t* dropped = nullptr,
                          int32_t* mistyped = nullptr);

// Renames the damaged cache at path to "<path>.damaged-YYYYMMDD-HHMMSS" (a
// free name: "-2", "-3"... follow when taken), so that the save that follows
// does not replace it. 1 when set aside (the name in aside, asideSize bytes)
// or when there is no file at path any more; 0 when it could not be moved.
int32_t SetAsideDamagedCache(const char* path, char* aside, size_t asideSize);
