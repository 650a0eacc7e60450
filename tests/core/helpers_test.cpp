// Small generic helpers: gnome sort, float maximum, range draws, power-of-two
// rounding, masks, scope guards, the inline word list, list helpers, the
// owned-pointer list, record initialisers and the viewer's stepped parameter.
#include "core/bit_helpers.h"
#include "core/common_heap.h"
#include "core/inline_words.h"
#include "core/list_helpers.h"
#include "core/owned_ptr_array.h"
#include "core/random_range.h"
#include "core/record_init.h"
#include "core/scope_guards.h"
#include "core/sorting.h"
#include "core/viewer_param.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Sorting and scanning
//-------------------------------------------------------------------------

struct KEYED {
    int key;
    int tag; // order of creation, to see stability
};

// Returns nonzero only when the left key is strictly greater. Equal keys give 0, so the sort has
// no cause to swap them, and the stability check below rests on that. The arguments are addresses
// of slots, not of records, which is what makes the neighbour check possible.
int KeyGreater(KEYED* const* left, KEYED* const* right)
{
    // Neighbours only: the right one is always the next slot.
    EXPECT_EQ(right, left + 1);
    return (*left)->key > (*right)->key;
}

TEST(GnomeSort, SortsAndKeepsEqualElementsInOrder)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
    } cases[] = {
        {"3 1 2", {3, 1, 2}},
        {"empty", {}},
        {"one element", {7}},
        {"already sorted", {1, 2, 3, 4}},
        {"reversed", {5, 4, 3, 2, 1}},
        {"equal keys among others", {2, 1, 2, 1, 2, 0, 1}},
        {"all equal", {4, 4, 4}},
    };
    for (const Case& c : cases) {
        std::vector<KEYED> records;
        for (size_t i = 0; i < c.keys.size(); ++i)
            records.push_back({c.keys[i], static_cast<int>(i)});
        // The pointers are taken only once records is complete, because a push_back that
        // reallocates would leave earlier pointers dangling.
        std::vector<KEYED*> items;
        for (KEYED& r : records)
            items.push_back(&r);
        GnomeSortPointers(items.data(), static_cast<int32_t>(items.size()), KeyGreater);

        ASSERT_EQ(items.size(), c.keys.size()) << c.what;
        // Starting at 1 compares each slot with the one before it, and the empty and one-element
        // lists skip the loop without computing size() - 1, which would wrap for an empty list.
        for (size_t i = 1; i < items.size(); ++i) {
            EXPECT_LE(items[i - 1]->key, items[i]->key) << c.what << " at " << i;
            if (items[i - 1]->key == items[i]->key) {
                // The strict comparison also catches a pointer that was duplicated during the
                // moves, since one record in two slots would have equal tags.
                EXPECT_LT(items[i - 1]->tag, items[i]->tag) << c.what << ": equal keys out of order at " << i;
            }
        }
    }

    // The worked case, by value.
    int three = 3, one = 1, two = 2;
    int* values[] = {&three, &one, &two};
    // The order is decided by the pointed-to numbers, never by the addresses. From 3 1 2, 3 passes
    // 1 to give 1 3 2, then passes 2 to give 1 2 3.
    GnomeSortPointers<int>(values, 3, [](int* const* l, int* const* r) { return **l > **r ? 1 : 0; });
    EXPECT_EQ(values[0], &one);
    EXPECT_EQ(values[1], &two);
    EXPECT_EQ(values[2], &three);
}

TEST(MaxOfFloats, LargestOrTheStartValue)
{
    // Built from its bits because the table compares with exact equality, while the decimal form
    // on the next line is matched only to within a few representable steps.
    const float start = std::bit_cast<float>(0xFEB0DE65u);
    EXPECT_FLOAT_EQ(start, -1.1754943e38f);
    // The start value acts as a floor: -3e38 is the largest entry of its list, yet the result is
    // the start value, as all entries lie below it. Nine values leave one over after two groups of
    // four, so the last case fails if the remainder is skipped.
    struct Case {
        const char* what;
        std::vector<float> values;
        float expected;
    } cases[] = {
        {"empty", {}, start},
        {"all below the start value", {-FLT_MAX, -3e38f}, start},
        {"one value", {-5}, -5},
        {"three", {1, 5, 3}, 5},
        {"largest in the tail after the four-lane part", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
        {"largest in lane 3", {1, 2, 3, 40, 5, 6, 7, 8}, 40},
        {"largest first", {100, -1, -2, -3, -4, -5}, 100},
        {"negatives", {-7, -3, -9, -4, -8}, -3},
        {"NaN is passed over", {1, NAN, 3, NAN, 2}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxOfFloats(c.values.data(), static_cast<int32_t>(c.values.size())), c.expected) << c.what;
    // The count of 4 is deliberate: the null pointer alone must lead to the start value, before
    // any element is read.
    EXPECT_EQ(MaxOfFloats(nullptr, 4), start) << "null array";
}

//-------------------------------------------------------------------------
// Draws, powers of two, masks
//-------------------------------------------------------------------------

TEST(RandomRange, WorkedCasesAndBounds)
{
    uint32_t state = 77;
    EXPECT_EQ(RandomRange(5, 5, state), 5);
    EXPECT_EQ(state, 77u) << "an empty range does not step the state";

    // With a state of 0 the multiplied part vanishes, so the next state is just the added
    // constant, 2531011.
    state = 0;
    EXPECT_EQ(RandomRange(0, 10, state), 6); // (2531011 >> 8) = 9886, 9886 % 10 = 6
    EXPECT_EQ(state, 2531011u);
    // The step is computed in 64 bits and masked, which gives the same result as 32-bit
    // wraparound. Here next is 505908858; shifted right by 8 it is 1976206, whose remainder by
    // 1000 is 206, so the draw is 306.
    uint32_t next = static_cast<uint32_t>((2531011ull * 214013ull + 2531011ull) & 0xFFFFFFFFull);
    EXPECT_EQ(RandomRange(100, 1100, state), 100 + static_cast<int32_t>((next >> 8) % 1000));
    EXPECT_EQ(state, next);

    // The upper bound is exclusive, so {0, 1} can only yield 0. The last range is 4294967295 wide,
    // which does not fit a signed 32-bit difference.
    struct Case {
        int32_t a, b;
    } cases[] = {{0, 1}, {0, 2}, {-10, 10}, {-300, -200}, {0, 1 << 24}, {INT32_MIN, INT32_MAX}};
    for (const Case& c : cases) {
        // Each range restarts from the same seed, so a failing draw can be reproduced.
        uint32_t s = 12345;
        for (int i = 0; i < 1000; ++i) {
            int32_t r = RandomRange(c.a, c.b, s);
            ASSERT_GE(r, c.a) << "range [" << c.a << ", " << c.b << ")";
            ASSERT_LT(r, c.b) << "range [" << c.a << ", " << c.b << ")";
        }
    }
}

TEST(NextPowerOfTwo, Rounding)
{
    // A power of two maps to itself and other values go up: 2205 lies above 2048 and becomes 4096.
    // A result of 0 stands both for an input of 0 and for one too large to round, so a caller
    // cannot tell these apart from the result alone.
    struct Case {
        uint32_t n, expected;
    } cases[] = {{1, 1},          {2, 2},          {3, 4},           {2205, 4096}, {4096, 4096},
                 {4097, 8192},    {0x80000000u, 0x80000000u},       {0x7FFFFFFFu, 0x80000000u},
                 {0x80000001u, 0}, // no 32-bit power of two is large enough
                 {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << "n = " << c.n;
}

TEST(Mask64, AndWordByWord)
{
    MASK64 a{{0xF0F0F0F0u, 0x12345678u}}, b{{0xFF00FF00u, 0xFFFF0000u}};
    MASK64 r = MASK64::And(a, b);
    EXPECT_EQ(r.words[0], 0xF000F000u);
    EXPECT_EQ(r.words[1], 0x12340000u);
}

//-------------------------------------------------------------------------
// Scope guards
//-------------------------------------------------------------------------

TEST(ScopeGuards, RestoreAtScopeEndAndOnUnwinding)
{
    int32_t value = 10;
    {
        SCOPED_RESTORE guard(&value);
        value = 20;
        {
            // The inner guard captures 20, the value at its own construction. Guards therefore
            // unwind in layers: first back to 20, then to 10.
            SCOPED_RESTORE inner(&value);
            value = 30;
        }
        EXPECT_EQ(value, 20);
    }
    EXPECT_EQ(value, 10);

    try {
        SCOPED_RESTORE guard(&value);
        value = -1;
        // The guard's destructor runs while the stack unwinds to the handler, so the value is
        // already restored when the check after the try block reads it.
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(value, 10);

    uint32_t pair[2] = {0xAAAA, 0xBBBB};
    {
        SAVED_PAIR saved(pair);
        pair[0] = 1;
        pair[1] = 2;
        // An explicit restore does not use up the saved pair. The destructor writes it again,
        // which is why the words are changed once more before the scope ends.
        RestoreSavedPair(saved);
        EXPECT_EQ(pair[0], 0xAAAAu);
        EXPECT_EQ(pair[1], 0xBBBBu);
        pair[0] = 3;
        pair[1] = 4;
    }
    EXPECT_EQ(pair[0], 0xAAAAu);
    EXPECT_EQ(pair[1], 0xBBBBu);
}

//-------------------------------------------------------------------------
// Inline words and list helpers
//-------------------------------------------------------------------------

// A list inside a record, with a guard word right after its room.
struct WORDS_IN_RECORD {
    INLINE_WORDS<6> list;
    uint32_t after = 0xCAFEF00Du;
};

std::vector<uint32_t> Words(const INLINE_WORDS<6>& list)
{
    // Copies the whole room regardless of count, so that leftovers beyond the live words are
    // compared too.
    return std::vector<uint32_t>(list.words, list.words + 6);
}

TEST(InlineWords, RemoveAt)
{
    // Removal shifts the later words down and zeroes the vacated slot: taking index 2 from 1 2 3 4
    // leaves 1 2 4 0. An index outside the live words returns 0 and changes nothing.
    struct Case {
        const char* what;
        int32_t index;
        int result;
        int32_t count;
        std::vector<uint32_t> words; // the whole room
    } cases[] = {
        {"first", 0, 1, 3, {2, 3, 4, 0, 0, 0}},
        {"middle", 2, 1, 3, {1, 2, 4, 0, 0, 0}},
        {"last is zeroed", 3, 1, 3, {1, 2, 3, 0, 0, 0}},
        {"at count", 4, 0, 4, {1, 2, 3, 4, 0, 0}},
        {"negative", -1, 0, 4, {1, 2, 3, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        // The test writes only the first four words, so the zeros expected in the last two depend
        // on a new list starting out zeroed.
        INLINE_WORDS<6> list;
        list.count = 4;
        uint32_t start[] = {1, 2, 3, 4};
        std::memcpy(list.words, start, sizeof start);
        EXPECT_EQ(list.RemoveAt(c.index), c.result) << c.what;
        EXPECT_EQ(list.count, c.count) << c.what;
        EXPECT_EQ(Words(list), c.words) << c.what;
    }
}

TEST(InlineWords, InsertAt)
{
    // The tail moves up by n and the index is returned: inserting one at 1 turns 1 2 3 into 1 2 2
    // 3, where slot 1 still holds its old word. An index equal to the count is valid and appends.
    // Three more words just fill the room of six; four would need seven and are refused with -1,
    // leaving list and count as they were.
    struct Case {
        const char* what;
        int32_t index, n;
        int32_t result;
        int32_t count;
        std::vector<uint32_t> words; // new places show the old words (the caller writes them)
    } cases[] = {
        {"at the front", 0, 2, 0, 5, {1, 2, 1, 2, 3, 0}},
        {"in the middle", 1, 1, 1, 4, {1, 2, 2, 3, 0, 0}},
        {"at the end", 3, 3, 3, 6, {1, 2, 3, 0, 0, 0}},
        {"nothing", 2, 0, 2, 3, {1, 2, 3, 0, 0, 0}},
        {"beyond the room: refused", 0, 4, -1, 3, {1, 2, 3, 0, 0, 0}},
        {"past the count: refused", 4, 1, -1, 3, {1, 2, 3, 0, 0, 0}},
        {"negative index: refused", -1, 1, -1, 3, {1, 2, 3, 0, 0, 0}},
        {"negative n: refused", 1, -1, -1, 3, {1, 2, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WORDS_IN_RECORD record;
        record.list.count = 3;
        uint32_t start[] = {1, 2, 3};
        std::memcpy(record.list.words, start, sizeof start);
        EXPECT_EQ(record.list.InsertAt(c.index, c.n), c.result) << c.what;
        EXPECT_EQ(record.list.count, c.count) << c.what;
        EXPECT_EQ(Words(record.list), c.words) << c.what;
        EXPECT_EQ(record.after, 0xCAFEF00Du) << c.what << ": the record after the list was written";
    }
}

TEST(ListHelpers, AddUniqueAndGetItemOrNull)
{
    int a = 1, b = 2, c = 3;
    ALLOC_ARRAY<int*> list;
    // A result of 1 means the pointer was appended, 0 that it was already present and the count
    // stayed the same. Identity is the address, and the order of first addition is kept.
    struct Step {
        int* item;
        int result;
        int32_t count;
    } steps[] = {{&a, 1, 1}, {&b, 1, 2}, {&a, 0, 2}, {&c, 1, 3}, {&b, 0, 3}, {&c, 0, 3}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(AddUnique(list, steps[i].item), steps[i].result) << "step " << i;
        EXPECT_EQ(list.count, steps[i].count) << "step " << i;
    }
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);
    EXPECT_EQ(list[2], &c);
    EXPECT_GE(list.Capacity(), 3);

    // Index 3 equals the count and must give null even if the storage has spare slots, so the
    // limit is the count and not the capacity.
    struct Case {
        int32_t index;
        int* expected;
    } cases[] = {{-1, nullptr}, {0, &a}, {2, &c}, {3, nullptr}, {INT32_MAX, nullptr}};
    DYN_ARRAY<int*> dyn;
    *dyn.Push() = &a;
    *dyn.Push() = &b;
    *dyn.Push() = &c;
    for (const Case& k : cases) {
        EXPECT_EQ(GetItemOrNull(list, k.index), k.expected) << "ALLOC_ARRAY, index " << k.index;
        EXPECT_EQ(GetItemOrNull(dyn, k.index), k.expected) << "DYN_ARRAY, index " << k.index;
    }
}

TEST(OwnedPtrArray, ClearFreesOnlyOwnedPointersAndKeepsStorage)
{
    int notOwned = 5; // freeing this would be caught by the sanitizer build
    // Each entry pairs a pointer with a flag saying whether the list must free it. The entry with
    // a null pointer and the flag set checks that clearing copes with owning nothing.
    OWNED_PTR_ARRAY list;
    *list.Push() = {CommonHeapAlloc(32), 1};
    *list.Push() = {&notOwned, 0};
    *list.Push() = {nullptr, 1};
    *list.Push() = {CommonHeapAlloc(64), 1};
    // Remembered so that the checks after Clear can show that the array's own storage survives and
    // only the entries are dropped.
    int32_t capacity = list.capacity;
    OWNED_PTR_ENTRY* storage = list.data;

    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, capacity);
    EXPECT_EQ(list.data, storage);
    EXPECT_EQ(notOwned, 5);

    // Filled again and left to the destructor: the leak checker of the
    // sanitizer build sees a block the destructor did not free.
    *list.Push() = {CommonHeapAlloc(16), 1};
    *list.Push() = {&notOwned, 0};
}

//-------------------------------------------------------------------------
// Record initialisers and the viewer's parameter
//-------------------------------------------------------------------------

struct CONNECTION_LIKE {
    int32_t socket;
    // Where pointers take 8 bytes, alignment leaves a gap before this member, so the record holds
    // padding as well as fields.
    void* ssl;
    char host[12];
    uint16_t port;
};

TEST(RecordInit, ZeroFillAndOneValue)
{
    CONNECTION_LIKE record;
    // The nonzero fill makes every byte that the zero fill misses visible, padding included, as
    // the loop below covers the full sizeof.
    std::memset(&record, 0xA5, sizeof record);
    ZeroFill28(&record);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(record.ssl, nullptr);

    // Being constexpr lets the count be checked at compile time, which also proves that the
    // constructor works in constant expressions.
    constexpr ONE_VALUE_t<float> one(2.5f);
    static_assert(one.count == 1);
    EXPECT_EQ(one.value, 2.5f);
}

TEST(ViewerParam, SetUnlessBelowTheBound)
{
    // The bound is inclusive, and a value below it is dropped rather than raised to the bound: 1.0
    // - 0.875 = 0.125 leaves the old 2.0 in place, while 2.0 + 0.875 = 2.875 is stored.
    struct Case {
        const char* what;
        double value;
        bool stored;
    } cases[] = {
        {"above the bound", 3.0, true},
        {"at the bound", 1.0, true},
        {"below the bound", 0.999, false},
        {"one step up", 2.0 + kViewerParamStep, true},
        {"one step down from the bound", 1.0 - kViewerParamStep, false},
    };
    for (const Case& c : cases) {
        double param = 2.0;
        // The float copy must follow the double: both change or neither does. Both start at 2.0, a
        // value no case passes in, so a skipped store shows.
        float copy = 2.0f;
        SetViewerParamClamped(c.value, param, 1.0, copy);
        EXPECT_EQ(param, c.stored ? c.value : 2.0) << c.what;
        EXPECT_EQ(copy, c.stored ? static_cast<float>(c.value) : 2.0f) << c.what;
    }
    EXPECT_EQ(kViewerParamStep, 0.875);
}

} // namespace
