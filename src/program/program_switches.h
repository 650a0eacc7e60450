// The program's command line: which of its runs the switches ask for. The
// program takes its settings from the files beside it; a switch only picks
// what runs in place of the vote window.
#pragma once

#include <cstdint>
#include <cstdio>

enum class PROGRAM_RUN : int32_t {
    VOTE_WINDOW, // no switch: the vote workbench
    AGENT_TOOL,  // "--agent-tool": the memory tools on a memory of their own
    DEBUGGER,    // "--debug-other-process <pid> [<address>]"
    HELP,        // "--help": the usage, then exit
    REFUSED,     // an unknown switch: named with the usage, then exit
};

struct PROGRAM_SWITCHES {
    PROGRAM_RUN run = PROGRAM_RUN::VOTE_WINDOW;
    // DEBUGGER: index of the switch in argv (its process id follows it).
    // REFUSED: index of the unknown switch.
    int32_t at = 0;
};

// Reads argv. Plain arguments (not starting with '-') are ignored, as is
// "-UpdateServer", which the main tool's "Push current version to server"
// passes to the program it starts. The first switch that picks a run wins.
PROGRAM_SWITCHES ReadProgramSwitches(int argc, char** argv);

// Writes the usage to out.
void PrintProgramUsage(FILE* out);

// Exit status of a run refused at its start: an unknown switch, or a
// debugger without a target.
inline constexpr int kProgramRefusedStatus = 2;
