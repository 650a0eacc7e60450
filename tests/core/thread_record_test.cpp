// Thread records and named threads: the start handshake, the per-thread
// record, its copies and thread names.
#include "core/thread_record.h"

#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

using test_threads::TEST_THREAD;

// What a started thread saw of itself, published for the starter.
struct PROBE {
    std::atomic<THREAD_RECORD_t*> record{nullptr}; // published on entry
    platform::EVENT gate{true};                    // the starter lets the function go on
    platform::EVENT done{true};
    THREAD_RECORD_t seenAfterGate{};
    THREAD_RECORD_t copy{};
    THREAD_RECORD_t secondCopy{};
    uint32_t realId = 0;
    char threadName[32] = {};
    uint32_t exitCode = 0;
};

uint32_t ProbeThread(uintptr_t argument)
{
    PROBE* probe = reinterpret_cast<PROBE*>(argument);
    probe->record.store(GetThreadRecord());
    probe->gate.Wait(10000);
    probe->seenAfterGate = *GetThreadRecord();
    GetThreadRecordCopy(&probe->copy);
    GetThreadRecordCopy(&probe->secondCopy);
    probe->realId = platform::CurrentThreadId();
    platform::GetCurrentThreadName(probe->threadName, sizeof probe->threadName);
    uint32_t exitCode = probe->exitCode;
    probe->done.Set();
    return exitCode;
}

// Lets a probe thread finish and waits for its end before the probe goes,
// whichever way the test leaves.
struct PROBE_END {
    PROBE& probe;
    platform::THREAD*& handle;
    ~PROBE_END()
    {
        probe.gate.Set();
        if (handle) {
            platform::WaitThread(handle, 10000);
            platform::Release(handle);
            handle = nullptr;
        }
    }
};

THREAD_RECORD_t* WaitForRecord(PROBE& probe)
{
    for (int i = 0; i < 10000 && !probe.record.load(); ++i)
        platform::SleepMs(1);
    return probe.record.load();
}

TEST(StartNamedThread, ThreadHoldsItsStartDataAndRealIdentity)
{
    struct Case {
        const char* name;
        const char* expectedName; // what Linux keeps
        uint32_t exitCode;
    } cases[] = {
        {"worker", "worker", 7},
        {"exactly15bytes!", "exactly15bytes!", 0},
        {"Brevanta - Memory Update", "Brevanta - Memo", 0xFFFFFFFEu},
        {"MEM - Listening Viewer Thread", "MEM - Listening", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PROBE probe;
        probe.exitCode = c.exitCode;
        platform::EVENT started(true);
        THREAD_RECORD_t record{kThreadIdNotFilled, nullptr, c.name, reinterpret_cast<uintptr_t>(&probe), &started,
                               ProbeThread};
        PROBE_END end{probe, record.handle};

        ASSERT_EQ(StartNamedThread(&record), 1);
        // On return the starter's record holds the thread's real identity and
        // the start event is signalled.
        EXPECT_TRUE(started.IsSet());
        ASSERT_NE(record.handle, nullptr);
        EXPECT_NE(record.threadId, kThreadIdNotFilled);
        EXPECT_EQ(platform::ThreadId(record.handle), record.threadId);
        EXPECT_NE(record.threadId, platform::CurrentThreadId());

        // The thread's own record is complete before its function runs.
        THREAD_RECORD_t* own = WaitForRecord(probe);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->name, c.name);
        EXPECT_EQ(own->argument, reinterpret_cast<uintptr_t>(&probe));
        EXPECT_EQ(own->function, &ProbeThread);
        EXPECT_EQ(own->threadId, record.threadId);
        EXPECT_EQ(own->handle, record.handle);
        EXPECT_EQ(own->startEvent, nullptr); // the starter's event is not kept

        probe.gate.Set();
        ASSERT_TRUE(probe.done.Wait(10000));
        EXPECT_EQ(probe.seenAfterGate.threadId, probe.realId);
        EXPECT_STREQ(probe.threadName, c.expectedName);
        // A started thread's record is already filled: copies add no handle.
        EXPECT_EQ(probe.copy.threadId, record.threadId);
        EXPECT_EQ(probe.copy.handle, record.handle);
        EXPECT_EQ(probe.secondCopy.handle, record.handle);

        ASSERT_TRUE(platform::WaitThread(record.handle, 10000));
        EXPECT_EQ(platform::ThreadExitCode(record.handle), c.exitCode);
    }
}

// Starts a thread from a frame (record and start event) that is gone by the
// time the thread looks at its record.
__attribute__((noinline)) platform::THREAD* StartFromShortLivedFrame(PROBE* probe, const char* name)
{
    platform::EVENT started(true);
    THREAD_RECORD_t record{kThreadIdNotFilled, nullptr, name, reinterpret_cast<uintptr_t>(probe), &started,
                           ProbeThread};
    return StartNamedThread(&record) ? record.handle : nullptr;
}

__attribute__((noinline)) void ScribbleOnStack()
{
    volatile unsigned char junk[4096];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = 0xA5;
}

TEST(StartNamedThread, ThreadDoesNotDependOnTheStartersRecord)
{
    static const char kName[] = "short-lived";
    PROBE probe;
    platform::THREAD* handle = StartFromShortLivedFrame(&probe, kName);
    PROBE_END end{probe, handle};
    ASSERT_NE(handle, nullptr);
    ScribbleOnStack();
    ASSERT_NE(WaitForRecord(probe), nullptr);
    probe.gate.Set();
    ASSERT_TRUE(probe.done.Wait(10000));
    EXPECT_EQ(probe.seenAfterGate.name, kName);
    EXPECT_EQ(probe.seenAfterGate.argument, reinterpret_cast<uintptr_t>(&probe));
    EXPECT_EQ(probe.seenAfterGate.function, &ProbeThread);
    EXPECT_EQ(probe.seenAfterGate.threadId, probe.realId);
}

std::atomic<int> g_noopRuns{0};

uint32_t CountRun(uintptr_t)
{
    g_noopRuns.fetch_add(1);
    return 0;
}

TEST(StartNamedThread, RefusesRecordsItCannotStart)
{
    platform::EVENT started(true);
    THREAD_RECORD_t noFunction{kThreadIdNotFilled, nullptr, "none", 5, &started, nullptr};
    int before = g_noopRuns.load();

    EXPECT_EQ(StartNamedThread(nullptr), 0);
    EXPECT_EQ(StartNamedThread(&noFunction), 0);
    EXPECT_EQ(noFunction.threadId, kThreadIdNotFilled);
    EXPECT_EQ(noFunction.handle, nullptr);
    EXPECT_FALSE(started.IsSet());
    EXPECT_EQ(g_noopRuns.load(), before);
}

// With no time for the handshake the starter gives up whenever the new thread
// has not checked in at once (a few attempts in a hundred); whatever it
// answers must be true: 1 means the function runs once, 0 that it never runs.
TEST(StartNamedThread, GivingUpMeansTheFunctionNeverRuns)
{
    g_noopRuns.store(0);
    int reportedStarted = 0;
    int reportedFailed = 0;
    for (int i = 0; i < 300; ++i) {
        platform::EVENT started(true);
        THREAD_RECORD_t record{kThreadIdNotFilled, nullptr, "hurried", 0, &started, CountRun};
        int result = StartNamedThreadWithin(&record, 0);
        if (result == 1) {
            ++reportedStarted;
            ASSERT_NE(record.handle, nullptr) << "attempt " << i;
            EXPECT_NE(record.threadId, kThreadIdNotFilled) << "attempt " << i;
            EXPECT_TRUE(started.IsSet()) << "attempt " << i;
            EXPECT_TRUE(platform::WaitThread(record.handle, 10000)) << "attempt " << i;
            platform::Release(record.handle);
        } else {
            ++reportedFailed;
            EXPECT_EQ(result, 0) << "attempt " << i;
            EXPECT_EQ(record.handle, nullptr) << "attempt " << i;
            EXPECT_EQ(record.threadId, kThreadIdNotFilled) << "attempt " << i;
            EXPECT_FALSE(started.IsSet()) << "attempt " << i;
        }
    }
    // Abandoned threads end on their own; give them time to (wrongly) run.
    platform::SleepMs(200);
    EXPECT_EQ(g_noopRuns.load(), reportedStarted) << reportedFailed << " abandoned";
}

TEST(GetThreadRecord, FreshThreadHasAnEmptyRecordOfItsOwn)
{
    THREAD_RECORD_t* mine = GetThreadRecord();
    THREAD_RECORD_t* first = nullptr;
    THREAD_RECORD_t* second = nullptr;
    THREAD_RECORD_t seen{};
    TEST_THREAD t([&] {
        first = GetThreadRecord();
        second = GetThreadRecord();
        seen = *first;
    });
    ASSERT_TRUE(t.Join());
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, mine);
    EXPECT_EQ(seen.threadId, kThreadIdNotFilled);
    EXPECT_EQ(seen.handle, nullptr);
    EXPECT_EQ(seen.name, nullptr);
    EXPECT_EQ(seen.argument, 0u);
    EXPECT_EQ(seen.startEvent, nullptr);
    EXPECT_EQ(seen.function, nullptr);
}

TEST(GetThreadRecordCopy, FillsIdAndHandleOnceAndKeepsThem)
{
    THREAD_RECORD_t a{}, b{}, recordAfter{};
    uint32_t realId = 0;
    TEST_THREAD t([&] {
        GetThreadRecordCopy(&a);
        GetThreadRecordCopy(&b);
        recordAfter = *GetThreadRecord();
        realId = platform::CurrentThreadId();
        platform::Retain(a.handle); // kept past the thread's end
    });
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(a.threadId, realId);
    EXPECT_EQ(b.threadId, realId);
    ASSERT_NE(a.handle, nullptr);
    EXPECT_EQ(a.handle, b.handle);
    EXPECT_EQ(recordAfter.threadId, realId);
    EXPECT_EQ(recordAfter.handle, a.handle);
    EXPECT_EQ(platform::ThreadId(a.handle), realId);
    // The retained handle tells that the thread has ended.
    EXPECT_TRUE(platform::WaitThread(a.handle, 10000));
    platform::Release(a.handle);
}

TEST(GetThreadRecordCopy, NullOutputStillFillsTheRecord)
{
    THREAD_RECORD_t after{};
    TEST_THREAD t([&] {
        GetThreadRecordCopy(nullptr);
        after = *GetThreadRecord();
    });
    ASSERT_TRUE(t.Join());
    EXPECT_NE(after.threadId, kThreadIdNotFilled);
    EXPECT_NE(after.handle, nullptr);
}

TEST(SetThreadName, NamesOnlyTheCallingThread)
{
    struct Case {
        const char* label;
        bool useOwnId;      // else the id of another live thread
        bool useNotFilled;  // kThreadIdNotFilled stands for the caller
        const char* name;
        const char* expected;
    } cases[] = {
        {"own id", true, false, "alpha", "alpha"},
        {"own id, long name", true, false, "a name longer than fifteen", "a name longer t"},
        {"not-filled id", false, true, "beta", "beta"},
        {"another thread's id", false, false, "gamma", "before"},
        {"null name", true, false, nullptr, "before"},
    };
    uint32_t otherId = platform::CurrentThreadId();
    for (const Case& c : cases) {
        char name[32] = {};
        TEST_THREAD t([&] {
            platform::SetCurrentThreadName("before");
            uint32_t id = c.useNotFilled ? kThreadIdNotFilled : c.useOwnId ? platform::CurrentThreadId() : otherId;
            SetThreadName(id, c.name);
            platform::GetCurrentThreadName(name, sizeof name);
        });
        ASSERT_TRUE(t.Join()) << c.label;
        EXPECT_STREQ(name, c.expected) << c.label;
    }
}

} // namespace
