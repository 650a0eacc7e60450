// The run of the vote window: the program's one window, built on the memory
// and run on the calling thread until the user closes it.
#pragma once

#include <cstdint>

struct MEMORY;

// The block reason of the panel, and the window's title.
constexpr const char* kVoteWindowTitle = "Brevanti";

// Marks the memory as blocked for writing ("Brevanti", unless a block kind is
// already stored), takes the memory lock, builds the VOTE_VIEWER, runs it with
// ViewerMain until its window is closed, deletes it and releases the lock.
// Answers ViewerMain's result: 0 after a normal run, -1 when the window or
// its context could not be made.
int32_t RunVoteViewer(MEMORY* memory);
