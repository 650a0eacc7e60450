// The module that holds the calling code is the test program itself.
#include "core/own_module.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

TEST(OwnModule, IsTheRunningProgram)
{
    platform::PROCESS_MODULE module{};
    ASSERT_TRUE(GetOwnModuleHandle(&module));

    char exe[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    char resolvedModule[PATH_MAX] = {};
    char resolvedExe[PATH_MAX] = {};
    ASSERT_NE(realpath(module.path, resolvedModule), nullptr) << module.path;
    ASSERT_NE(realpath(exe, resolvedExe), nullptr);
    EXPECT_STREQ(resolvedModule, resolvedExe);

    // The module's base lies below the code it holds.
    EXPECT_LE(module.base, reinterpret_cast<uintptr_t>(&GetOwnModuleHandle));
    EXPECT_FALSE(GetOwnModuleHandle(nullptr));
}

} // namespace
