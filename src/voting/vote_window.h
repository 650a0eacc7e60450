// The run of the vote window: the program's one window, built on the memory
// and run on the calling thread until the user closes it.
#pragma once

#include <cstdint>

struct MEMORY;
struct MEMORY_OPTIONS_t;

// The block reason of the panel, and the window's title.
constexpr const char* kVoteWindowTitle = "Brevanti";

// The vote workbench's start, in two steps so that the load begins before
// anything the window needs. StartVoteLoad starts a loading thread that
// builds the memory (name and options as given), marks it as blocked for
// writing ("Brevanti", unless a block kind is already stored) and makes the
// VOTE_VIEWER's electorate in it under the memory lock; without a thread the
// load runs on the calling thread before it returns. Every start ends in
// exactly one of RunVoteViewer or EndVoteLoad, which waits for the thread.
struct VOTE_WINDOW_START;
VOTE_WINDOW_START* StartVoteLoad(const char* memoryName, const MEMORY_OPTIONS_t& options);

// Runs the vote window with ViewerMain on the calling thread until it is
// closed. While the window, its OpenGL context and its shaders are made, the
// load goes on; before the first frame the window's thread waits for the
// loading thread, takes the memory lock and finishes the workbench. The
// viewer is deleted before the lock is released. *built receives the memory
// (the caller deletes it); start is ended. Answers ViewerMain's result: 0
// after a normal run, -1 when the window or its context could not be made.
int32_t RunVoteViewer(VOTE_WINDOW_START* start, MEMORY** built);
// Both steps at once.
int32_t RunVoteViewer(const char* memoryName, const MEMORY_OPTIONS_t& options, MEMORY** built);

// Whether the start's load has ended (at once when it ran on the calling
// thread). Any thread.
bool VoteLoadHasEnded(VOTE_WINDOW_START* start);

// Ends a start that will have no window: asks the load to stop at its next
// step (before the memory, between its dump's records, between the data
// set's rows),
// waits for it (bounded steps, as the window does) and drops the workbench.
// *built receives the memory of a load that had ended whole; a load stopped
// before its end leaves nothing half-made: its memory is freed and *built
// receives null.
void EndVoteLoad(VOTE_WINDOW_START* start, MEMORY** built);
