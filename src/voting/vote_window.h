// The run of the vote window: the program's one window, built on the memory
// and run on the calling thread until the user closes it.
#pragma once

#include <cstdint>

struct MEMORY;
struct MEMORY_OPTIONS_t;

// The block reason of the panel, and the window's title.
constexpr const char* kVoteWindowTitle = "Brevanti";

// Runs the vote window with ViewerMain on the calling thread until it is
// closed. While the window, its OpenGL context and its shaders are made, a
// loading thread builds the memory (name and options as given), marks it as
// blocked for writing ("Brevanti", unless a block kind is already stored) and
// makes the VOTE_VIEWER's electorate in it under the memory lock; before the
// first frame the window's thread waits for that thread, takes the memory
// lock and finishes the workbench. The viewer is deleted before the lock is
// released. *built receives the memory (the caller deletes it). Answers
// ViewerMain's result: 0 after a normal run, -1 when the window or its
// context could not be made.
int32_t RunVoteViewer(const char* memoryName, const MEMORY_OPTIONS_t& options, MEMORY** built);
