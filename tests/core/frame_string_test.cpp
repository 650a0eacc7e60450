// Texts on the thread's frame allocator: sizes, formatting and its bound, the
// null format, and the live block that keeps the allocator bound without a
// frame. Every case runs on a thread of its own and gives its allocator back.
#include "core/frame_allocator.h"
#include "core/text.h"

#include "platform/thread.h"
#include "frame_test_helpers.h"
#include "thread_test_helpers.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>

namespace {

TEST(FrameString, CreateOnFrameSizes)
{
    struct Case {
        int32_t n;
        int32_t count;
        int32_t liveBlocks;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {5, 6, 1}, {100, 101, 1}};
    for (const Case& c : cases) {
        OnFreshThread([&] {
            FRAME_SCOPE scope;
            FRAME_ALLOCATOR* a = scope.allocator;
            {
                STRING s = STRING::CreateOnFrame(c.n);
                EXPECT_EQ(s.text.allocator, a) << "n " << c.n;
                EXPECT_EQ(s.text.count, c.count) << "n " << c.n;
                EXPECT_EQ(s.Length(), c.n) << "n " << c.n;
                EXPECT_EQ(a->live, c.liveBlocks) << "n " << c.n;
                EXPECT_EQ(a->openFrames, 1) << "n " << c.n; // a text holds no frame
                for (int32_t i = 0; i < c.count; ++i)
                    EXPECT_EQ(s.text[i], 0) << "n " << c.n << ", char " << i;
            }
            EXPECT_EQ(a->live, 0) << "n " << c.n;
            EXPECT_EQ(a->Used(), 0) << "n " << c.n;
        });
    }
}

TEST(FrameString, CreateOnFrameFormatted)
{
    OnFreshThread([] {
        FRAME_SCOPE scope;
        std::string longText(5000, 'x');
        struct Case {
            const char* name;
            STRING text;
            std::string expected;
        } cases[] = {
            {"number and text", STRING::CreateOnFrameFormatted("%d-%s", 42, "abc"), "42-abc"},
            {"64-bit minimum", STRING::CreateOnFrameFormatted("%" PRId64, INT64_MIN), "-9223372036854775808"},
            {"64-bit hex", STRING::CreateOnFrameFormatted("%" PRIx64, UINT64_C(0x123456789ABCDEF0)),
             "123456789abcdef0"},
            {"Windows-1252 bytes pass", STRING::CreateOnFrameFormatted("%s", "caf\xE9"), "caf\xE9"},
            {"empty result", STRING::CreateOnFrameFormatted("%s", ""), ""},
            {"cut at 4095 characters", STRING::CreateOnFrameFormatted("%s", longText.c_str()),
             std::string(4095, 'x')},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.text.text.allocator, scope.allocator) << c.name;
            EXPECT_EQ(std::string(c.text.c_str()), c.expected) << c.name;
            EXPECT_EQ(c.text.Length(), static_cast<int32_t>(c.expected.size())) << c.name;
        }
    });
}

TEST(FrameString, NullFormatLeavesItEmptyOnTheFrame)
{
    OnFreshThread([] {
        FRAME_SCOPE scope;
        int32_t used = scope.allocator->Used();
        STRING s = STRING::CreateOnFrameFormatted(nullptr);
        EXPECT_EQ(s.text.count, 0);
        EXPECT_EQ(s.text.Data(), nullptr);
        EXPECT_EQ(s.text.allocator, scope.allocator);
        EXPECT_EQ(scope.allocator->live, 0);
        EXPECT_EQ(scope.allocator->Used(), used);
        // The text grows on the frame allocator later.
        s.Assign("later", -1);
        EXPECT_EQ(scope.allocator->live, 1);
        EXPECT_STREQ(s.c_str(), "later");
    });
}

// A text outliving every frame keeps the allocator bound to its thread; the
// next frame release after the text is gone gives it back.
TEST(FrameString, LiveTextKeepsTheAllocatorBound)
{
    OnFreshThread([] {
        FRAME_ALLOCATOR* a;
        {
            STRING text = STRING::CreateOnFrameFormatted("%s", "kept");
            a = static_cast<FRAME_ALLOCATOR*>(text.text.allocator);
            {
                FRAME_SCOPE scope;
                EXPECT_EQ(scope.allocator, a);
            }
            EXPECT_EQ(tlsFrameAllocator, a);
            EXPECT_EQ(a->ownerThread, platform::CurrentThreadId());
            EXPECT_STREQ(text.c_str(), "kept");
        }
        EXPECT_EQ(a->live, 0);
        EXPECT_EQ(tlsFrameAllocator, a);
        {
            FRAME_SCOPE scope;
        }
        EXPECT_EQ(tlsFrameAllocator, nullptr);
        EXPECT_EQ(a->ownerThread, 0u);
    });
}

} // namespace
