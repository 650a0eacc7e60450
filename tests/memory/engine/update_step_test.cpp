// Tests of the memory's update step on a clock the tests move: time left,
// the timed concept passes and their cursors, the pipeline run and where it
// resumes, the cycle's history rows, the bounded activity history, the
// owner's desires and the trace end callbacks.
#include "core/trace.h"
#include "memory/engine/update_step.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_services.h"
#include "memory/model/pipeline.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include "../model/graph_fixture.h"
#include "update_clock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Fixtures
//-------------------------------------------------------------------------

// A pipeline element that counts its cycles and, when asked, moves the test
// clock at each element it processes (work that takes time).
struct COUNTING_ELEM : PIPELINE_ELEM {
    // Without a clock the element costs no test time. With one, each processed element moves the
    // clock by usPerElement microseconds.
    explicit COUNTING_ELEM(const char* elementName, UPDATE_TEST_CLOCK* clock = nullptr, int64_t usPerElement = 0)
        : PIPELINE_ELEM(elementName), clock_(clock), usPerElement_(usPerElement)
    {
    }
    // Runs once each time the pipeline enters this element, also when it resumes a step left
    // unfinished. The tests therefore read begins as the number of entries and not of completed
    // steps.
    int32_t Begin() override
    {
        ++begins;
        return 1;
    }
    // The element is recorded before the clock moves, so one that overruns the budget still counts
    // as processed.
    void Process(INTERFACEABLE* queued) override
    {
        processed.push_back(queued);
        if (clock_)
            clock_->AdvanceUs(usPerElement_);
    }
    int32_t begins = 0;
    std::vector<INTERFACEABLE*> processed;

private:
    UPDATE_TEST_CLOCK* clock_;
    int64_t usPerElement_;
};

// A concept table of n concepts in a bare memory (the graph's inheritance
// link is the first).
struct CONCEPT_ROW {
    GRAPH g;
    // Needs g to be built first, so the declaration order of these two members matters. Seeding
    // the list with the link makes its size equal the n asked for.
    std::vector<CONCEPT*> concepts{g.inherit};

    // The loop starts at 1 because the link already counts: n = 3 gives the link, c1 and c2, and n
    // = 1 makes no further concept.
    explicit CONCEPT_ROW(int n)
    {
        for (int i = 1; i < n; ++i)
            concepts.push_back(g.Make(("c" + std::to_string(i)).c_str(), 1));
    }
    TYPE_TABLE* Table() { return g.memory.GetTableFor(StaticType(ST_CONCEPT)); }
    // Searches the table itself, not the concepts vector, because a pass walks table slots.
    // Returns -1 for a concept the table does not hold, which no expected slot matches.
    int32_t TableIndex(CONCEPT* c)
    {
        TYPE_TABLE* table = Table();
        for (int32_t i = 0; i < table->elements.count; ++i)
            if (table->elements[i] == c)
                return i;
        return -1;
    }
};

// What a pass step saw: the concepts in order and the deadline at each call.
struct STEP_LOG {
    // The memory whose updateDeadline is sampled at each call; STEP_LOG_SCOPE fills it in.
    MEMORY* memory = nullptr;
    std::vector<CONCEPT*> visited;
    std::vector<int64_t> deadlines;
    std::vector<int32_t> timeLeft;
};
// The step is handed over as a plain function with no argument for a log, so the log it writes to
// has to be global. It is null outside a STEP_LOG_SCOPE.
STEP_LOG* g_stepLog = nullptr;

// Points the logging step at a log for one scope.
struct STEP_LOG_SCOPE {
    // The log must outlive the scope, so tests declare the log first. Scopes do not nest: the end
    // of one clears the pointer instead of putting an earlier log back.
    STEP_LOG_SCOPE(STEP_LOG* log, MEMORY* memory)
    {
        log->memory = memory;
        g_stepLog = log;
    }
    ~STEP_LOG_SCOPE() { g_stepLog = nullptr; }
};

// Call it only while a STEP_LOG_SCOPE lives, as the pointer is not checked. The deadline is
// sampled inside the call because the pass puts the old one back before it returns.
int32_t LoggingStep(CONCEPT* node, int32_t timeLeftMs)
{
    g_stepLog->visited.push_back(node);
    g_stepLog->deadlines.push_back(g_stepLog->memory->updateDeadline);
    g_stepLog->timeLeft.push_back(timeLeftMs);
    return 1;
}

// Guards g_trace between the sink, which appends, and the test body, which clears and reads it. It
// is not recursive, so nothing may be traced while a test holds it.
std::mutex g_traceLock;
std::string g_trace;
// Appends instead of replacing, so a line that arrives in several pieces is still compared as one
// string.
void TraceSink(const char* text)
{
    std::lock_guard<std::mutex> guard(g_traceLock);
    g_trace += text;
}

//-------------------------------------------------------------------------
// Time left
//-------------------------------------------------------------------------

TEST(UpdateStepTiming, TimeLeftCountsDownToZero)
{
    GRAPH g;
    // With no tick given, reading the clock does not move it; only AdvanceUs does, so each case
    // has exactly the elapsed time it names.
    UPDATE_TEST_CLOCK clock;
    struct {
        int64_t deadlineUs; // from now; -1: no deadline
        int64_t elapsedUs;
        int32_t expected;
    } cases[] = {
        {50000, 0, 50},
        {50000, 20000, 30},
        {50000, 49999, 0}, // less than a whole millisecond left
        {50000, 50000, 0},
        {50000, 60000, 0},
        {0, 0, 0},
        {-1, 1000000, INT32_MAX},
    };
    for (const auto& c : cases) {
        // Loads the counter directly instead of through Read, which would add to the read count
        // and apply the tick. Each case starts where the one before left the clock, so deadlines
        // are taken relative to this value.
        const int64_t start = UPDATE_TEST_CLOCK::now.load();
        // A negative deadlineUs selects the no-deadline value, for which the time left is
        // INT32_MAX however far the clock moves. Otherwise whole milliseconds remain: 50000 us
        // less 20000 us gives 30, and 50000 less 49999 leaves 1 us, which gives 0.
        g.memory.updateDeadline = c.deadlineUs < 0 ? kNoUpdateDeadline : start + UPDATE_TEST_CLOCK::Us(c.deadlineUs);
        clock.AdvanceUs(c.elapsedUs);
        EXPECT_EQ(g.memory.GetTimeLeft(), c.expected) << "deadline " << c.deadlineUs << " us, " << c.elapsedUs
                                                      << " us later";
    }
}

TEST(UpdateStepTiming, InitUpdateBudgetsRestoresTheDefaults)
{
    // Each field checked below is first moved off its default, so one that the call failed to set
    // would show up.
    MEMORY_UPDATE_BUDGETS_t budgets;
    budgets.periodMs = 7;
    budgets.updateBudgetMs = 1;
    budgets.minPauseMs = 0;
    budgets.resumePositions[2][1] = 9;
    budgets.passFlags = 0x1;
    MEMORY::InitUpdateBudgets(&budgets, nullptr);
    EXPECT_EQ(budgets.periodMs, 100u);
    EXPECT_EQ(budgets.updateBudgetMs, 50u);
    EXPECT_EQ(budgets.minPauseMs, 10u);
    for (const auto& position : budgets.resumePositions)
        EXPECT_TRUE(position[0] == 0 && position[1] == 0);
    // The merge pass is not among the defaults; a test that wants it has to set kUpdatePassMerge
    // itself.
    EXPECT_EQ(budgets.passFlags, kUpdatePassDuplicates | kUpdatePassEnergies);
    MEMORY::InitUpdateBudgets(nullptr, nullptr); // nothing to fill: no crash
}

//-------------------------------------------------------------------------
// Timed concept passes
//-------------------------------------------------------------------------

TEST(UpdateStepPass, CyclesRoundRobinUntilItsBudgetIsSpentAndKeepsItsCursor)
{
    // Every read of the clock moves it 100 us: a 1 ms pass makes ten calls.
    struct {
        const char* name;
        int tableSize;
        // Low word first. The cursor is a running count of calls and not a slot: the slot is the
        // count modulo the table size, so 7 in a table of three starts at slot 1. A count larger
        // than the table is therefore valid.
        uint32_t cursor[2];
        int32_t expectedCalls;
        std::vector<int32_t> expectedSlots;
    } cases[] = {
        {"one concept, called again and again", 1, {0, 0}, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"three concepts, from the start", 3, {0, 0}, 10, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
        {"three concepts, resumed at 7", 3, {7, 0}, 10, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
        {"the cursor's high word counts", 3, {0, 1}, 10, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1}}, // 2^32 % 3 = 1
    };
    for (const auto& c : cases) {
        CONCEPT_ROW row(c.tableSize);
        UPDATE_TEST_CLOCK clock(100);
        STEP_LOG log;
        STEP_LOG_SCOPE scope(&log, &row.g.memory);
        // A working copy, since the pass advances the cursor in place and the case table is const.
        uint32_t cursor[2] = {c.cursor[0], c.cursor[1]};
        // Both words are joined before subtracting, so a carry from the low word into the high one
        // would still give the right number of calls.
        const uint64_t before = cursor[0] | (static_cast<uint64_t>(cursor[1]) << 32);
        const float used = row.g.memory.RunConceptPass(row.Table(), cursor, LoggingStep, 1);
        ASSERT_EQ(static_cast<int32_t>(log.visited.size()), c.expectedCalls) << c.name;
        for (size_t i = 0; i < log.visited.size(); ++i)
            EXPECT_EQ(row.TableIndex(log.visited[i]), c.expectedSlots[i]) << c.name << ", call " << i;
        const uint64_t after = cursor[0] | (static_cast<uint64_t>(cursor[1]) << 32);
        EXPECT_EQ(after - before, static_cast<uint64_t>(c.expectedCalls)) << c.name;
        EXPECT_FLOAT_EQ(used, 1.0f) << c.name << ": the whole budget is used";
        // The first call is handed the whole 1 ms. By the tenth, nine ticks of 100 us have gone
        // and the remaining 100 us round down to 0, yet the call is still made: the pass ends at
        // its deadline, not when the whole milliseconds run out.
        EXPECT_EQ(log.timeLeft.front(), 1) << c.name;
        EXPECT_EQ(log.timeLeft.back(), 0) << c.name << ": 100 us left reads as 0 ms";
    }
}

TEST(UpdateStepPass, AnEmptyTableOrNoBudgetRunsNothing)
{
    CONCEPT_ROW row(2);
    // Made after the row on purpose: its constructor zeroes the read count, so reads made while
    // building the memory do not disturb the check for zero reads at the end.
    UPDATE_TEST_CLOCK clock(100);
    STEP_LOG log;
    STEP_LOG_SCOPE scope(&log, &row.g.memory);
    // The graph makes no element of this type, so its table exists but is empty. The two
    // assertions below hold that assumption, without which the first case would test nothing.
    TYPE_TABLE* empty = row.g.memory.GetTableFor(StaticType(ST_IFLOAT));
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->elements.count, 0);
    struct {
        const char* name;
        TYPE_TABLE* table;
        int32_t budgetMs;
    } cases[] = {
        {"empty table", empty, 1},
        {"no table", nullptr, 1},
        {"zero budget", row.Table(), 0},
        {"negative budget", row.Table(), -5},
    };
    for (const auto& c : cases) {
        // Starts at 4 and not 0, so that a pass which reset the cursor would be caught as well as
        // one which advanced it.
        uint32_t cursor[2] = {4, 0};
        EXPECT_EQ(row.g.memory.RunConceptPass(c.table, cursor, LoggingStep, c.budgetMs), 0.0f) << c.name;
        EXPECT_EQ(cursor[0], 4u) << c.name;
    }
    EXPECT_TRUE(log.visited.empty());
    EXPECT_EQ(UPDATE_TEST_CLOCK::reads.load(), 0) << "no clock read, so no lock or budget started";
}

TEST(UpdateStepPass, HoldsTheDeadlineAtItsOwnAndRestoresTheCycles)
{
    CONCEPT_ROW row(4);
    UPDATE_TEST_CLOCK clock(100);
    MEMORY& m = row.g.memory;
    struct {
        const char* name;
        // Only exactly -1 means none here, because other negative values are real deadlines in the
        // past, such as -300.
        int64_t cycleDeadlineUs; // from now; -1: none
    } cases[] = {
        {"no cycle deadline", -1},
        {"a later cycle deadline", 5000},
        {"an earlier cycle deadline", 300},
        {"a cycle deadline already past", -300},
    };
    for (const auto& c : cases) {
        const int64_t start = UPDATE_TEST_CLOCK::now.load();
        // Compared with -1 and not with "below zero", or the past deadline of the last case would
        // turn into no deadline at all.
        const int64_t cycleDeadline =
            c.cycleDeadlineUs == -1 ? kNoUpdateDeadline : start + UPDATE_TEST_CLOCK::Us(c.cycleDeadlineUs);
        m.updateDeadline = cycleDeadline;
        STEP_LOG log;
        STEP_LOG_SCOPE scope(&log, &m);
        uint32_t cursor[2] = {0, 0};
        m.RunConceptPass(row.Table(), cursor, LoggingStep, 1);
        // Ten calls in all four cases, even with 300 us or less left to the cycle: the pass spends
        // the budget it is given and does not shorten it to the cycle's deadline. Keeping the
        // budget within the cycle is up to the caller.
        EXPECT_EQ(log.visited.size(), 10u) << c.name;
        // The first read returns the value before its own tick, so the pass starts at start itself
        // and its 1 ms budget ends 1000 us later.
        const int64_t passDeadline = start + UPDATE_TEST_CLOCK::Us(1000);
        for (int64_t seen : log.deadlines)
            EXPECT_EQ(seen, passDeadline) << c.name << ": the steps' walks read the pass's deadline";
        EXPECT_EQ(m.updateDeadline, cycleDeadline) << c.name << ": restored";
    }
}

//-------------------------------------------------------------------------
// Pipeline run
//-------------------------------------------------------------------------

struct PIPELINE_CASE {
    GRAPH g;
    PIPELINE p{&g.memory, nullptr, nullptr};
    COUNTING_ELEM a;
    COUNTING_ELEM b;

    // Only A gets the clock, so B's elements take no test time. The order of the Append calls is
    // the order in which the steps run.
    PIPELINE_CASE(UPDATE_TEST_CLOCK* clock, int64_t usPerElementOfA)
        : a("A", clock, usPerElementOfA), b("B")
    {
        p.Append(&a, nullptr);
        p.Append(&b, nullptr);
    }
    // Only A is filled by hand. B receives its elements from A as A finishes them, which is how
    // the tests see work pass along the pipeline.
    void QueueOnA(int n)
    {
        for (int i = 0; i < n; ++i)
            a.Enqueue(g.Make(("q" + std::to_string(i)).c_str(), 1), 0);
    }
};

TEST(UpdateStepPipeline, AllStepsDoneRestartsAtTheFirstNextTime)
{
    UPDATE_TEST_CLOCK clock;
    PIPELINE_CASE pc(&clock, 0);
    pc.QueueOnA(2);
    EXPECT_EQ(pc.p.Run(50), 0);
    EXPECT_EQ(pc.p.current, nullptr) << "after the last element none is current";
    EXPECT_EQ(pc.a.begins, 1);
    EXPECT_EQ(pc.b.begins, 1);
    EXPECT_EQ(pc.a.processed.size(), 2u);
    EXPECT_EQ(pc.b.processed, pc.a.processed) << "each element goes on to the next loop";
    // Nothing is queued any more, yet both elements are entered again: an empty work list does not
    // skip a step.
    EXPECT_EQ(pc.p.Run(50), 0);
    EXPECT_EQ(pc.a.begins, 2) << "the next run starts again from the first";
    EXPECT_EQ(pc.b.begins, 2);
}

TEST(UpdateStepPipeline, AStepNotDoneWithinTheBudgetResumesThere)
{
    UPDATE_TEST_CLOCK clock;
    // Each element of A takes 30 ms of a 50 ms budget: A finishes its two
    // elements (its own budget is the real clock's), then B starts with no
    // time left, does one element and is not done.
    PIPELINE_CASE pc(&clock, 30000);
    pc.QueueOnA(2);
    const int32_t first = pc.p.Run(50);
    // A non-zero result means that a step still has work. Two elements of 30 ms put the clock at
    // 60 ms, past the budget of 50, before B is entered.
    EXPECT_NE(first, 0);
    EXPECT_EQ(pc.p.current, &pc.b) << "B keeps its place";
    // B handles one element although no time is left. A step that starts late thus still moves
    // forward, and repeated runs cannot stay stuck on it.
    EXPECT_EQ(pc.b.processed.size(), 1u);
    EXPECT_EQ(pc.b.workList.count, 1) << "B's second element waits";
    // The next run resumes at B, not at A.
    const int32_t second = pc.p.Run(50);
    EXPECT_EQ(pc.a.begins, 1) << "A is not run again before B is done";
    // Resuming enters B through Begin again, so an element's Begin has to cope with a work list
    // that is already partly done.
    EXPECT_EQ(pc.b.begins, 2);
    EXPECT_EQ(pc.b.processed.size(), 2u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(pc.p.current, nullptr);
}

TEST(UpdateStepPipeline, AClearedProcessRunFlagStopsBeforeTheNextStep)
{
    UPDATE_TEST_CLOCK clock;
    PIPELINE_CASE pc(&clock, 0);
    pc.QueueOnA(1);
    // The flag belongs to the process and not to this pipeline. It is set back straight after the
    // run, before any check, because later runs in the same process would otherwise stop at once.
    SetProcessRunFlag(0);
    const int32_t result = pc.p.Run(50);
    SetProcessRunFlag(1);
    // The result is 0 although no step ran, so 0 alone does not prove that the pipeline finished;
    // current still pointing at A tells the two apart.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pc.a.begins, 0);
    EXPECT_EQ(pc.b.begins, 0);
    EXPECT_EQ(pc.p.current, &pc.a) << "the run starts from the first and keeps it";
}

//-------------------------------------------------------------------------
// The update cycle
//-------------------------------------------------------------------------

struct UPDATE_CASE {
    // Declared before the graph: the memory's pipeline reaches it until the end.
    COUNTING_ELEM tail{"tail"};
    // The inheritance link and five more concepts.
    CONCEPT_ROW row{6};
    // Refers into row, so it must be declared after it. A copy of this struct would still refer to
    // the memory of the original.
    MEMORY& m = row.g.memory;

    // Appended behind whatever the memory's own pipeline holds, so tail.begins counts the runs
    // that got as far as the end.
    UPDATE_CASE() { m.pipeline.Append(&tail, nullptr); }
    // Takes the pass index from 0, while the messages number passes from 1: Cursor(0) belongs to
    // pass 1.
    uint64_t Cursor(int pass) const
    {
        const uint32_t* words = m.updateBudgets.resumePositions[pass];
        return words[0] | (static_cast<uint64_t>(words[1]) << 32);
    }
};

TEST(UpdateStepCycle, DisabledUpdatesDoNothing)
{
    UPDATE_TEST_CLOCK clock(100);
    UPDATE_CASE u;
    // The passes are switched on so that the cleared running flag is the only thing that can keep
    // them from running.
    u.m.options |= kMemoryOptionConceptPasses;
    // Clears just this bit in one atomic step and leaves the other flags in the word as they are.
    __atomic_fetch_and(&u.m.internalFlags, ~kMemoryRunning, __ATOMIC_ACQ_REL);
    const int64_t readsBefore = UPDATE_TEST_CLOCK::reads.load(); // the memory's own start reads it once
    MemoryUpdateStep(&u.m);
    EXPECT_EQ(u.m.activity.rows.count, 0) << "no history entry";
    EXPECT_EQ(u.tail.begins, 0) << "no pipeline run";
    EXPECT_EQ(u.Cursor(0), 0u);
    EXPECT_EQ(UPDATE_TEST_CLOCK::reads.load(), readsBefore) << "the clock is not read";
}

TEST(UpdateStepCycle, WithoutTheConceptPassesOnlyThePipelineRuns)
{
    UPDATE_TEST_CLOCK clock(100);
    UPDATE_CASE u;
    u.m.options &= ~kMemoryOptionConceptPasses;
    MemoryUpdateStep(&u.m);
    // The cycle adds its history row even when no pass runs; the slots then stay at zero.
    ASSERT_EQ(u.m.activity.rows.count, 1);
    for (int s = 0; s < AC_COUNT; ++s)
        EXPECT_EQ(u.m.activity.rows[0].values[s], 0.0f) << "slot " << s;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(u.Cursor(pass), 0u) << "pass " << pass + 1;
    EXPECT_EQ(u.tail.begins, 1);
}

TEST(UpdateStepCycle, RunsTheEnabledPassesIntoTheirSlotsAndResumesAtTheirCursors)
{
    struct {
        const char* name;
        uint32_t passFlags;
        // Named after the history slots, whose order is not that of the passes: pass 1 writes slot
        // 0, pass 2 slot 5 and pass 3 slot 2.
        bool slot0, slot2, slot5;
    } cases[] = {
        {"defaults: passes 1 and 3", kUpdatePassDuplicates | kUpdatePassEnergies, true, true, false},
        {"all three", kUpdatePassDuplicates | kUpdatePassEnergies | kUpdatePassMerge, true, true, true},
        {"pass 2 alone", kUpdatePassMerge, false, false, true},
        {"none", 0, false, false, false},
    };
    for (const auto& c : cases) {
        // Clock and memory are new for each case, so the cursors start at 0 and the counts below
        // can be exact.
        UPDATE_TEST_CLOCK clock(100);
        UPDATE_CASE u;
        u.m.options |= kMemoryOptionConceptPasses;
        u.m.updateBudgets.passFlags = c.passFlags;
        // Zeroed so that the later check for a non-zero value shows that the step itself set it.
        u.m.clock = 0;
        MemoryUpdateStep(&u.m);
        ASSERT_EQ(u.m.activity.rows.count, 1) << c.name;
        const ACTIVITY_ROW_t& first = u.m.activity.rows[0];
        // Comparing the two truth values checks both directions: an enabled pass must leave time
        // in its slot, and a disabled one must leave it at zero.
        EXPECT_EQ(first.values[AC_REDUNDANCY_CHECK] > 0.0f, c.slot0) << c.name;
        EXPECT_EQ(first.values[AC_POWER_AUTO_CHECK] > 0.0f, c.slot2) << c.name;
        EXPECT_EQ(first.values[AC_AUTO_MERGE] > 0.0f, c.slot5) << c.name;
        EXPECT_EQ(first.values[AC_WORD_AUTO_MERGE], 0.0f) << c.name << ": not written by the step";
        EXPECT_NE(u.m.clock, 0) << c.name << ": the clock is set to now";
        EXPECT_EQ(u.tail.begins, 1) << c.name << ": the pipeline runs after the passes";
        // Each enabled pass made ten calls (1 ms at 100 us a read); the next
        // cycle goes on from there.
        const uint64_t after1[3] = {u.Cursor(0), u.Cursor(1), u.Cursor(2)};
        MemoryUpdateStep(&u.m);
        // Reordered from slots to passes, to match the index of Cursor. With the defaults this
        // gives true, false, true.
        const bool enabled[3] = {c.slot0, c.slot5, c.slot2};
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_EQ(after1[pass], enabled[pass] ? 10u : 0u) << c.name << ", pass " << pass + 1;
            EXPECT_EQ(u.Cursor(pass), enabled[pass] ? 20u : 0u) << c.name << ", pass " << pass + 1 << " resumed";
        }
        EXPECT_EQ(u.m.activity.rows.count, 2) << c.name;
        EXPECT_EQ(u.m.activity.current, 1) << c.name;
    }
}

TEST(UpdateStepCycle, PassesThatFindTheBudgetSpentLeaveTheRestToNothing)
{
    // The first pass's step overruns the whole 50 ms cycle: the other passes
    // find no time left and keep their cursors; the pipeline still runs (its
    // steps compare the time themselves) and the cycle finishes.
    UPDATE_TEST_CLOCK clock(60000);
    UPDATE_CASE u;
    u.m.options |= kMemoryOptionConceptPasses;
    MemoryUpdateStep(&u.m);
    ASSERT_EQ(u.m.activity.rows.count, 1);
    // The read that starts the cycle already moves the clock 60 ms, so the next read is past the
    // 50 ms budget. No call was made, so the cursor has not moved and the next cycle would begin
    // at the same concept.
    EXPECT_EQ(u.Cursor(0), 0u) << "pass 1 found the cycle over before its first call";
    EXPECT_EQ(u.Cursor(2), 0u);
    EXPECT_EQ(u.m.activity.rows[0].values[AC_REDUNDANCY_CHECK], 0.0f);
    EXPECT_EQ(u.tail.begins, 1);
}

TEST(UpdateStepCycle, ThePassesDoTheirWork)
{
    UPDATE_TEST_CLOCK clock(100);
    UPDATE_CASE u;
    u.m.options |= kMemoryOptionConceptPasses;
    GRAPH& g = u.row.g;
    CONCEPT* a = u.row.concepts[1];
    CONCEPT* b = u.row.concepts[2];
    CONCEPT* link = g.Make("likeAction", 1);
    // Two relations with the same ends and the same link give the duplicate pass something to
    // fold.
    g.Raw(a, link, b, 1.0f);
    g.Raw(a, link, b, 1.0f); // a duplicate, as a loaded file may hold it
    const int32_t before = a->RelationEndCount();
    // The table now holds seven concepts. A cycle makes at most ten calls of pass 1, fewer if the
    // steps read the clock themselves, since every read costs 100 us. The cursor carries over, so
    // three cycles leave room to reach the duplicate.
    for (int i = 0; i < 3; ++i)
        MemoryUpdateStep(&u.m);
    EXPECT_LT(a->RelationEndCount(), before) << "pass 1 folded the duplicate";
}

TEST(UpdateStepCycle, TheEngineRegistersItAsTheMemorysUpdate)
{
    EXPECT_EQ(GetMemoryServices().update, &MemoryUpdateStep);
    UPDATE_TEST_CLOCK clock(100);
    UPDATE_CASE u;
    // Goes through the registered service instead of calling the step directly; the single history
    // row shows that the registered function ran.
    u.m.Update();
    EXPECT_EQ(u.m.activity.rows.count, 1);
}

//-------------------------------------------------------------------------
// Activity history
//-------------------------------------------------------------------------

TEST(ActivityHistory, RowsAreBoundedAndFramesStayAbsolute)
{
    MEMORY_ACTIVITY_HISTORY h;
    h.rowLimit = 8;
    struct {
        // Total frames appended so far, not the number added by the case. With a limit of 8,
        // appending to a full list first drops the two oldest rows: the ninth frame leaves 8 - 2 +
        // 1 = 7 rows and firstFrame 2, the tenth fills the list to 8 again.
        int appended;
        int32_t rows;
        uint32_t firstFrame;
    } cases[] = {
        {1, 1, 0}, {8, 8, 0}, {9, 7, 2}, {10, 8, 2}, {15, 7, 8}, {40, 8, 32},
    };
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.appended; ++done) {
            ACTIVITY_ROW_t* row = h.AppendFrame();
            // Each row carries its own absolute frame number, so the checks can tell which frames
            // were kept after older ones are dropped.
            row->values[0] = static_cast<float>(done);
        }
        EXPECT_EQ(h.rows.count, c.rows) << c.appended << " frames";
        EXPECT_EQ(h.firstFrame, c.firstFrame) << c.appended << " frames";
        // Dropped rows still count: after 40 frames, 32 dropped and 8 kept make 40.
        EXPECT_EQ(h.FrameCount(), static_cast<uint32_t>(c.appended)) << c.appended << " frames";
        EXPECT_EQ(h.CurrentRow(), &h.rows[h.rows.count - 1]) << c.appended << " frames";
        EXPECT_EQ(h.CurrentRow()->values[0], static_cast<float>(c.appended - 1)) << c.appended << " frames";
        // The first row kept is the frame it says.
        EXPECT_EQ(h.rows[0].values[0], static_cast<float>(h.firstFrame)) << c.appended << " frames";
    }
    EXPECT_LE(h.rows.capacity, 16) << "the storage stops growing";
}

TEST(ActivityHistory, EventListsAreBoundedAndStampedWithTheCurrentFrame)
{
    MEMORY_ACTIVITY_HISTORY h;
    h.eventLimit = 4;
    // Valid lists run from 0 to AE_COUNT - 1. An index on either side is refused with null and
    // nothing is recorded.
    EXPECT_EQ(h.AddEvent(AE_COUNT, nullptr, 1.0f), nullptr);
    EXPECT_EQ(h.AddEvent(-1, nullptr, 1.0f), nullptr);
    // One event per frame, ten against a limit of four, with the frame number as the value so that
    // the newest can be recognised.
    for (int frame = 0; frame < 10; ++frame) {
        h.AppendFrame();
        ACTIVITY_EVENT_t* e = h.AddEvent(AE_SENSOR_INPUTS, nullptr, static_cast<float>(frame));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->frame, static_cast<uint32_t>(frame));
    }
    // Only an upper bound, because trimming may leave fewer than the limit. The next check makes
    // sure that the newest event is among those kept.
    EXPECT_LE(h.events[AE_SENSOR_INPUTS].count, 4);
    EXPECT_EQ(h.events[AE_SENSOR_INPUTS][h.events[AE_SENSOR_INPUTS].count - 1].value, 9.0f);
    EXPECT_EQ(h.events[AE_DECISIONS].count, 0);
    h.Clear();
    EXPECT_EQ(h.rows.count, 0);
    EXPECT_EQ(h.CurrentRow(), nullptr);
    // Clearing empties the rows but does not restart the numbering, so a frame number handed out
    // earlier is not given to a later row.
    EXPECT_EQ(h.FrameCount(), 10u) << "frame numbers go on after a clear";
    EXPECT_EQ(h.events[AE_SENSOR_INPUTS].count, 0);
}

TEST(ActivityHistory, AnEventsRelationIsOnlyGivenWhileItIsTheOneRecorded)
{
    GRAPH g;
    CONCEPT* a = g.Make("a", 1);
    CONCEPT* b = g.Make("b", 1);
    RELATION* kept = g.Raw(a, g.inherit, b, 1.0f);
    RELATION* gone = g.Raw(b, g.inherit, a, 1.0f);
    MEMORY_ACTIVITY_HISTORY& h = g.memory.activity;
    h.AppendFrame();
    // Copied by value, so the cases below do not depend on what the history does with its own
    // entries afterwards.
    const ACTIVITY_EVENT_t keptEvent = *h.AddEvent(AE_DECISIONS, kept, 1.0f);
    const ACTIVITY_EVENT_t goneEvent = *h.AddEvent(AE_DECISIONS, gone, 1.0f);
    // Same relation pointer as the live event but an id that is off by one. The pointer alone
    // would look valid; the mismatch of the ids is what makes the lookup return null.
    ACTIVITY_EVENT_t reused = keptEvent;
    reused.relationId = keptEvent.relationId + 1; // the cell now holds another element
    // Deleted after its event was copied, so goneEvent still carries the old pointer and the
    // lookup has to notice that the relation is gone.
    g.memory.DeleteRelation(gone);
    struct {
        const char* name;
        const ACTIVITY_EVENT_t* event;
        RELATION* expected;
    } cases[] = {
        {"live", &keptEvent, kept},
        {"destroyed", &goneEvent, nullptr},
        {"cell reused", &reused, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActivityEventRelation(*c.event), c.expected) << c.name;
    ACTIVITY_EVENT_t none{};
    EXPECT_EQ(ActivityEventRelation(none), nullptr);
}

//-------------------------------------------------------------------------
// Owner relations
//-------------------------------------------------------------------------

TEST(UpdateStepOwner, AddOwnerRelationRecordsADesireAndMakesTheWant)
{
    GRAPH g;
    CONCEPT* owner = g.Make("owner", 1);
    // Binds the concept as the memory's owner. The unbound graph further down leaves this step out
    // and is refused.
    INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1);
    CONCEPT* want = g.Make("wantAction", 1);
    CONCEPT* food = g.Make("food", 1);
    ASSERT_EQ(g.memory.GetOwnerConcept(), owner);
    ASSERT_EQ(g.memory.GetWantAction(), want);
    // Two frames, so that the expected stamp is 1. With a single one it would be 0, which an unset
    // field could also show.
    g.memory.activity.AppendFrame();
    g.memory.activity.AppendFrame();

    RELATION* defining = g.memory.AddOwnerRelation(food, 0.75f);
    ASSERT_NE(defining, nullptr);
    EXPECT_EQ(defining->data.S, owner);
    EXPECT_EQ(defining->data.T, food);
    EXPECT_FLOAT_EQ(defining->data.fTruth, 0.75f);
    const DYN_ARRAY<ACTIVITY_EVENT_t>& desires = g.memory.activity.events[AE_DESIRES];
    ASSERT_EQ(desires.count, 1);
    EXPECT_EQ(desires[0].frame, 1u) << "the number of history entries - 1";
    EXPECT_FLOAT_EQ(desires[0].value, 0.75f);
    // The event refers to the very relation that defines food, the one AddOwnerRelation is checked
    // to return with owner as S and food as T.
    EXPECT_EQ(desires[0].relation, CONCEPT::GetDefiningRelation(food));

    struct {
        const char* name;
        bool bindOwner;
        INTERFACEABLE* element;
    } refused[] = {
        {"no element", true, nullptr},
    };
    for (const auto& c : refused)
        EXPECT_EQ(g.memory.AddOwnerRelation(c.element, 1.0f), nullptr) << c.name;
    GRAPH unbound;
    // The want concept is made here too, so that the missing owner is the only reason for the
    // refusal.
    unbound.Make("wantAction", 1);
    EXPECT_EQ(unbound.memory.AddOwnerRelation(unbound.Make("x", 1), 1.0f), nullptr) << "no owner concept";
    EXPECT_EQ(unbound.memory.activity.events[AE_DESIRES].count, 0);
}

//-------------------------------------------------------------------------
// Trace end callbacks
//-------------------------------------------------------------------------

TEST(UpdateStepTrace, EndCallbacksPrintTheResultWord)
{
    struct {
        TimedTraceScope::END_CALLBACK callback;
        intptr_t result;
        const char* tail;
    } cases[] = {
        {TraceSuccessOrFail, 1, "[SUCCESS]\n"},
        {TraceSuccessOrFail, -3, "[SUCCESS]\n"},
        {TraceSuccessOrFail, 0, "[FAIL]\n"},
        {TraceFixedCount, 0, ": 0 fixed\n"},
        {TraceFixedCount, 12, ": 12 fixed\n"},
    };
    platform::SetDebugOutputSink(TraceSink);
    for (const auto& c : cases) {
        {
            // Held only for the clear. The sink takes the same lock when the trace prints, so
            // keeping it through the next block would deadlock.
            std::lock_guard<std::mutex> guard(g_traceLock);
            g_trace.clear();
        }
        {
            // The end line is printed when this scope is destroyed, so the inner block has to
            // close before g_trace is read.
            RESULT_TRACE_SCOPE scope("-FixSomething", false, c.callback);
            // Set after construction: the callback gets the value that result has when the scope
            // ends.
            scope.result = c.result;
        }
        std::lock_guard<std::mutex> guard(g_traceLock);
        const std::string tail = c.tail;
        // Position 0 means that nothing was printed before the end line. The text between the
        // opening bracket and the tail is not compared, as it may differ from run to run.
        EXPECT_EQ(g_trace.find("-FixSomething done ("), 0u) << g_trace;
        // Stops here if the text is too short; otherwise the unsigned subtraction below would wrap
        // and substr would throw.
        ASSERT_GE(g_trace.size(), tail.size());
        EXPECT_EQ(g_trace.substr(g_trace.size() - tail.size()), tail) << g_trace;
    }
    platform::SetDebugOutputSink(nullptr);
}

} // namespace
