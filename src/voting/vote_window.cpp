// The vote window: its run on the memory and its overrides of the viewer's
// window operations (keys, window options).
#include "voting/vote_window.h"

#include "core/log.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "voting/vote_viewer.h"

int32_t RunVoteViewer(MEMORY* memory)
{
    if (memory)
        memory->SetBlockReason(2, kVoteWindowTitle);
    MEMORY_LOCK lock(memory);
    VOTE_VIEWER* viewer = new VOTE_VIEWER(memory);
    // The electorate the workbench starts with, for whoever reads the log
    // (a memory file refused at the load leaves the base memory's).
    LogPrintf("Vote workbench: %d voters, %d options\n", viewer->voterCount, viewer->optionCount);
    const int32_t result = ViewerMain(viewer, kVoteWindowTitle, nullptr, nullptr);
    // The viewer goes before the lock is left: nothing of the window may
    // outlive the lock that its construction and frames ran under.
    delete viewer;
    return result;
}

void VOTE_VIEWER::OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled)
{
    GENERICVIEWER::OnKey(message, key, lparam, keyCode, handled);
    RequestRedraw();
}

void VOTE_VIEWER::PreCreateWindow(int32_t rect[4])
{
    (void)rect;
    pixelFormatOptions |= 0x20;
    // Only the UI pass runs, in the paints and in the ticks' UI frames.
    settings.passFlags = VIEWER_PASS_UI;
}
