// The program's command line (see program_switches.h).
#include "program/program_switches.h"

#include <cstring>

namespace {

// Maps the command line to a single run and prints the usage text. A table pairs each accepted
// spelling with its run; the reader checks the arguments from left to right and stops at the first
// that settles the matter, so nothing after it is examined.
struct KNOWN_SWITCH {
    const char* name;
    PROGRAM_RUN run;
};

// "-UpdateServer" asks for the vote window, as no switch does: the program
// it names is this one, started again by the main tool's server push.
constexpr KNOWN_SWITCH kSwitches[] = {
    {"--agent-tool", PROGRAM_RUN::AGENT_TOOL},
    {"--debug-other-process", PROGRAM_RUN::DEBUGGER},
    {"--help", PROGRAM_RUN::HELP},
    {"-UpdateServer", PROGRAM_RUN::VOTE_WINDOW},
};

} // namespace

PROGRAM_SWITCHES ReadProgramSwitches(int argc, char** argv)
{
    PROGRAM_SWITCHES result;
    // Index 0 is the program's own name; the null test ends the scan at argv's terminator.
    for (int32_t i = 1; i < argc && argv[i]; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-')
            continue;
        const KNOWN_SWITCH* known = nullptr;
        for (const KNOWN_SWITCH& candidate : kSwitches)
            if (std::strcmp(argument, candidate.name) == 0)
                known = &candidate;
        // Order decides: "--help --bogus" gives HELP at 1, "--bogus --help" gives REFUSED at 1. A
        // lone "-" is refused too.
        if (!known)
            return {PROGRAM_RUN::REFUSED, i};
        // Skipped rather than returned, so a later switch still counts: "-UpdateServer --help"
        // gives HELP at 2.
        if (known->run == PROGRAM_RUN::VOTE_WINDOW)
            continue;
        return {known->run, i};
    }
    return result;
}

void PrintProgramUsage(FILE* out)
{
    std::fputs("Usage: brevanta [--agent-tool | --debug-other-process <pid> [<address>] | --help]\n"
               "\n"
               "  (no switch)                   the vote workbench\n"
               "  --agent-tool                  the memory tools (memory viewer, language, behaviour and\n"
               "                                speech panels) on a memory of their own, \"Pemrod\"\n"
               "  --debug-other-process <pid>   the process debugger's watch window on another running\n"
               "                                instance of this program\n"
               "  --help                        this text\n"
               "\n"
               "Settings and data are read from Res/ beside the program; other arguments are ignored.\n",
               out);
}
