// The pool of request buffers: the order of takes and gives, reuse with
// content kept, the scoped buffer, and use from several threads.
#include "core/request_buffer_pool.h"

#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

std::vector<REQUEST_BUFFER*> List(const REQUEST_BUFFER_POOL& pool)
{
    return std::vector<REQUEST_BUFFER*>(pool.buffers.begin(), pool.buffers.end());
}

TEST(RequestBufferPool, TakingFromAnEmptyPoolCreatesBuffers)
{
    REQUEST_BUFFER_POOL pool;
    REQUEST_BUFFER* a = pool.Take();
    REQUEST_BUFFER* b = pool.Take();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.buffers.count, 0);
    for (REQUEST_BUFFER* buffer : {a, b}) {
        EXPECT_EQ(buffer->count, 0);
        EXPECT_EQ(buffer->capacity, kRequestBufferReserve);
    }
    pool.Give(a);
    pool.Give(b);
}

TEST(RequestBufferPool, TakeMovesTheLastIntoTheFirstSlot)
{
    REQUEST_BUFFER_POOL pool;
    REQUEST_BUFFER* a = pool.Take();
    REQUEST_BUFFER* b = pool.Take();
    REQUEST_BUFFER* c = pool.Take();
    struct {
        const char* name;
        std::vector<REQUEST_BUFFER*> gives;
        REQUEST_BUFFER* taken;
        std::vector<REQUEST_BUFFER*> left;
    } cases[] = {
        {"A then B", {a, b}, a, {b}},
        {"A, B then C", {a, b, c}, a, {c, b}},
        {"one only", {c}, c, {}},
    };
    for (const auto& t : cases) {
        for (REQUEST_BUFFER* buffer : t.gives)
            pool.Give(buffer);
        EXPECT_EQ(pool.Take(), t.taken) << t.name;
        EXPECT_EQ(List(pool), t.left) << t.name;
        // Take everything back for the next case.
        while (pool.buffers.count > 0)
            pool.Take();
    }
    pool.Give(a);
    pool.Give(b);
    pool.Give(c);
}

TEST(RequestBufferPool, BufferKeepsItsContent)
{
    REQUEST_BUFFER_POOL pool;
    REQUEST_BUFFER* buffer = pool.Take();
    *buffer->Push() = 0x42;
    pool.Give(buffer);
    REQUEST_BUFFER* again = pool.Take();
    ASSERT_EQ(again, buffer);
    ASSERT_EQ(again->count, 1);
    EXPECT_EQ((*again)[0], 0x42);
    pool.Give(again);
}

TEST(RequestBufferPool, ScopedBufferIsGivenBack)
{
    REQUEST_BUFFER_POOL pool;
    REQUEST_BUFFER* held;
    {
        SCOPED_REQUEST_BUFFER scoped(pool);
        held = scoped.Buffer();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(pool.buffers.count, 0);
    }
    EXPECT_EQ(List(pool), std::vector<REQUEST_BUFFER*>{held});
    EXPECT_EQ(&REQUEST_BUFFER_POOL::Get(), &REQUEST_BUFFER_POOL::Get());
}

struct SHARED_USE {
    REQUEST_BUFFER_POOL* pool;
    std::atomic<int> conflicts{0};
    std::atomic<int> nextMark{1};
};

uint32_t UseThePool(void* argument)
{
    SHARED_USE* use = static_cast<SHARED_USE*>(argument);
    uint8_t mark = static_cast<uint8_t>(use->nextMark++);
    for (int i = 0; i < 2000; ++i) {
        SCOPED_REQUEST_BUFFER scoped(*use->pool);
        REQUEST_BUFFER* buffer = scoped.Buffer();
        // A buffer handed to two threads at once would show another's mark.
        buffer->count = 0;
        for (int k = 0; k < 16; ++k)
            *buffer->Push() = mark;
        platform::YieldThread();
        for (int k = 0; k < buffer->count; ++k)
            if ((*buffer)[k] != mark || buffer->count != 16)
                ++use->conflicts;
    }
    return 0;
}

TEST(RequestBufferPool, ThreadsNeverShareABuffer)
{
    REQUEST_BUFFER_POOL pool;
    SHARED_USE use;
    use.pool = &pool;
    constexpr int kThreads = 4;
    platform::THREAD* threads[kThreads];
    for (auto& thread : threads)
        thread = platform::CreateThread(UseThePool, &use);
    for (auto* thread : threads) {
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(platform::WaitThread(thread, 30000));
        platform::Release(thread);
    }
    EXPECT_EQ(use.conflicts.load(), 0);
    EXPECT_LE(pool.buffers.count, kThreads) << "no more buffers than were ever in use at once";
}

} // namespace
