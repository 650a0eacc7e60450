// The program's command line: which run each argument vector asks for.
#include "program/program_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the vector as main receives it: the program's name in slot 0 and a null pointer after the
// last argument, so position 1 is the first real argument. The arguments come by value because the
// insert changes them and the pointers need writable characters that live through the call.
PROGRAM_SWITCHES Read(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "brevanta");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The count leaves out the closing null: {"plain", "--agent-tool"} makes four pointers and a
    // count of 3.
    return ReadProgramSwitches(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(ProgramSwitches, EachArgumentVectorPicksItsRun)
{
    // The position is the index of the argument that decided the run, or 0 when none did. With
    // {"plain", "--verbose", "--agent-tool"} the unknown switch at 2 refuses the run before the
    // known one at 3 counts.
    const struct {
        std::vector<std::string> arguments;
        PROGRAM_RUN run;
        int32_t at;
    } cases[] = {
        {{}, PROGRAM_RUN::VOTE_WINDOW, 0},
        {{"votes.soc", "anything"}, PROGRAM_RUN::VOTE_WINDOW, 0},
        // The main tool's server push starts the program with this one.
        {{"-UpdateServer"}, PROGRAM_RUN::VOTE_WINDOW, 0},
        {{"--agent-tool"}, PROGRAM_RUN::AGENT_TOOL, 1},
        {{"plain", "--agent-tool"}, PROGRAM_RUN::AGENT_TOOL, 2},
        {{"--debug-other-process", "1234"}, PROGRAM_RUN::DEBUGGER, 1},
        {{"--debug-other-process"}, PROGRAM_RUN::DEBUGGER, 1},
        {{"--help"}, PROGRAM_RUN::HELP, 1},
        {{"--help", "--agent-tool"}, PROGRAM_RUN::HELP, 1},
        {{"--agnet-tool"}, PROGRAM_RUN::REFUSED, 1},
        {{"-h"}, PROGRAM_RUN::REFUSED, 1},
        {{"--agent-tool=1"}, PROGRAM_RUN::REFUSED, 1},
        {{"plain", "--verbose", "--agent-tool"}, PROGRAM_RUN::REFUSED, 2},
        {{"-"}, PROGRAM_RUN::REFUSED, 1},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += " " + argument;
        const PROGRAM_SWITCHES switches = Read(c.arguments);
        EXPECT_EQ(switches.run, c.run) << "brevanta" << line;
        EXPECT_EQ(switches.at, c.at) << "brevanta" << line;
    }
}

TEST(ProgramSwitches, TheUsageNamesEverySwitch)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    PrintProgramUsage(out);
    // The stream's buffer and size are settled only by a flush or a close, so the close must come
    // before the string is built. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    const std::string usage(text, size);
    std::free(text);
    for (const char* name : {"--agent-tool", "--debug-other-process <pid>", "--help"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

} // namespace
