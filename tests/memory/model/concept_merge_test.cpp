// Tests of the planned merge: the list and plan records, the semantic
// distance's plan branch and its orientation, the decision between the four
// actions of the default and parent-only tables, the actions' relinking of
// the right side, the "(MERGED)" suffix and the freed former name, the
// "Merge@%x" parent named by element id, a plan larger than any fixed
// array, and the relation merge that merges its differing ends.
#include "core/log.h"
#include "graph_fixture.h"
#include "memory/model/concept_merge.h"
#include "memory/model/similarity.h"
#include "memory/model/update_deadline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds the captured log text. The sink is a plain function that receives nothing but the text, so
// what it collects has to live outside any test. Lines are appended, which lets a test compare
// several messages and their order in one string.
std::string g_log;
void CaptureLog(const char* text)
{
    g_log += text;
}

// Routes the log into g_log for the length of a scope. Declared inside a loop, it starts every row
// with an empty log, and its end takes the sink away even when a failed ASSERT leaves the test
// early.
struct LOG_CAPTURE {
    LOG_CAPTURE()
    {
        g_log.clear();
        SetLogSink(CaptureLog);
    }
    ~LOG_CAPTURE() { SetLogSink(nullptr); }
};

// Two concepts F and G under P, sharing relations <x, link i, Ti>. Energies
// are set by hand afterwards, so each case chooses its decision: the plan
// reads E(X) = relational + inheritance energy and the ancestry weight of P.
struct TWINS : GRAPH {
    // These initialisers call Make of the base GRAPH, which is built before them. P is at level 1
    // and the twins at 2, so putting the twins under P asks for no level to rise.
    CONCEPT* p = Make("P", 1);
    CONCEPT* f = Make("F", 2);
    CONCEPT* g = Make("G", 2);
    std::vector<CONCEPT*> links;
    std::vector<CONCEPT*> targets;
    std::vector<RELATION*> ofF;
    std::vector<RELATION*> ofG;

    // Puts both twins under P, then adds the shared relations, then relations that F alone has.
    // The parent link is itself something the twins share: with n shared relations a full
    // comparison finds n + 1 matches.
    explicit TWINS(int32_t shared, int32_t extraOfF = 0)
    {
        Parent(f, p);
        Parent(g, p);
        for (int32_t i = 0; i < shared; ++i)
            Share(i);
        for (int32_t i = 0; i < extraOfF; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "only%d", i);
            CONCEPT::CreateRelation(f, Make(name, 0), Make("Other", 0), nullptr, 1.0f, 0);
        }
    }

    // Gives F and G a relation through the same link to the same target, so the two differ in
    // their subject alone. The four vectors grow together: index i is the same pair in links,
    // targets, ofF and ofG.
    void Share(int32_t i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "link%d", i);
        links.push_back(Make(name, 0));
        std::snprintf(name, sizeof(name), "T%d", i);
        targets.push_back(Make(name, 0));
        ofF.push_back(CONCEPT::CreateRelation(f, links.back(), targets.back(), nullptr, 1.0f, 0));
        ofG.push_back(CONCEPT::CreateRelation(g, links.back(), targets.back(), nullptr, 1.0f, 0));
    }

    // Every energy cleared, then P weighs eP and F and G their own.
    void Weigh(float eF, float eG, float eP)
    {
        // Creating a relation adds to the energy sums, so this has to run after the last relation
        // of a case is made, or the chosen numbers no longer hold. The relations' own fPower is
        // left as it is: it supplies the matched weight, while the energies set here supply the
        // divisor.
        for (CONCEPT* c : all)
            c->relationalEnergy = c->inheritanceEnergy = c->derivedEnergy = 0.0f;
        f->relationalEnergy = eF;
        g->relationalEnergy = eG;
        p->relationalEnergy = eP;
    }

    // Own relations of the concept through the link (at S).
    int32_t CountWithLink(CONCEPT* node, CONCEPT* link)
    {
        int32_t n = 0;
        // Slots of relationEnds may be empty, hence the null checks. End index 0 restricts the
        // count to relations whose subject is this concept; those that merely reach it as link or
        // target are passed over.
        for (COMPLETE_RELATION* e : node->relationEnds)
            if (e && e->relation && e->EndIndex() == 0 && e->relation->data.L == link)
                ++n;
        return n;
    }
};

//-------------------------------------------------------------------------
// Records
//-------------------------------------------------------------------------

TEST(MergeList, AddCountsNewMergeableEntriesOnce)
{
    TWINS t(2);
    RELATION* r0 = t.ofF[0];
    RELATION* r1 = t.ofF[1];
    RELATION_DATA_t standalone(t.f, t.links[0], t.targets[0], nullptr, 1.0f, 0);
    auto compare = [](float partial) {
        RELATION_COMPARE_t c;
        c.partialValue = partial;
        return c;
    };
    // One list serves all the rows, so their order matters and the expected counts and weights
    // accumulate. After the fourth row the weight is twice r0 plus half of r1, and the last row
    // leaves it there.
    MERGE_LIST list;
    struct {
        RELATION* relation;
        int32_t slot;
        float partial;
        int32_t answer;
        int32_t mergeableCount;
        float weight;
        const char* why;
    } cases[] = {
        {r0, 0, 1.0f, 1, 1, r0->fPower, "mergeable and new"},
        {r0, 0, 1.0f, 0, 1, r0->fPower, "same relation and slot: a duplicate adds nothing"},
        {r0, 2, 1.0f, 1, 2, 2 * r0->fPower, "another slot is another entry"},
        {r1, 0, 0.5f, 0, 2, 2 * r0->fPower + 0.5f * r1->fPower, "below 1.0: weighed, not mergeable"},
        {nullptr, 0, 1.0f, 1, 3, 2 * r0->fPower + 0.5f * r1->fPower, "no relation: no weight"},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(MERGE_LIST::Add(&list, c.relation, c.slot, compare(c.partial)), c.answer) << c.why;
        EXPECT_EQ(list.mergeableCount, c.mergeableCount) << c.why;
        EXPECT_FLOAT_EQ(list.matchedWeight, c.weight) << c.why;
        // The duplicate in the second row answers 0 and adds neither weight nor count, but still
        // takes an entry. The list therefore ends with five entries and a mergeable count of
        // three.
        EXPECT_EQ(list.entries.count, ++n) << "every comparison is entered: " << c.why;
    }
    (void)standalone;
}

TEST(MergePlan, DominatesNeedsCoverageAboveOneAndAboveTheOther)
{
    // Both conditions are strict. 1.0 against 0.5 fails because coverage must be above one, and
    // 1.5 against 1.5 fails because it must be above the other side's. Equal lists thus never
    // dominate one another, whichever is asked first.
    struct {
        float mine;
        float other;
        int32_t expected;
    } cases[] = {{1.5f, 0.5f, 1}, {1.0f, 0.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, 2.0f, 0}, {0.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        MERGE_LIST a;
        MERGE_LIST b;
        a.sharedCoverage = c.mine;
        b.sharedCoverage = c.other;
        EXPECT_EQ(MERGE_PLAN::Dominates(&a, &b), c.expected) << c.mine << " against " << c.other;
    }
}

//-------------------------------------------------------------------------
// Semantic distance
//-------------------------------------------------------------------------

TEST(MergePlan, SemanticDistanceFillsThePlanOnTheFirstConceptsSide)
{
    // F has two relations more than G: G is matched first, yet list A must
    // hold F's relations.
    struct {
        bool gFirst;
        const char* why;
    } cases[] = {{false, "F first"}, {true, "G first"}};
    for (const auto& c : cases) {
        // F has six relation ends here (parent, three shared, two of its own) and G four. Running
        // the pair in both orders shows that the lists follow the order of the arguments and not
        // the number of ends.
        TWINS t(3, 2);
        t.Weigh(3.0f, 3.0f, 1.0f);
        CONCEPT* first = c.gFirst ? t.g : t.f;
        CONCEPT* second = c.gFirst ? t.f : t.g;
        MERGE_STATS stats;
        MERGE_PLAN plan;
        EXPECT_EQ(CONCEPT::SemanticDistance(&stats, first, second, &plan), 0) << c.why;
        EXPECT_EQ(stats.comparisons, 4) << "three shared relations and the parent link: " << c.why;
        EXPECT_EQ(stats.mergeable, 8) << "each comparison counts in both lists: " << c.why;
        EXPECT_EQ(plan.ownerA, first) << c.why;
        EXPECT_EQ(plan.ownerB, second) << c.why;
        ASSERT_EQ(plan.listA.entries.count, 4) << c.why;
        // The entries of the two lists are paired by index: A's must belong to the first concept
        // and B's to the second. Relinking a merge from swapped lists would move the wrong
        // concept's relations.
        for (int32_t i = 0; i < plan.listA.entries.count; ++i) {
            EXPECT_EQ(plan.listA.entries[i].relation->data.S, first) << c.why << " entry " << i;
            EXPECT_EQ(plan.listB.entries[i].relation->data.S, second) << c.why << " entry " << i;
        }
        // Matched weight of both sides over E(F) + E(G).
        const float matched = plan.listA.matchedWeight + plan.listB.matchedWeight;
        // The 6 is the 3 + 3 given to Weigh. The energies need not equal the sum of the relations'
        // powers, which is why the decision tests can reach ratios above 1.
        EXPECT_FLOAT_EQ(stats.ratio, matched / 6.0f) << c.why;
        EXPECT_FLOAT_EQ(plan.directScore, stats.ratio) << c.why;

        // The -1 values make an element that was never written show up. The overload taking floats
        // delivers comparisons, mergeable count and ratio, in that order.
        float asFloats[3] = {-1.0f, -1.0f, -1.0f};
        EXPECT_EQ(CONCEPT::SemanticDistance(asFloats, first, second, 0), 0) << c.why;
        EXPECT_FLOAT_EQ(asFloats[0], 4.0f) << c.why;
        EXPECT_FLOAT_EQ(asFloats[1], 8.0f) << c.why;
        EXPECT_FLOAT_EQ(asFloats[2], stats.ratio) << c.why;
    }
}

TEST(MergePlan, KindOfPairsLeaveThePlanEmpty)
{
    TWINS t(1);
    t.Weigh(1.0f, 1.0f, 3.0f);
    MERGE_STATS stats;
    MERGE_PLAN plan;
    // P is F's parent, and the result word 1 reports that. No relations are compared in this case,
    // so the plan and the comparison count stay empty while the ratio comes from the weights.
    EXPECT_EQ(CONCEPT::SemanticDistance(&stats, t.p, t.f, &plan), 1);
    EXPECT_EQ(plan.comparisons.count, 0);
    EXPECT_EQ(stats.comparisons, 0);
    EXPECT_GT(stats.ratio, 0.0f);
    EXPECT_LT(stats.ratio, 1.0f) << "a ratio from the weights never reaches the absorb threshold";
    EXPECT_EQ(CONCEPT::TryMerge(t.p, t.f, DefaultMergeStrategy()), nullptr) << "a parent and its child never merge";
}

//-------------------------------------------------------------------------
// Decision and actions
//-------------------------------------------------------------------------

TEST(TryMerge, UnrelatedConceptsAnswerZeroAtOnce)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    LOG_CAPTURE log;
    // Counted beforehand because a merge into a new common parent would add a concept even if the
    // answer were null.
    const int32_t concepts = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
    EXPECT_EQ(CONCEPT::TryMerge(a, b, DefaultMergeStrategy()), nullptr);
    EXPECT_EQ(CONCEPT::TryMerge(a, a, DefaultMergeStrategy()), nullptr) << "a concept never merges with itself";
    EXPECT_EQ(CONCEPT::TryMerge(a, b, nullptr), nullptr);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count, concepts);
}

TEST(TryMerge, DecisionTable)
{
    enum OUTCOME { NEW_PARENT, NONE, ABSORB, F_PARENT_OF_G, G_PARENT_OF_F };
    // The rows rest on a power of 1.1 per relation. With one shared relation and the parent link,
    // both sides match 4 * 1.1 = 4.4. Energies of 1.1 each give 4.4 / 2.2 = 2 and absorb; 2.2 each
    // give exactly 1, which is not above 1, so nothing happens. With 0.5 and 2.2 the ratio is
    // about 1.63, also above 1, yet a parent link is expected: dominance has to be decided ahead
    // of absorbing.
    struct {
        int32_t shared;
        float eF;
        float eG;
        bool parentOnly;
        OUTCOME expected;
        const char* log;
        const char* why;
    } cases[] = {
        // Six shared relations and the parent link: 7 mergeable comparisons,
        // ratio 14 * 1.1 / 2 * 7.7 = 1.0 exactly, no dominance.
        {6, 7.7f, 7.7f, false, NEW_PARENT, "", "more than six mergeable: a new common parent"},
        {6, 7.7f, 7.7f, true, NONE, "", "parent-only table: the same pair is not merged"},
        {1, 1.1f, 1.1f, false, ABSORB, "MERGE : F Absorb G\n", "ratio 2 > 1, coverage 1.0 not above 1"},
        {1, 0.5f, 2.2f, false, F_PARENT_OF_G, "MERGE : G AddParent F\n", "F's side dominates"},
        {1, 2.2f, 0.5f, false, G_PARENT_OF_F, "MERGE : F AddParent G\n", "G's side dominates"},
        {1, 0.5f, 2.2f, true, F_PARENT_OF_G, "MERGE : G AddParent F\n", "dominance holds with the parent-only table"},
        {1, 2.2f, 2.2f, false, NONE, "", "ratio 1, two mergeable: nothing"},
    };
    for (const auto& c : cases) {
        TWINS t(c.shared);
        t.Weigh(c.eF, c.eG, 1.0f);
        const uint32_t marksBefore = 0;
        (void)marksBefore;
        // Taken before the merge so that a walk that leaves visit marks behind on the concepts is
        // noticed afterwards.
        auto marks = t.VisitMarks();
        LOG_CAPTURE log;
        CONCEPT* answer = CONCEPT::TryMerge(t.f, t.g, c.parentOnly ? ParentOnlyMergeStrategy() : DefaultMergeStrategy());
        EXPECT_EQ(g_log, c.log) << c.why;
        switch (c.expected) {
        case NEW_PARENT: {
            ASSERT_NE(answer, nullptr) << c.why;
            char expected[32];
            // The id is not known in advance, so the expected name is built from the answer
            // itself, in hexadecimal without leading zeros.
            std::snprintf(expected, sizeof(expected), "Merge@%x", static_cast<uint32_t>(answer->id));
            EXPECT_EQ(NameOf(answer), expected) << "named by its element id: " << c.why;
            EXPECT_TRUE(CONCEPT::IsA(t.f, answer) && CONCEPT::IsA(t.g, answer)) << c.why;
            EXPECT_TRUE(CONCEPT::IsA(answer, t.p)) << "the parent links fused onto the new parent: " << c.why;
            // A fused pair leaves exactly one relation, now on the new parent, and none on either
            // twin. Finding 2 on the parent would mean both were moved without being folded
            // together.
            for (int32_t i = 0; i < c.shared; ++i) {
                EXPECT_EQ(t.CountWithLink(answer, t.links[i]), 1) << "pair " << i << " fused: " << c.why;
                EXPECT_EQ(t.CountWithLink(t.f, t.links[i]), 0) << "pair " << i << ": " << c.why;
                EXPECT_EQ(t.CountWithLink(t.g, t.links[i]), 0) << "pair " << i << ": " << c.why;
            }
            break;
        }
        case NONE:
            EXPECT_EQ(answer, nullptr) << c.why;
            for (int32_t i = 0; i < c.shared; ++i) {
                EXPECT_EQ(t.CountWithLink(t.f, t.links[i]), 1) << c.why;
                EXPECT_EQ(t.CountWithLink(t.g, t.links[i]), 1) << c.why;
            }
            EXPECT_FALSE(CONCEPT::IsA(t.g, t.f) || CONCEPT::IsA(t.f, t.g)) << c.why;
            break;
        case ABSORB:
            // The first concept survives and is the answer. G's two relations fold into F's equal
            // ones, so F ends with one relation through the link and one parent link to P, not two
            // of each.
            EXPECT_EQ(answer, t.f) << c.why;
            EXPECT_TRUE(IsDestroyedElement(t.g)) << c.why;
            EXPECT_EQ(NameOf(t.f), "F(MERGED)") << c.why;
            EXPECT_EQ(t.CountWithLink(t.f, t.links[0]), 1) << "the pair folded into one: " << c.why;
            EXPECT_EQ(t.CountParentRelations(t.f, t.p), 1) << c.why;
            break;
        case F_PARENT_OF_G:
            // The answer is the concept that received a parent, here G, and not the dominating
            // one. The mirrored case below answers F for the same reason.
            EXPECT_EQ(answer, t.g) << c.why;
            EXPECT_TRUE(CONCEPT::IsA(t.g, t.f)) << c.why;
            EXPECT_EQ(t.CountWithLink(t.f, t.links[0]), 1) << "the parent keeps its relation: " << c.why;
            EXPECT_EQ(t.CountWithLink(t.g, t.links[0]), 0) << "the child's moved onto the parent: " << c.why;
            break;
        case G_PARENT_OF_F:
            EXPECT_EQ(answer, t.f) << c.why;
            EXPECT_TRUE(CONCEPT::IsA(t.f, t.g)) << c.why;
            EXPECT_EQ(t.CountWithLink(t.g, t.links[0]), 1) << "the parent keeps its relation: " << c.why;
            EXPECT_EQ(t.CountWithLink(t.f, t.links[0]), 0) << "the child's moved onto the parent: " << c.why;
            break;
        }
        // Absorb destroys G, so its row is left out of the comparison of marks.
        if (c.expected != ABSORB) {
            auto after = t.VisitMarks();
            // A new common parent may add marks of its own at the end; cutting back to the former
            // length compares just the concepts that were there before.
            after.resize(marks.size());
            EXPECT_EQ(after, marks) << "visit marks unchanged: " << c.why;
        }
    }
}

// A table whose actions only record what they were called with.
struct RECORDED_DECISION {
    // -1 is no valid slot, so a decision that called no action at all can be told from one that
    // called slot 0.
    int32_t slot = -1;
    CONCEPT* first = nullptr;
    CONCEPT* second = nullptr;
};
// The recording actions return null and have no object to write to, so the test reads their
// arguments from here. It must be reset before each evaluation.
thread_local RECORDED_DECISION t_recorded;

// A table entry is a plain function and is not told which slot it sits in. Making the slot a
// template argument gives each entry its own function that knows its number.
template <int32_t Slot>
CONCEPT* RecordSlot(CONCEPT* first, CONCEPT* second, MERGE_PLAN* plan, uintptr_t user)
{
    (void)plan;
    (void)user;
    t_recorded = {Slot, first, second};
    return nullptr;
}
// Slots by decision, as the test below expects them: 0 absorbs, 1 adds a parent, 2 does nothing, 3
// makes a new common parent. Even the decision to do nothing calls an action.
const MERGE_STRATEGY kRecording = {RecordSlot<0>, RecordSlot<1>, RecordSlot<2>, RecordSlot<3>, 0};

TEST(EvaluateMerge, CallsTheActionOfTheDecisionAndChangesNothing)
{
    // The order in which the two concepts reach the action. It matters for slot 1, where the first
    // is the future parent: when G's side dominates, the pair arrives as G, F although it was
    // passed as F, G.
    enum WHO { F_G, G_F };
    struct {
        int32_t shared;
        float eF;
        float eG;
        int32_t slot;
        WHO order;
        const char* why;
    } cases[] = {
        {6, 7.7f, 7.7f, 3, F_G, "more than six mergeable: a parent group"},
        {1, 1.1f, 1.1f, 0, F_G, "ratio above 1: absorb"},
        {1, 0.5f, 2.2f, 1, F_G, "F's side dominates: F is the future parent"},
        {1, 2.2f, 0.5f, 1, G_F, "G's side dominates: G comes first"},
        {1, 2.2f, 2.2f, 2, F_G, "nothing"},
    };
    for (const auto& c : cases) {
        TWINS t(c.shared);
        t.Weigh(c.eF, c.eG, 1.0f);
        // Clears the former row's record. Three rows expect F first, so a leftover could otherwise
        // pass for a new call.
        t_recorded = RECORDED_DECISION{};
        MERGE_PLAN plan;
        MERGE_EVALUATION evaluation;
        LOG_CAPTURE log;
        EXPECT_EQ(EvaluateMerge(t.f, t.g, &kRecording, &plan, &evaluation), 0) << c.why;
        EXPECT_EQ(t_recorded.slot, c.slot) << c.why;
        EXPECT_EQ(t_recorded.first, c.order == F_G ? t.f : t.g) << c.why;
        EXPECT_EQ(t_recorded.second, c.order == F_G ? t.g : t.f) << c.why;
        // With six shared relations this is 2 * 7 = 14, and with one it is 2 * 2 = 4. The count
        // covers both sides, while the limit of six in the table's wording is about comparisons on
        // one side.
        EXPECT_EQ(evaluation.mergeable, 2 * (c.shared + 1))
            << "the shared relations and the parent link, counted on each side: " << c.why;
        EXPECT_GT(evaluation.similarity, 0.0f) << c.why;
        EXPECT_EQ(plan.listA.entries.count, plan.listB.entries.count) << c.why;
        EXPECT_GT(plan.listA.entries.count, 0) << c.why;
        EXPECT_EQ(g_log, "") << "no action of the engine ran: " << c.why;
        for (int32_t i = 0; i < c.shared; ++i) {
            EXPECT_EQ(t.CountWithLink(t.f, t.links[i]), 1) << c.why;
            EXPECT_EQ(t.CountWithLink(t.g, t.links[i]), 1) << c.why;
        }
        EXPECT_FALSE(CONCEPT::IsA(t.g, t.f) || CONCEPT::IsA(t.f, t.g)) << c.why;
    }
    // One a kind of the other: result word 1, the plan left empty.
    TWINS t(1);
    MERGE_EVALUATION evaluation;
    // F lies under P, so this reports a kind-of pair. Passing no plan is allowed: the evaluation
    // still receives its result word.
    EXPECT_EQ(EvaluateMerge(t.f, t.p, &kRecording, nullptr, &evaluation), 1);
    EXPECT_EQ(evaluation.result, 1);
    EXPECT_EQ(EvaluateMerge(t.f, t.f, &kRecording, nullptr, &evaluation), 0) << "a concept with itself: nothing";
}

struct CANDIDATE_LIST {
    CONCEPT* node = nullptr;
    std::vector<CONCEPT*> found;
};
// The callback gets the concept, the candidate and the table, but no pointer for its caller's own
// data, so the candidates are gathered here and reset before each walk.
thread_local CANDIDATE_LIST t_candidates;

void CollectCandidate(CONCEPT* node, CONCEPT* candidate, const MERGE_STRATEGY* strategy)
{
    // The table must reach the callback as the very pointer handed to the enumeration, since a
    // real callback would use it to evaluate the pair.
    EXPECT_EQ(strategy, &kRecording);
    t_candidates.node = node;
    t_candidates.found.push_back(candidate);
}

TEST(EvaluateMerge, TheCandidatesOfAConceptAreItsRelativesFromItsParentsDownEachOnce)
{
    TWINS t(2);
    // The walk keeps the memory's update deadline: the window suspends it.
    NO_DEADLINE noDeadline(&t.memory);
    CONCEPT* h = t.Make("H", 2);
    t.Parent(h, t.p);
    CONCEPT* under = t.Make("UnderG", 3);
    t.Parent(under, t.g);
    CONCEPT* stranger = t.Make("Stranger", 2);
    t_candidates = CANDIDATE_LIST{};
    EXPECT_EQ(EnumerateMergeCandidates(t.f, CollectCandidate, &kRecording), 4);
    EXPECT_EQ(t_candidates.node, t.f);
    // Names are compared after sorting, so the test does not depend on the order of the walk.
    // Duplicates are kept, so a candidate offered twice would still break the comparison.
    std::vector<std::string> found;
    for (CONCEPT* c : t_candidates.found)
        found.push_back(NameOf(c));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"G", "H", "P", "UnderG"}))
        << "the parent and what lies below it, neither the concept itself nor an unrelated concept";
    (void)stranger;
    t_candidates = CANDIDATE_LIST{};
    // P has children, but the walk starts from a concept's parents and P has none, so nothing is
    // offered.
    EXPECT_EQ(EnumerateMergeCandidates(t.p, CollectCandidate, &kRecording), 0) << "a concept without parents";
}

TEST(TryMerge, TheSideWithFewerEndsIsStillRelinkedOnItsOwnSide)
{
    // G has fewer relation ends than F, so G is matched first. F dominates:
    // G's relation must move onto F, not F's onto G.
    TWINS t(1, 2);
    t.Weigh(0.5f, 2.2f, 1.0f);
    // Guards the setup: F has four ends (parent, one shared, two of its own) and G two. If the
    // counts were equal or reversed, the case would no longer exercise the swapped matching order.
    ASSERT_LT(t.g->RelationEndCount(), t.f->RelationEndCount());
    CONCEPT* answer = CONCEPT::TryMerge(t.f, t.g, DefaultMergeStrategy());
    EXPECT_EQ(answer, t.g);
    EXPECT_TRUE(CONCEPT::IsA(t.g, t.f));
    EXPECT_EQ(t.CountWithLink(t.f, t.links[0]), 1) << "F keeps its relation";
    EXPECT_EQ(t.CountWithLink(t.g, t.links[0]), 0) << "G's folded into F's";
    // Looks at the original relation object and not just at a count: F's own relation must be the
    // one that stayed, still with F as its subject.
    EXPECT_EQ(t.ofF[0]->data.S, t.f);
}

TEST(MergeAction, AbsorbingTwiceLeavesOneSuffixAndFreesTheFormerName)
{
    TWINS t(0);
    CONCEPT* third = t.Make("H", 2);
    LOG_CAPTURE log;
    // Called directly and without a plan, so no decision is involved; the twins share nothing here
    // but their parent P.
    EXPECT_EQ(MERGE_ACTION::Absorb(t.f, t.g, nullptr, 0), t.f);
    EXPECT_EQ(MERGE_ACTION::Absorb(t.f, third, nullptr, 0), t.f);
    EXPECT_EQ(NameOf(t.f), "F(MERGED)");
    // The second line already shows the suffix, because the log names F as it is called when that
    // merge begins. The suffix must not be added a second time, which the name check above covers.
    EXPECT_EQ(g_log, "MERGE : F Absorb G\nMERGE : F(MERGED) Absorb H\n");
    EXPECT_TRUE(IsDestroyedElement(t.g));
    EXPECT_TRUE(IsDestroyedElement(third));
    EXPECT_EQ(t.memory.FindConceptByName("F(MERGED)"), t.f);
    EXPECT_EQ(t.memory.FindConceptByName("F"), nullptr) << "the former name no longer finds the survivor";
}

TEST(MergeAction, NoneAndMissingConcepts)
{
    TWINS t(1);
    EXPECT_EQ(MERGE_ACTION::None(t.f, t.g, nullptr, 0), nullptr);
    // A missing concept on either side answers null, as None does for a valid pair, so a caller
    // cannot tell from the answer which of the two happened.
    EXPECT_EQ(MERGE_ACTION::AddParent(nullptr, t.g, nullptr, 0), nullptr);
    EXPECT_EQ(MERGE_ACTION::Absorb(t.f, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(MERGE_ACTION::NewParent(nullptr, t.g, nullptr, 0), nullptr);
}

TEST(MergeAction, NewParentTakesAPlanLargerThanAnyFixedArray)
{
    // 520 shared relations and the parent link: more comparisons than the
    // 511 entries a fixed relinking array would hold.
    constexpr int32_t kShared = 520;
    TWINS t(kShared);
    // At 1.1 per relation the matched weight is 2 * 521 * 1.1 = 1146.2, and over 1200 that is
    // about 0.96. Absorbing and dominance are thus ruled out, and the 521 comparisons alone lead
    // to the new parent.
    t.Weigh(600.0f, 600.0f, 1.0f); // ratio below 1, no dominance
    CONCEPT* answer = CONCEPT::TryMerge(t.f, t.g, DefaultMergeStrategy());
    ASSERT_NE(answer, nullptr);
    // rfind with start position 0 can match only at the beginning, so this tests for the prefix.
    EXPECT_EQ(NameOf(answer).rfind("Merge@", 0), 0u);
    int32_t fused = 0;
    // Adds 1 for a pair when all three conditions hold, so a single comparison at the end covers
    // all 520 pairs.
    for (int32_t i = 0; i < kShared; ++i)
        fused += t.CountWithLink(answer, t.links[i]) == 1 && t.CountWithLink(t.f, t.links[i]) == 0 &&
                 t.CountWithLink(t.g, t.links[i]) == 0;
    EXPECT_EQ(fused, kShared);
}

//-------------------------------------------------------------------------
// Relation merges with differing ends
//-------------------------------------------------------------------------

TEST(RelationMerge, DifferingEndsMergeAsConcepts)
{
    // <A, likes, F> absorbs <A, likes, G>: F and G then merge as concepts,
    // with energies that make F absorb G.
    TWINS t(1);
    CONCEPT* a = t.Make("A", 1);
    CONCEPT* likes = t.Make("likes", 0);
    RELATION* toF = CONCEPT::CreateRelation(a, likes, t.f, nullptr, 1.0f, 0);
    RELATION* toG = CONCEPT::CreateRelation(a, likes, t.g, nullptr, 1.0f, 0);
    ASSERT_TRUE(toF && toG);
    // Attaching one relation to another with 1 as last argument merges the second into the first.
    // It destroys toG at once but merely queues the pair of differing targets; F and G stay apart
    // until the queue is run.
    INTERFACEABLE::Attach(toF, toG, 1);
    ASSERT_TRUE(IsDestroyedElement(toG));
    EXPECT_EQ(QueuedRelationEndCount(), 1) << "the T ends differ; S and the link agree";
    // Set after the relations are made and merged, since those steps move the energies. The
    // numbers are those of the absorbing row in the decision table: 4.4 / 2.2 = 2.
    t.Weigh(1.1f, 1.1f, 1.0f);
    EXPECT_EQ(MergeQueuedRelationEnds(), 0) << "the absorbing end stays the relation's end";
    EXPECT_EQ(QueuedRelationEndCount(), 0);
    EXPECT_TRUE(IsDestroyedElement(t.g)) << "G was absorbed by F";
    // F was already the target of the surviving relation and also survives the concept merge, so
    // no end had to be replaced; that is the 0 answered above.
    EXPECT_EQ(toF->data.T, t.f);
    EXPECT_EQ(NameOf(t.f), "F(MERGED)");
}

TEST(RelationMerge, QueuedEndsOfDestroyedElementsAreSkipped)
{
    struct {
        bool destroyRelation;
        const char* why;
    } cases[] = {{true, "the relation went"}, {false, "the other end went"}};
    for (const auto& c : cases) {
        TWINS t(1);
        CONCEPT* a = t.Make("A", 1);
        CONCEPT* likes = t.Make("likes", 0);
        RELATION* toF = CONCEPT::CreateRelation(a, likes, t.f, nullptr, 1.0f, 0);
        // Queues the pair by hand, with 2 for the target end, so that one of the elements can be
        // destroyed while the entry is still waiting.
        QueueRelationEndMerge(toF, 2, t.f, t.g);
        ASSERT_EQ(QueuedRelationEndCount(), 1) << c.why;
        if (c.destroyRelation)
            t.memory.DeleteRelation(toF);
        else
            t.memory.DeleteConcept(t.g);
        EXPECT_EQ(MergeQueuedRelationEnds(), 0) << c.why;
        // A skipped entry still has to leave the queue; otherwise it would be met again on the
        // next run with the same destroyed element.
        EXPECT_EQ(QueuedRelationEndCount(), 0) << c.why;
        EXPECT_FALSE(IsDestroyedElement(t.f)) << c.why;
    }
}

TEST(RelationMerge, CrossedEndsEndWithoutLooping)
{
    // <X, likes, Y> and <Y, likes, X>: both ends differ and each merge
    // names the other concept.
    TWINS t(1);
    CONCEPT* likes = t.Make("likes", 0);
    RELATION* one = CONCEPT::CreateRelation(t.f, likes, t.g, nullptr, 1.0f, 0);
    RELATION* two = CONCEPT::CreateRelation(t.g, likes, t.f, nullptr, 1.0f, 0);
    ASSERT_TRUE(one && two);
    INTERFACEABLE::Attach(one, two, 1);
    // Subject and target both differ, which queues F against G and G against F. Once the first
    // pair has merged, the second may name a concept that no longer exists.
    EXPECT_EQ(QueuedRelationEndCount(), 2);
    t.Weigh(1.1f, 1.1f, 1.0f);
    // Just an upper limit is checked, one for each queued end: the point of the test is that the
    // run finishes and leaves the queue empty.
    EXPECT_LE(MergeQueuedRelationEnds(), 2);
    EXPECT_EQ(QueuedRelationEndCount(), 0);
}

TEST(RelationMerge, EndsOfAnEndedMemoryAreDropped)
{
    {
        TWINS t(1);
        CONCEPT* likes = t.Make("likes", 0);
        RELATION* r = CONCEPT::CreateRelation(t.p, likes, t.f, nullptr, 1.0f, 0);
        // The queue functions take no memory, and the queue lives on after this block. The entry
        // is left waiting on purpose while the twins' memory ends with the scope.
        QueueRelationEndMerge(r, 2, t.f, t.g);
        ASSERT_EQ(QueuedRelationEndCount(), 1);
    }
    // By now the relation and both concepts of the entry are gone with their memory, so the run
    // has to discard the entry without following its pointers.
    EXPECT_EQ(MergeQueuedRelationEnds(), 0);
    EXPECT_EQ(QueuedRelationEndCount(), 0);
}

} // namespace
