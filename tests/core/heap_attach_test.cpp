// Attaching modules to the common heap: the first attach (hook, then the heap
// created anyway), later attaches that only count themselves, and this
// program's own attach at start.
#include "core/heap_attach.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The hook of the record under test: counts its calls and writes a value of
// its own into the heap word, which the attach must overwrite.
MODULE_HEAP_EXPORTS* g_hooked = nullptr;
int g_hookCalls = 0;
COMMON_HEAP g_hookHeap = {nullptr};

void CountingHook()
{
    ++g_hookCalls;
    if (g_hooked)
        g_hooked->commonheap = &g_hookHeap;
}

TEST(HeapAttach, FirstAndLaterModules)
{
    COMMON_HEAP preset = {nullptr};
    struct Case {
        const char* name;
        COMMON_HEAP* word;   // the heap word before the first attach
        bool hook;           // the main module exports the hook
        int modules;         // modules that attach, the main one first
        int expectedHookCalls;
        bool expectNewHeap;  // the word afterwards is a heap made by the attach
    } cases[] = {
        {"word set, with hook", &preset, true, 3, 0, false},
        {"word set, no hook", &preset, false, 2, 0, false},
        {"word 0, with hook", nullptr, true, 3, 1, true},
        {"word 0, no hook", nullptr, false, 1, 0, true},
    };
    for (const Case& c : cases) {
        MODULE_HEAP_EXPORTS exports = {c.word, 0, c.hook ? &CountingHook : nullptr};
        g_hooked = &exports;
        g_hookCalls = 0;

        // The main module's own heap variable is the exported word itself.
        ASSERT_EQ(CommonHeapAttach(&exports, &exports.commonheap), 1) << c.name;
        COMMON_HEAP* heap = exports.commonheap;
        ASSERT_NE(heap, nullptr) << c.name;
        if (c.expectNewHeap) {
            EXPECT_NE(heap, &g_hookHeap) << c.name << ": the hook's word was not overwritten";
        } else {
            EXPECT_EQ(heap, c.word) << c.name;
        }
        EXPECT_EQ(exports.commonheapAttachCount, 1) << c.name;

        COMMON_HEAP* own[4] = {};
        for (int m = 1; m < c.modules; ++m) {
            EXPECT_EQ(CommonHeapAttach(&exports, &own[m]), 1) << c.name << " module " << m;
            EXPECT_EQ(own[m], heap) << c.name << " module " << m;
            EXPECT_EQ(exports.commonheap, heap) << c.name << " module " << m;
            EXPECT_EQ(exports.commonheapAttachCount, m + 1) << c.name << " module " << m;
        }
        EXPECT_EQ(g_hookCalls, c.expectedHookCalls) << c.name;
        g_hooked = nullptr;
    }
}

TEST(HeapAttach, EachFirstAttachMakesItsOwnHeap)
{
    MODULE_HEAP_EXPORTS a = {nullptr, 0, nullptr};
    MODULE_HEAP_EXPORTS b = {nullptr, 0, nullptr};
    COMMON_HEAP* ownA = nullptr;
    COMMON_HEAP* ownB = nullptr;
    ASSERT_EQ(CommonHeapAttach(&a, &ownA), 1);
    ASSERT_EQ(CommonHeapAttach(&b, &ownB), 1);
    EXPECT_EQ(ownA, a.commonheap);
    EXPECT_EQ(ownB, b.commonheap);
    EXPECT_NE(a.commonheap, b.commonheap);
}

TEST(HeapAttach, NoExportsNoHeap)
{
    COMMON_HEAP* own = reinterpret_cast<COMMON_HEAP*>(uintptr_t(1));
    EXPECT_EQ(CommonHeapAttach(nullptr, &own), 0);
    EXPECT_EQ(own, reinterpret_cast<COMMON_HEAP*>(uintptr_t(1)));
}

TEST(HeapAttach, ProgramAttachedAtStart)
{
    EXPECT_NE(g_mainHeapExports.commonheap, nullptr);
    EXPECT_GE(g_mainHeapExports.commonheapAttachCount, 1);
    EXPECT_EQ(g_mainHeapExports.memHook, nullptr);
}

} // namespace
