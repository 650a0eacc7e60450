// Tests of the timed depth-first walks: the upward and downward steps end
// when the memory's update deadline has passed, the marked walk and the
// two-walk searches run to their end, and the deadline is given back.
#include "graph_fixture.h"
#include "memory/model/concept_walk.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Start has two parents: A1 (itself below A2 below A3) and B.
struct TIMED_FAMILY : GRAPH {
    CONCEPT* a3 = Make("A3", 1);
    CONCEPT* a2 = Make("A2", 2);
    CONCEPT* a1 = Make("A1", 3);
    CONCEPT* b = Make("B", 3);
    CONCEPT* start = Make("Start", 4);

    TIMED_FAMILY()
    {
        Parent(a2, a3);
        Parent(a1, a2);
        Parent(start, a1);
        Parent(start, b);
    }
};

int32_t RecordName(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    static_cast<std::vector<std::string>*>(walk->user)->push_back(INTERFACEABLE::GetName(node));
    return 2;
}

constexpr int64_t kNone = -1;
constexpr int64_t kPassed = 0; // resolved to the current counter below
constexpr int64_t kLater = 1;  // one hour ahead

int64_t Deadline(int64_t kind)
{
    if (kind == kNone)
        return -1;
    const int64_t now = platform::PerformanceCounter();
    return kind == kPassed ? now - 1 : now + platform::PerformanceFrequency() * 3600;
}

TEST(TimedWalk, UpwardAndDownwardStepsStopAtThePassedDeadline)
{
    struct {
        int64_t deadline;
        bool up;
        bool marked;
        std::vector<std::string> seen;
        const char* what;
    } cases[] = {
        {kPassed, true, false, {"Start", "A1", "A2", "A3"}, "up: the first parent branch, then stop"},
        {kNone, true, false, {"Start", "A1", "A2", "A3", "B"}, "up without a deadline"},
        {kLater, true, false, {"Start", "A1", "A2", "A3", "B"}, "up before the deadline"},
        {kPassed, true, true, {"Start", "A1", "A2", "A3", "B"}, "the marked walk is not timed"},
        {kPassed, false, false, {"A3", "A2", "A1", "Start"}, "down: stops the same way"},
        {kNone, false, false, {"A3", "A2", "A1", "Start"}, "down without a deadline"},
    };
    for (const auto& c : cases) {
        TIMED_FAMILY g;
        // A second child of A2 that the passed deadline keeps out of the downward walk.
        if (!c.up)
            g.Parent(g.Make("Late", 5), g.a2);
        std::vector<std::string> seen;
        g.memory.updateDeadline = Deadline(c.deadline);
        CONCEPT* from = c.up ? g.start : g.a3;
        int32_t answer;
        {
            CONCEPT_WALK walk(1, from, RecordName, &seen, 2, 1);
            answer = c.marked ? walk.StepUpMarked(from, nullptr)
                              : (c.up ? walk.StepUp(from, nullptr) : walk.StepDown(from, nullptr));
        }
        EXPECT_EQ(answer, 2) << c.what << ": a time-out answers the continue code";
        std::vector<std::string> expected = c.seen;
        if (!c.up && c.deadline != kPassed)
            expected.push_back("Late");
        EXPECT_EQ(seen, expected) << c.what;
    }
}

TEST(TimedWalk, TwoWalkSearchesRunToTheirEnd)
{
    TIMED_FAMILY g;
    CONCEPT* other = g.Make("Other", 4);
    g.Parent(other, g.b);
    for (CONCEPT* c : g.all) {
        c->relationalEnergy = 1.0f;
        c->inheritanceEnergy = 0.0f;
    }
    const int64_t deadline = Deadline(kPassed);
    g.memory.updateDeadline = deadline;
    ANCESTOR_ENERGIES sums = CONCEPT::AncestorEnergies(g.start, other, nullptr);
    EXPECT_FLOAT_EQ(sums.a, 5.0f) << "Start, A1, A2, A3 and B, though the deadline has passed";
    EXPECT_FLOAT_EQ(sums.b, 2.0f) << "Other and B";
    EXPECT_FLOAT_EQ(sums.shared, 1.0f) << "B";
    EXPECT_EQ(g.memory.updateDeadline, deadline) << "the deadline is given back";
}

} // namespace
