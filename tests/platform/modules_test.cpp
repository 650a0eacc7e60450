// Platform modules: read-only mappings, libraries and symbols, and the module
// lists of this process and of another one.
#include "platform/modules.h"

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks the platform's module calls against facts the tests can get for themselves: the program's
// path from /proc, the address of a function compiled into it, and the ELF magic at the start of a
// file or module. ModuleOfAddress gives the reference path and base that the listing of this
// process is compared with. Modules fetches the lists, with id 0 for this process and a child's id
// for a forked copy of it.
std::string ProgramPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Never called: only its address is used, as a place known to lie in the test program's own code.
int LocalFunction()
{
    return 3;
}

// The raw result goes to count, so a failure (-1) can still be told from an empty list, though the
// vector is empty for both. A list is cut at 300 entries.
std::vector<platform::PROCESS_MODULE> Modules(uint32_t processId, int32_t* count)
{
    std::vector<platform::PROCESS_MODULE> modules(300);
    *count = platform::ListProcessModules(processId, modules.data(), 300);
    modules.resize(*count > 0 ? static_cast<size_t>(*count) : 0);
    return modules;
}

TEST(PlatformModules, MapFileReadOnly)
{
    platform::MAPPED_FILE file;
    ASSERT_TRUE(platform::MapFileReadOnly("/proc/self/exe", &file));
    EXPECT_EQ(file.size, std::filesystem::file_size(ProgramPath()));
    // The literal is split because a hex escape takes every hex digit that follows: in "\x7FELF"
    // the E would become part of the escape.
    EXPECT_EQ(std::memcmp(file.data, "\x7F" "ELF", 4), 0);
    platform::UnmapFile(&file);
    EXPECT_EQ(file.data, nullptr);
    EXPECT_EQ(file.size, 0u);

    const char* refused[] = {"/no/such/file", "/", "/dev/null", ""};
    for (const char* path : refused) {
        EXPECT_FALSE(platform::MapFileReadOnly(path, &file)) << path;
        EXPECT_EQ(file.data, nullptr) << path;
    }
}

TEST(PlatformModules, ModuleOfAddress)
{
    platform::PROCESS_MODULE module;
    ASSERT_TRUE(platform::ModuleOfAddress(reinterpret_cast<const void*>(&LocalFunction), &module));
    EXPECT_EQ(std::string(module.path), ProgramPath());
    EXPECT_LE(module.base, reinterpret_cast<uintptr_t>(&LocalFunction));
    // The base is where the file's first byte lies: the ELF header.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(module.base), "\x7F" "ELF", 4), 0);

    int local = 0;
    EXPECT_FALSE(platform::ModuleOfAddress(&local, &module)) << "the stack belongs to no module";
}

TEST(PlatformModules, LibrariesAndSymbols)
{
    // Finds the C library through one of its functions, so the test assumes no library name or
    // path.
    platform::PROCESS_MODULE libc;
    ASSERT_TRUE(platform::ModuleOfAddress(reinterpret_cast<const void*>(&getppid), &libc));
    platform::LIBRARY* library = platform::OpenLibrary(libc.path);
    ASSERT_NE(library, nullptr) << libc.path;
    void* symbol = platform::FindLibrarySymbol(library, "getppid");
    ASSERT_NE(symbol, nullptr);
    // Closes the circle: the symbol found by name is traced back to its module, which must be the
    // library that was opened.
    platform::PROCESS_MODULE owner;
    ASSERT_TRUE(platform::ModuleOfAddress(symbol, &owner));
    EXPECT_STREQ(owner.path, libc.path);
    EXPECT_EQ(platform::FindLibrarySymbol(library, "NoSuchSymbolAnywhere"), nullptr);
    EXPECT_EQ(platform::FindLibrarySymbol(library, ""), nullptr);
    EXPECT_EQ(platform::FindLibrarySymbol(nullptr, "getppid"), nullptr);
    EXPECT_EQ(platform::OpenLibrary("/no/such/library.so"), nullptr);
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<uint32_t>(getpid()));
}

TEST(PlatformModules, ListsTheModulesOfThisProcess)
{
    int32_t count = 0;
    std::vector<platform::PROCESS_MODULE> modules = Modules(0, &count);
    ASSERT_GT(count, 1);
    platform::PROCESS_MODULE program;
    ASSERT_TRUE(platform::ModuleOfAddress(reinterpret_cast<const void*>(&LocalFunction), &program));
    bool found = false;
    for (const auto& module : modules) {
        EXPECT_EQ(module.path[0], '/') << module.path;
        if (std::string(module.path) == ProgramPath()) {
            found = true;
            EXPECT_EQ(module.base, program.base);
        }
    }
    EXPECT_TRUE(found);

    // The list above held more than one module, so a result of 1 here shows the limit at work.
    platform::PROCESS_MODULE one[1];
    EXPECT_EQ(platform::ListProcessModules(0, one, 1), 1) << "never more than the room given";
}

TEST(PlatformModules, ListsTheModulesOfAnotherProcess)
{
    int32_t ownCount = 0;
    std::vector<platform::PROCESS_MODULE> own = Modules(0, &ownCount);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sleep(20); // ended by the parent; ends by itself if nobody does
        _exit(0);
    }
    // The list must be read while the child lives. Killing and reaping come before the assertion,
    // which returns from the test when it fails and would leave the child behind.
    int32_t count = 0;
    std::vector<platform::PROCESS_MODULE> modules = Modules(static_cast<uint32_t>(child), &count);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GT(count, 1);
    // A copy of this process: every module of ours at the same base. The
    // kernel names files by their resolved path, the loader as it found them.
    for (const auto& mine : own) {
        bool found = false;
        for (const auto& module : modules)
            found = found || (std::filesystem::equivalent(module.path, mine.path) && module.base == mine.base);
        EXPECT_TRUE(found) << mine.path;
    }
    // 0x7FFFFFF0 is 2147483632, far above the highest process id Linux gives out.
    EXPECT_EQ(platform::ListProcessModules(0x7FFFFFF0u, modules.data(), 1), -1) << "no such process";
}

} // namespace
