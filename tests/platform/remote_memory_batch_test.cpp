// Vectored reads of another process's memory (this one, opened as a target):
// every request of a batch gets what a single read of it would get, an
// unreadable request stops only itself, and batches longer than one system
// call are read whole.
#include "platform/remote_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

class REMOTE_MEMORY_BATCH : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::OpenRemoteProcess(static_cast<uint32_t>(::getpid()), &self), platform::REMOTE_OPEN::Opened);
        // Two pages, the second one given back: a read that runs past the
        // first page's end stops there.
        page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        ASSERT_EQ(::munmap(static_cast<uint8_t*>(pages) + page, page), 0);
        edge = static_cast<uint8_t*>(pages);
        for (size_t i = 0; i < page; ++i)
            edge[i] = static_cast<uint8_t>(i * 7);
    }
    void TearDown() override
    {
        if (edge)
            ::munmap(edge, page);
        platform::CloseRemoteProcess(&self);
    }

    platform::REMOTE_PROCESS_HANDLE self;
    size_t page = 0;
    uint8_t* edge = nullptr;
};

TEST_F(REMOTE_MEMORY_BATCH, EachRequestGetsWhatAReadOfItAloneGets)
{
    static const char text[] = "the target's bytes, read in one call";
    uint8_t buffers[5][64] = {};
    struct {
        const char* what;
        uintptr_t address;
        size_t size;
        size_t expected;
    } cases[] = {
        {"a whole text", reinterpret_cast<uintptr_t>(text), sizeof text, sizeof text},
        {"an unmapped page", 0x1000, 16, 0},
        {"the end of a mapping", reinterpret_cast<uintptr_t>(edge + page - 24), 64, 24},
        {"after the failures", reinterpret_cast<uintptr_t>(edge), 64, 64},
        {"nothing", reinterpret_cast<uintptr_t>(text), 0, 0},
    };
    platform::REMOTE_READ reads[5];
    for (size_t i = 0; i < 5; ++i)
        reads[i] = platform::REMOTE_READ{cases[i].address, buffers[i], cases[i].size, 99};
    platform::ReadRemoteMemoryBatch(self, reads, 5);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(reads[i].got, cases[i].expected) << cases[i].what;
        uint8_t alone[64] = {};
        EXPECT_EQ(platform::ReadRemoteMemory(self, cases[i].address, alone, cases[i].size), cases[i].expected)
            << cases[i].what;
        EXPECT_EQ(std::memcmp(alone, buffers[i], cases[i].expected), 0) << cases[i].what;
    }
}

TEST_F(REMOTE_MEMORY_BATCH, ABatchLongerThanOneCallIsReadWhole)
{
    // More requests than one system call takes, every tenth one unreadable.
    constexpr size_t kCount = 2500;
    std::vector<platform::REMOTE_READ> reads(kCount);
    std::vector<uint8_t> bytes(kCount);
    for (size_t i = 0; i < kCount; ++i)
        reads[i] = platform::REMOTE_READ{i % 10 == 9 ? uintptr_t{0x1000} : reinterpret_cast<uintptr_t>(edge + i % page),
                                         &bytes[i], 1, 99};
    platform::ReadRemoteMemoryBatch(self, reads.data(), kCount);
    for (size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(reads[i].got, i % 10 == 9 ? 0u : 1u) << "request " << i;
        if (i % 10 != 9) {
            ASSERT_EQ(bytes[i], static_cast<uint8_t>((i % page) * 7)) << "request " << i;
        }
    }
}

TEST(RemoteMemoryBatchClosed, AClosedHandleReadsNothing)
{
    platform::REMOTE_PROCESS_HANDLE closed;
    uint8_t byte = 0;
    platform::REMOTE_READ read{reinterpret_cast<uintptr_t>(&byte), &byte, 1, 99};
    platform::ReadRemoteMemoryBatch(closed, &read, 1);
    EXPECT_EQ(read.got, 0u);
}

} // namespace
