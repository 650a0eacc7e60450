// Helpers of the frame allocator tests: the 16-byte block layout, and a case
// run on a thread of its own (which starts without an allocator).
#pragma once

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// The bytes a block of size bytes takes: a 16-byte header, then the size
// rounded up to 16.
inline int32_t Area(size_t size)
{
    return static_cast<int32_t>(16 + ((size + 15) & ~size_t(15)));
}

inline bool Aligned16(const void* pointer)
{
    return (reinterpret_cast<uintptr_t>(pointer) & 15) == 0;
}

inline void OnFreshThread(std::function<void()> body)
{
    test_threads::TEST_THREAD thread(std::move(body));
    ASSERT_TRUE(thread.Started());
    ASSERT_TRUE(thread.Join(60000));
}
