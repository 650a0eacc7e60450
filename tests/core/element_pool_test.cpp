// ELEMENT_POOL: cell layout, chunk growth, the free list (last in, first
// out), the live list and pools without one, Reserve and FreeChunks.
#include "core/element_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int32_t kHeader = 2 * static_cast<int32_t>(sizeof(void*));

class ElementPoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool.Init(32, POOL_LIVE_LIST_KEPT); }
    void TearDown() override { pool.FreeChunks(); }

    // Cells in the live list from the head, checking the back links.
    std::vector<uint8_t*> LiveCells()
    {
        std::vector<uint8_t*> cells;
        uint8_t* previous = nullptr;
        for (uint8_t* c = pool.liveHead; c && cells.size() < 100000; c = pool.NextLive(c)) {
            EXPECT_EQ(pool.PrevLive(c), previous) << "back link of live cell " << cells.size();
            cells.push_back(c);
            previous = c;
        }
        return cells;
    }

    ELEMENT_POOL pool;
};

TEST(ElementPoolCells, CellIsRecordRoundedToEightPlusLinksWhenKept)
{
    // Two 32-bit links after the record when the live list is kept; none
    // otherwise, so the walk-less cell is 8 bytes smaller.
    struct Case {
        int32_t record;
        int32_t linked;
        int32_t unlinked;
    } cases[] = {
        {0, 16, 8},    {4, 16, 8},     {8, 16, 8},      {24, 32, 24},      {32, 40, 32},
        {36, 48, 40},  {100, 112, 104}, {412, 424, 416}, {1256, 1264, 1256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ELEMENT_POOL::CellSizeFor(c.record, POOL_LIVE_LIST_KEPT), c.linked) << "record " << c.record;
        EXPECT_EQ(ELEMENT_POOL::CellSizeFor(c.record, POOL_LIVE_LIST_NONE), c.unlinked) << "record " << c.record;
        ELEMENT_POOL p;
        p.Init(c.record, POOL_LIVE_LIST_NONE);
        uint8_t* a = p.Take();
        uint8_t* b = p.Take();
        EXPECT_EQ(b - a, c.unlinked) << "record " << c.record << ": cells of a walk-less pool";
        p.FreeChunks();
    }
}

TEST_F(ElementPoolTest, StartsEmpty)
{
    EXPECT_EQ(pool.liveHead, nullptr);
    EXPECT_EQ(pool.liveCount, 0);
    EXPECT_EQ(pool.chunkHead, nullptr);
    EXPECT_EQ(pool.freeHead, nullptr);
    EXPECT_EQ(pool.cursor, nullptr);
    EXPECT_EQ(pool.end, nullptr);
    EXPECT_EQ(pool.capacity, 0);
    EXPECT_EQ(pool.cellSize, 40);
}

TEST_F(ElementPoolTest, FirstChunkHandsOutConsecutiveCells)
{
    uint8_t* first = pool.Take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.capacity, 100);
    EXPECT_EQ(first, pool.chunkHead + kHeader);
    EXPECT_EQ(*reinterpret_cast<uint8_t**>(pool.chunkHead), nullptr) << "first chunk links to no older chunk";
    EXPECT_EQ(pool.end, first + 100 * pool.cellSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
    for (int i = 1; i < 100; ++i) {
        uint8_t* cell = pool.Take();
        EXPECT_EQ(cell, first + i * pool.cellSize) << "take " << i + 1;
    }
    EXPECT_EQ(pool.cursor, pool.end);
    EXPECT_EQ(pool.liveCount, 100);
    EXPECT_EQ(pool.capacity, 100);
}

TEST_F(ElementPoolTest, HundredFirstTakeAllocatesTheSecondChunk)
{
    for (int i = 0; i < 100; ++i)
        pool.Take();
    uint8_t* firstChunk = pool.chunkHead;
    uint8_t* cell = pool.Take();
    EXPECT_EQ(pool.capacity, 200);
    EXPECT_NE(pool.chunkHead, firstChunk);
    EXPECT_EQ(*reinterpret_cast<uint8_t**>(pool.chunkHead), firstChunk);
    EXPECT_EQ(cell, pool.chunkHead + kHeader);
    EXPECT_EQ(pool.liveCount, 101);
}

TEST_F(ElementPoolTest, GivenCellsComeBackLastInFirstOut)
{
    uint8_t* a = pool.Take();
    uint8_t* b = pool.Take();
    uint8_t* untouched = pool.cursor;
    pool.Give(a);
    pool.Give(b);
    EXPECT_EQ(pool.liveCount, 0);
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.Take(), untouched) << "free cells are used before never-used ones";
    EXPECT_EQ(pool.capacity, 100);
}

TEST(ElementPoolLiveList, GiveUnlinksFromAnyPlace)
{
    // Live list after three takes: c3 (head), c2, c1.
    struct Case {
        const char* label;
        int given; // 1, 2 or 3
        std::vector<int> remaining;
    } cases[] = {
        {"head", 3, {2, 1}},
        {"middle", 2, {3, 1}},
        {"tail", 1, {3, 2}},
    };
    for (const Case& c : cases) {
        ELEMENT_POOL p;
        p.Init(24, POOL_LIVE_LIST_KEPT);
        uint8_t* cells[4] = {nullptr, p.Take(), p.Take(), p.Take()};
        p.Give(cells[c.given]);
        std::vector<uint8_t*> expected;
        for (int i : c.remaining)
            expected.push_back(cells[i]);
        std::vector<uint8_t*> live;
        uint8_t* previous = nullptr;
        for (uint8_t* cell = p.liveHead; cell && live.size() < 10; cell = p.NextLive(cell)) {
            EXPECT_EQ(p.PrevLive(cell), previous) << c.label;
            live.push_back(cell);
            previous = cell;
        }
        EXPECT_EQ(live, expected) << c.label;
        EXPECT_EQ(p.liveCount, 2) << c.label;
        EXPECT_EQ(p.freeHead, cells[c.given]) << c.label;
        p.FreeChunks();
    }
}

TEST_F(ElementPoolTest, GivingTheOnlyCellEmptiesTheLiveList)
{
    uint8_t* only = pool.Take();
    pool.Give(only);
    EXPECT_EQ(pool.liveHead, nullptr);
    EXPECT_EQ(pool.liveCount, 0);
    EXPECT_EQ(pool.freeHead, only);
    pool.Give(nullptr); // ignored
    EXPECT_EQ(pool.liveCount, 0);
}

TEST_F(ElementPoolTest, RecordBytesSurviveGiveAndTake)
{
    uint8_t* cell = pool.Take();
    std::memset(cell, 0x5C, 32);
    pool.Give(cell);
    ASSERT_EQ(pool.Take(), cell);
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(cell[i], 0x5C) << "byte " << i << " was cleared";
}

TEST_F(ElementPoolTest, ReserveAbandonsTheRestOfTheCurrentChunk)
{
    for (int i = 0; i < 5; ++i)
        pool.Take();
    uint8_t* oldChunk = pool.chunkHead;
    uint8_t* oldCursor = pool.cursor; // 95 never-used cells from here
    pool.Reserve(10);
    EXPECT_EQ(pool.capacity, 110);
    uint8_t* newChunk = pool.chunkHead;
    ASSERT_NE(newChunk, oldChunk);
    EXPECT_EQ(*reinterpret_cast<uint8_t**>(newChunk), oldChunk);
    for (int i = 0; i < 10; ++i) {
        uint8_t* cell = pool.Take();
        EXPECT_EQ(cell, newChunk + kHeader + i * pool.cellSize) << "reserved take " << i;
    }
    EXPECT_EQ(pool.capacity, 110) << "reserved takes need no allocation";
    uint8_t* eleventh = pool.Take();
    EXPECT_EQ(pool.capacity, 210);
    EXPECT_EQ(eleventh, pool.chunkHead + kHeader);
    for (uint8_t* cell : LiveCells())
        EXPECT_FALSE(cell >= oldCursor && cell < oldChunk + kHeader + 100 * pool.cellSize)
            << "an abandoned cell was handed out";
}

TEST_F(ElementPoolTest, NonPositiveRequestsChangeNothing)
{
    struct Case {
        int32_t n;
    } cases[] = {{0}, {-1}, {-100}};
    for (const Case& c : cases) {
        pool.Reserve(c.n);
        EXPECT_EQ(pool.AddChunk(c.n), nullptr) << c.n;
        EXPECT_EQ(pool.capacity, 0) << c.n;
        EXPECT_EQ(pool.chunkHead, nullptr) << c.n;
        EXPECT_EQ(pool.cursor, nullptr) << c.n;
    }
    EXPECT_NE(pool.Take(), nullptr);
    EXPECT_EQ(pool.capacity, 100);
}

TEST_F(ElementPoolTest, LiveListWalksEveryInstance)
{
    std::set<uint8_t*> taken;
    for (int i = 0; i < 250; ++i)
        taken.insert(pool.Take());
    std::vector<uint8_t*> live = LiveCells();
    EXPECT_EQ(live.size(), 250u);
    EXPECT_EQ(std::set<uint8_t*>(live.begin(), live.end()), taken);
    EXPECT_EQ(pool.liveCount, 250);
    EXPECT_EQ(pool.capacity, 300);
}

TEST_F(ElementPoolTest, FreeChunksClearsTheChunkPartOnly)
{
    uint8_t* a = pool.Take();
    pool.Take();
    pool.Give(a);
    for (int i = 0; i < 150; ++i)
        pool.Take();
    uint8_t* liveHead = pool.liveHead;
    int32_t liveCount = pool.liveCount;

    pool.FreeChunks();
    EXPECT_EQ(pool.chunkHead, nullptr);
    EXPECT_EQ(pool.freeHead, nullptr);
    EXPECT_EQ(pool.cursor, nullptr);
    EXPECT_EQ(pool.end, nullptr);
    EXPECT_EQ(pool.capacity, 0);
    EXPECT_EQ(pool.liveHead, liveHead) << "live list words are left alone";
    EXPECT_EQ(pool.liveCount, liveCount);
    EXPECT_EQ(pool.cellSize, 40);

    // The owner forgets the dead live list; the pool then works from scratch.
    pool.liveHead = nullptr;
    pool.liveCount = 0;
    EXPECT_NE(pool.Take(), nullptr);
    EXPECT_EQ(pool.capacity, 100);
}

// The chunk bytes announced for n more takes are those the takes then ask
// for: none while the newest chunk has room, whole chunks beyond it.
TEST(ElementPoolChunkBytes, MatchTheChunksTheTakesAllocate)
{
    struct {
        int32_t takenBefore;
        int32_t more;
    } cases[] = {{0, 0}, {0, 1}, {0, 100}, {0, 101}, {37, 63}, {37, 64}, {100, 1}, {250, 1000}};
    for (const auto& c : cases) {
        ELEMENT_POOL p;
        p.Init(40, POOL_LIVE_LIST_KEPT);
        for (int32_t i = 0; i < c.takenBefore; ++i)
            ASSERT_NE(p.Take(), nullptr);
        const int64_t announced = p.ChunkBytesFor(c.more);
        const int32_t capacityBefore = p.capacity;
        for (int32_t i = 0; i < c.more; ++i)
            ASSERT_NE(p.Take(), nullptr);
        const int64_t chunks = (p.capacity - capacityBefore) / ELEMENT_POOL::kChunkCells;
        EXPECT_EQ(announced, chunks * (kHeader + int64_t{ELEMENT_POOL::kChunkCells} * p.cellSize))
            << c.takenBefore << " taken, " << c.more << " more";
        p.FreeChunks();
    }
}

// The live list against a plain model (newest first) through random takes,
// gives and reserves: links are cell numbers, and a number must find its
// cell whatever chunk, page or reuse it came from.
TEST(ElementPoolLiveList, FollowsEveryTakeAndGiveAcrossChunksAndPages)
{
    struct Case {
        const char* label;
        int32_t record;
        int32_t reserveEvery; // a Reserve of reserveSize after this many steps; 0: none
        int32_t reserveSize;
        int32_t givePercent;
    } cases[] = {
        {"chunks made on demand", 24, 0, 0, 30},
        {"reserves larger than a page", 100, 700, 300, 40},
        {"reserves of one cell", 8, 50, 1, 45},
        {"mostly gives", 40, 900, 129, 70},
    };
    for (const Case& c : cases) {
        ELEMENT_POOL p;
        p.Init(c.record, POOL_LIVE_LIST_KEPT);
        std::deque<uint8_t*> model; // front: the live head
        std::mt19937 random(12345);
        for (int32_t step = 1; step <= 4000; ++step) {
            if (c.reserveEvery && step % c.reserveEvery == 0)
                p.Reserve(c.reserveSize);
            const bool give = !model.empty() && static_cast<int32_t>(random() % 100) < c.givePercent;
            if (give) {
                const size_t at = random() % model.size();
                p.Give(model[at]);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                uint8_t* cell = p.Take();
                ASSERT_NE(cell, nullptr) << c.label;
                // The record's bytes are the caller's: a link written there
                // would show here.
                std::memset(cell, 0xA5, static_cast<size_t>(c.record));
                model.push_front(cell);
            }
        }
        std::vector<uint8_t*> live;
        uint8_t* previous = nullptr;
        for (uint8_t* cell = p.liveHead; cell && live.size() <= model.size(); cell = p.NextLive(cell)) {
            ASSERT_EQ(p.PrevLive(cell), previous) << c.label << ": back link of live cell " << live.size();
            live.push_back(cell);
            previous = cell;
        }
        EXPECT_EQ(live, std::vector<uint8_t*>(model.begin(), model.end())) << c.label;
        EXPECT_EQ(p.liveCount, static_cast<int32_t>(model.size())) << c.label;
        p.FreeChunks();
    }
}

// Both kinds of pool through the same random takes, gives and reserves
// against a model: the counts, the reuse of given cells (last in, first
// out), the chunks, and the records' bytes, which must not overlap. Only the
// pool that keeps a live list can be walked; the other refuses.
TEST(ElementPoolKinds, CountReuseAndWalkFollowTheModel)
{
    struct Case {
        const char* label;
        POOL_LIVE_LIST list;
        int32_t record;
        int32_t reserveEvery; // a Reserve of reserveSize after this many steps; 0: none
        int32_t reserveSize;
        int32_t givePercent;
    } cases[] = {
        {"linked, chunks on demand", POOL_LIVE_LIST_KEPT, 24, 0, 0, 35},
        {"walk-less, chunks on demand", POOL_LIVE_LIST_NONE, 24, 0, 0, 35},
        {"walk-less, smallest cell", POOL_LIVE_LIST_NONE, 1, 0, 0, 50},
        {"walk-less, reserves larger than a page", POOL_LIVE_LIST_NONE, 100, 700, 300, 40},
        {"walk-less, reserves of one cell", POOL_LIVE_LIST_NONE, 8, 50, 1, 45},
        {"linked, reserves larger than a page", POOL_LIVE_LIST_KEPT, 100, 700, 300, 40},
    };
    for (const Case& c : cases) {
        ELEMENT_POOL p;
        p.Init(c.record, c.list);
        EXPECT_EQ(p.KeepsLiveList(), c.list == POOL_LIVE_LIST_KEPT) << c.label;
        EXPECT_EQ(p.cellSize, ELEMENT_POOL::CellSizeFor(c.record, c.list)) << c.label;
        std::deque<uint8_t*> model; // front: the newest live cell
        std::vector<uint8_t*> freed;  // back: the next cell a take reuses
        std::mt19937 random(777);
        int32_t expectedCapacity = 0;
        for (int32_t step = 1; step <= 3000; ++step) {
            if (c.reserveEvery && step % c.reserveEvery == 0) {
                p.Reserve(c.reserveSize);
                expectedCapacity += c.reserveSize;
                ASSERT_EQ(p.capacity, expectedCapacity) << c.label << ": reserve at step " << step;
            }
            const bool give = !model.empty() && static_cast<int32_t>(random() % 100) < c.givePercent;
            if (give) {
                const size_t at = random() % model.size();
                p.Give(model[at]);
                freed.push_back(model[at]);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                const bool fromCursor = freed.empty() && p.cursor >= p.end;
                uint8_t* cell = p.Take();
                ASSERT_NE(cell, nullptr) << c.label;
                if (!freed.empty()) {
                    ASSERT_EQ(cell, freed.back()) << c.label << ": step " << step;
                    freed.pop_back();
                } else if (fromCursor) {
                    expectedCapacity += ELEMENT_POOL::kChunkCells;
                }
                model.push_front(cell);
            }
            // Each live record carries its own stamp over all its bytes.
            if (!give)
                std::memset(model.front(), static_cast<int>(step & 0xFF), static_cast<size_t>(c.record));
            ASSERT_EQ(p.liveCount, static_cast<int32_t>(model.size())) << c.label << ": step " << step;
            ASSERT_EQ(p.capacity, expectedCapacity) << c.label << ": step " << step;
        }
        // A record's stamp survives every later write to other cells.
        for (uint8_t* cell : model)
            for (int32_t i = 1; i < c.record; ++i)
                ASSERT_EQ(cell[i], cell[0]) << c.label << ": byte " << i << " of a live record was overwritten";

        std::vector<uint8_t*> walked;
        for (uint8_t* cell = p.FirstLive(); cell && walked.size() <= model.size(); cell = p.NextLive(cell))
            walked.push_back(cell);
        if (c.list == POOL_LIVE_LIST_KEPT)
            EXPECT_EQ(walked, std::vector<uint8_t*>(model.begin(), model.end())) << c.label;
        else
            EXPECT_TRUE(walked.empty()) << c.label << ": a walk-less pool answered a walk";
        if (c.list == POOL_LIVE_LIST_NONE) {
            EXPECT_EQ(p.pageCount, 0) << c.label << ": a walk-less pool numbers no cells";
            ASSERT_FALSE(model.empty());
            EXPECT_EQ(p.NextLive(model.front()), nullptr) << c.label;
            EXPECT_EQ(p.PrevLive(model.front()), nullptr) << c.label;
        }

        // Chunks are freed as before; the pool then starts again from scratch.
        p.FreeChunks();
        EXPECT_EQ(p.chunkHead, nullptr) << c.label;
        EXPECT_EQ(p.capacity, 0) << c.label;
        EXPECT_EQ(p.pages, p.inlinePages) << c.label;
        p.liveHead = nullptr;
        p.liveCount = 0;
        EXPECT_NE(p.Take(), nullptr) << c.label;
        EXPECT_EQ(p.capacity, ELEMENT_POOL::kChunkCells) << c.label;
        EXPECT_EQ(p.liveCount, 1) << c.label;
        p.FreeChunks();
    }
}

} // namespace

namespace {

// A pool of 8-byte records whose free cells keep their link as a compact
// address in the first word: a released record's second word (where an end
// record keeps its finished bit) stays as the record left it, and cells still
// come back last in, first out, from chunks made on demand and reserved.
TEST(ElementPoolCompactFreeLinks, ReleasedCellsKeepTheirSecondWordAndComeBackLastInFirstOut)
{
    struct Case {
        const char* label;
        int32_t beforeReserve; // cells taken before a reserve (all of them when reserve is 0)
        int32_t reserve;
        int32_t takes;
    } cases[] = {
        {"one chunk", 50, 0, 50},
        {"several chunks made on demand", 350, 0, 350},
        {"a reserved chunk after a made one", 30, 1000, 1200},
    };
    for (const Case& c : cases) {
        ELEMENT_POOL p;
        p.Init(8, POOL_LIVE_LIST_NONE);
        p.KeepCompactFreeLinks();
        ASSERT_EQ(p.cellSize, 8) << c.label;
        std::vector<uint32_t*> cells;
        for (int32_t i = 0; i < c.takes; ++i) {
            if (i == c.beforeReserve && c.reserve > 0)
                p.Reserve(c.reserve);
            auto* cell = reinterpret_cast<uint32_t*>(p.Take());
            ASSERT_NE(cell, nullptr) << c.label;
            cell[0] = static_cast<uint32_t>(i);
            cell[1] = 0x80000000u | static_cast<uint32_t>(i);
            cells.push_back(cell);
        }
        std::vector<uint32_t*> given;
        for (size_t i = 0; i < cells.size(); i += 3) {
            p.Give(cells[i]);
            given.push_back(cells[i]);
        }
        EXPECT_EQ(p.liveCount, c.takes - static_cast<int32_t>(given.size())) << c.label;
        for (size_t i = 0; i < given.size(); ++i)
            EXPECT_EQ(given[i][1], 0x80000000u | static_cast<uint32_t>(i * 3)) << c.label << ": given cell " << i;
        for (size_t i = given.size(); i-- > 0;)
            ASSERT_EQ(reinterpret_cast<uint32_t*>(p.Take()), given[i]) << c.label << ": given cell " << i;
        uint8_t* fresh = p.Take();
        for (uint32_t* cell : cells)
            EXPECT_NE(reinterpret_cast<uint8_t*>(cell), fresh) << c.label << ": after the free list, a never-used cell";
        p.FreeChunks();
    }
}

TEST(ElementPoolCompactFreeLinks, AskedOnlyBeforeTheFirstChunk)
{
    ELEMENT_POOL p;
    p.Init(16, POOL_LIVE_LIST_NONE);
    uint8_t* first = p.Take();
    p.KeepCompactFreeLinks();
    EXPECT_EQ(p.freeLink, POOL_FREE_LINK_POINTER) << "the cells given so far hold pointer links";
    uint8_t* second = p.Take();
    p.Give(first);
    p.Give(second);
    EXPECT_EQ(p.Take(), second);
    EXPECT_EQ(p.Take(), first);
    p.FreeChunks();
}

} // namespace
