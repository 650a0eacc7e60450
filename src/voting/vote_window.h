// The run of the vote window: the program's one window, built on the memory
// and run on the calling thread until the user closes it.
#pragma once

#include <cstdint>

struct MEMORY;
struct MEMORY_OPTIONS_t;

// The block reason of the panel, and the window's title.
constexpr const char* kVoteWindowTitle = "Brevanti";

// Builds the memory (name and options as given) and the VOTE_VIEWER's
// electorate in it on a loading thread, while this thread makes the window,
// its OpenGL context and its shaders; before the first frame it waits for the
// load, takes the memory lock and finishes the workbench, then runs
// ViewerMain until the window is closed, deletes the viewer and releases the
// lock. The memory is marked as blocked for writing ("Brevanti", unless a
// block kind is already stored) before the electorate is made. *built
// receives the memory (the caller deletes it). Answers ViewerMain's result: 0
// after a normal run, -1 when the window or its context could not be made.
int32_t RunVoteViewer(const char* memoryName, const MEMORY_OPTIONS_t& options, MEMORY** built);
