// The memory repair passes: the trace lines of the start-up and full roads,
// the derived concept flags, the actions removed or kept (a rename's clash
// suffix never condemns one), relations given a concept, update records,
// overrides, the lexicon mask rules through a stand-in lexicon, deep and
// cyclic data, and the start-up road on the authored base dump.
#include "core/log.h"
#include "core/trace.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include "../model/graph_fixture.h"
#include "../model/text_capture.h"
#include "../model/trace_lines.h"
#include "base_dump_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Captured trace and log
//-------------------------------------------------------------------------

class CAPTURE : public TEXT_CAPTURE {
public:
    // The count a pass printed: "<pass> done (Nms): N fixed"; -1 when absent.
    int32_t Fixed(const char* pass) const
    {
        // Works on the raw trace, and the first matching line wins. A capture that spans two runs
        // of one pass would therefore report the earlier count, so tests that compare two runs
        // open a second capture.
        const std::string text = Trace();
        const std::string key = std::string(pass) + " done (";
        size_t at = text.find(key);
        if (at == std::string::npos)
            return -1;
        // The search restarts at the key so that it skips the elapsed time, and +3 steps over the
        // three characters "): ". From "-FixFlags done (12ms): 3 fixed" atoi reads 3 and stops at
        // the space.
        at = text.find("): ", at);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 3);
    }
};

// A graph whose concepts take ids above the base vocabulary's built-in
// categories, with the well-known kinds the flag table tests.
struct FIX_GRAPH {
    // Members are initialised in the order they are declared, and that order matters here. The
    // graph must exist before firstId reaches into its memory, and firstId must come before the
    // concepts so that their ids are drawn after the counter was raised. Each parent kind must
    // also stand above the kinds built from it.
    GRAPH g;
    int32_t firstId = SkipBuiltInIds();
    CONCEPT* action = g.Make("Action", 1);
    CONCEPT* actor = g.Make("Actor", 1);
    CONCEPT* positionAction = Kind("positionAction", action);
    CONCEPT* timePosAction = Kind("timePosAction", positionAction);
    CONCEPT* performAction = Kind("performAction", action);
    CONCEPT* time = g.Make("time", 1);

    int32_t SkipBuiltInIds()
    {
        // Raises the concept table's next free id to at least 5000 and does not lower it when it
        // is already higher, so no id already handed out is reused.
        ID_INDEX* index = g.memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        if (index->nextFree < 5000)
            index->nextFree = 5000;
        return index->nextFree;
    }
    // Makes a concept one level below its parent and links it as a kind of that parent. The parent
    // must already be made, since its level is read first.
    CONCEPT* Kind(const char* name, CONCEPT* parent)
    {
        CONCEPT* node = g.Make(name, static_cast<uint16_t>(parent->level + 1));
        g.Parent(node, parent);
        return node;
    }
    // Looks the id up and compares pointers without reading through the node, so it can be asked
    // about a concept that a pass has deleted. For that reason the caller has to copy the id
    // before running the pass.
    bool Alive(CONCEPT* node, int32_t id)
    {
        return IdIndexFindExact(g.memory.GetTableFor(StaticType(ST_CONCEPT)), id, 0) == node;
    }
    int32_t Count(STATIC_TYPE type) { return g.memory.GetTableFor(StaticType(type))->elements.count; }
};

//-------------------------------------------------------------------------
// Trace lines of the roads
//-------------------------------------------------------------------------

TEST(MemoryFixRoads, TraceLinesOfBothRoads)
{
    // The expected lines show the time as N and carry no count, so they do not depend on the speed
    // of the machine. The order inside each list is part of the check: for instance the full road
    // must run FixFlags before FixActions, which depends on action flags.
    struct {
        const char* name;
        int32_t full;
        std::vector<std::string> expected;
    } cases[] = {
        {"start-up",
         0,
         {"MemoryFix::RunAll start...", "\t-FixNonActionLinks done (Nms)", "\t-ReCalcPowers done (Nms)",
          "\t-SuppressUnusedGrammarItems done (Nms)", "\t-FixUpdates done (Nms)", "MemoryFix::RunAll done (Nms)"}},
        {"full",
         1,
         {"MemoryFix::RunAll start...", "\t-FixFlags done (Nms)", "\t-FixNonActionLinks done (Nms)",
          "\t-FixActions done (Nms)", "\t-FixGrammar done (Nms)", "\t-FixMiscelianous done (Nms)",
          "\t-ReCalcPowers done (Nms)", "\t-SuppressUnusedGrammarItems done (Nms)",
          "\t-SuppressRedundancy done (Nms)", "\t-FixOverrides done (Nms)", "\t-FixUpdates done (Nms)",
          "MemoryFix::RunAll done (Nms)"}},
    };
    for (const auto& c : cases) {
        // Each road gets its own graph, because the passes change the data and the second road
        // would otherwise start from what the first one left.
        FIX_GRAPH f;
        CAPTURE capture;
        MemoryFix::RunAll(&f.g.memory, c.full);
        std::vector<std::string> lines = TraceLines(capture.Trace());
        // The trace ends with a newline, which can leave one empty entry after the split. It is
        // dropped so that the vectors compare equal.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        EXPECT_EQ(lines, c.expected) << c.name << ":\n" << capture.Trace();
        // Every end line carries its count; the run's own stays 0.
        EXPECT_EQ(capture.Fixed("MemoryFix::RunAll"), 0) << c.name;
        // Fixed gives -1 when the line or its count is absent, so any other value proves that the
        // last pass ended and printed its number.
        EXPECT_NE(capture.Fixed("-FixUpdates"), -1) << c.name;
    }
}

TEST(MemoryFixRoads, RegisteredAsTheRepairService)
{
    // Nothing in this test registers the function, so the pointer must already be in the services
    // table by the time the test runs.
    EXPECT_EQ(GetMemoryServices().repair, &MemoryFix::RunAll);
}

TEST(MemoryFixRoads, PassesNeverCalledByRunAllPrintTheirOwnLines)
{
    FIX_GRAPH f;
    CAPTURE capture;
    // Called directly instead of through RunAll, the passes print their line without the leading
    // tab that the road tests expect.
    MemoryFix::MergeRelations(&f.g.memory);
    MemoryFix::FixRelationsBadTruth(&f.g.memory);
    EXPECT_EQ(TraceLines(capture.Trace())[0], "-MergeRelations done (Nms)");
    // Zero says two things: the line was printed, as a missing one would give -1, and none of the
    // fixture's own relations has a truth that needs repair.
    EXPECT_EQ(capture.Fixed("-FixRelationsBadTruth"), 0);
}

//-------------------------------------------------------------------------
// FixFlags
//-------------------------------------------------------------------------

TEST(MemoryFixFlags, DerivedBits)
{
    FIX_GRAPH f;
    CONCEPT* meeting = f.Kind("meetingTime", f.timePosAction);
    CONCEPT* plain = f.Kind("walkAction", f.action);
    CONCEPT* doing = f.Kind("doing", f.performAction);
    CONCEPT* noon = f.Kind("noon", f.time);
    CONCEPT* stone = f.g.Make("stone", 1);
    CONCEPT* rock = f.g.Make("rock", 1);
    // The truth of -1 makes this a denied parent: stone is stated not to be a kind of rock. That
    // link must yield the negative-parent flag.
    f.g.Parent(stone, rock, -1.0f);
    // Stale bits that no rule gives are dropped.
    stone->conceptFlags |= 0x4000;

    MemoryFix::FixFlags(&f.g.memory);

    // Bits in required must all be set and bits in absent must all be clear; a bit in neither mask
    // is left unchecked. For meetingTime the required bits add up to 0x22A0 and the forbidden ones
    // to 0x4040.
    struct {
        const char* name;
        CONCEPT* node;
        uint32_t required;
        uint32_t absent;
    } cases[] = {
        {"kind of timePosAction", meeting, 0x20 | 0x80 | 0x200 | 0x2000, 0x40 | 0x4000},
        {"timePosAction itself, frozen", f.timePosAction, 0x20 | 0x80 | 0x200 | 0x2000 | kConceptFrozen, 0},
        {"Actor is a root", f.actor, kConceptRoot, 0x20},
        {"plain action gets 0x40", plain, 0x20 | 0x40, 0x80 | 0x400},
        {"kind of performAction", doing, 0x20 | 0x40, 0x80},
        {"kind of time", noon, 0x2, 0x20},
        {"negative parent", stone, kConceptNegativeParent, 0x4000 | 0x20},
        {"Action is root and frozen, no 0x40", f.action, 0x20 | kConceptRoot | kConceptFrozen, 0x40},
        {"inheriteAction", f.g.inherit, 0x20 | 0x80 | 0x100, 0},
    };
    for (const auto& c : cases) {
        // Compares with the whole required mask instead of testing for non-zero, so one matching
        // bit out of several is not enough.
        EXPECT_EQ(c.node->conceptFlags & c.required, c.required) << c.name << std::hex << " flags " << c.node->conceptFlags;
        EXPECT_EQ(c.node->conceptFlags & c.absent, 0u) << c.name << std::hex << " flags " << c.node->conceptFlags;
    }
    // The switch is read without naming a memory, so leaving it off would outlast this graph and
    // affect later code.
    EXPECT_EQ(IsAPruning(), 1) << "the pruning switch is on again";
}

TEST(MemoryFixFlags, CountsChangedNonActionsAndASecondRunFindsNothing)
{
    FIX_GRAPH f;
    // Gives time a child, so that the flag 0x2 has to reach both the concept itself and a kind of
    // it. With Actor, which becomes a root, that makes the count of 3 below.
    CONCEPT* noon = f.Kind("noon", f.time);
    (void)noon;
    {
        // The inner scope ends this capture before the second run, so the count of 3 cannot be
        // read again as the result of that run.
        CAPTURE capture;
        MemoryFix::FixFlags(&f.g.memory);
        // time and noon gain 0x2, time is frozen too, Actor becomes a root;
        // the actions are not counted.
        EXPECT_EQ(capture.Fixed("-FixFlags"), 3) << capture.Trace();
    }
    CAPTURE capture;
    MemoryFix::FixFlags(&f.g.memory);
    // The flags follow from the graph alone, and the first run left them in their final state, so
    // deriving them again must give the same values and count nothing.
    EXPECT_EQ(capture.Fixed("-FixFlags"), 0);
}

TEST(MemoryFixFlags, ActionsWithParenthesisDeletedButNotARenamedOne)
{
    // Deletion needs both "Action" in the name and a parenthesis that is not a clash suffix. "1f"
    // and "A0B" are hexadecimal digits in either case, so those names stay, while "subject" is not
    // a number and condemns its action.
    struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"eatAction(subject)", false},
        {"eatAction(1f)", true}, // clash suffix of a rename
        {"eatAction(A0B)", true},
        {"eat(subject)", true},  // no "Action": not the pass's business
        {"eatAction", true},
    };
    for (const auto& c : cases) {
        FIX_GRAPH f;
        CONCEPT* node = f.Kind(c.name, f.action);
        CONCEPT* food = f.g.Make("food", 1);
        RELATION* eats = f.g.Raw(f.actor, node, food, 1.0f);
        // Both ids are copied while the objects are certainly alive; after the pass the node may
        // be gone and its fields must not be read.
        const int32_t id = node->id;
        const int32_t relationId = eats->id;
        MemoryFix::FixFlags(&f.g.memory);
        EXPECT_EQ(f.Alive(node, id), c.kept) << c.name;
        if (c.kept) {
            // A concept could survive with its relations stripped, so the relation is looked up in
            // its own table as well. Deleted concepts skip this check.
            TYPE_TABLE* relations = f.g.memory.GetTableFor(StaticType(ST_RELATION));
            EXPECT_EQ(IdIndexFindExact(relations, relationId, 0), eats) << c.name << ": keeps its relations";
        }
    }
}

TEST(MemoryFixFlags, ClashSuffix)
{
    // A suffix counts when the name ends in parentheses holding at least one hexadecimal digit and
    // nothing else. "a(12g)" fails on the g, "eatAction()" on the missing digit, and a trailing
    // space fails because the closing parenthesis is no longer last. Null and empty names give
    // false.
    struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"eatAction(1f)", true}, {"x(0)", true}, {"eatAction(subject)", false}, {"eatAction()", false},
        {"eatAction(1f) ", false}, {"(", false}, {"", false}, {nullptr, false}, {"a(12g)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryFix::HasClashSuffix(c.name), c.expected) << (c.name ? c.name : "null");
}

//-------------------------------------------------------------------------
// FixActions
//-------------------------------------------------------------------------

TEST(MemoryFixActions, ChildlessParenthesisActionsDeleted)
{
    // Here "run(x)" is condemned without "Action" in its name, unlike in FixFlags, because this
    // pass goes by the concept's flags. A child saves the concept, and so does a clash suffix.
    struct {
        const char* name;
        bool withChild;
        bool kept;
    } cases[] = {
        {"run(x)", false, false},
        {"run(x)", true, true},
        {"runAction(2a)", false, true}, // clash suffix of a rename
    };
    for (const auto& c : cases) {
        FIX_GRAPH f;
        CONCEPT* node = f.Kind(c.name, f.action);
        // FixFlags has not run on this graph, so the action flag that the pass looks for is set by
        // hand.
        node->conceptFlags |= kConceptAction | 0x1; // 0x1: not instantiated
        if (c.withChild)
            f.Kind("child", node);
        const int32_t id = node->id;
        CAPTURE capture;
        MemoryFix::FixActions(&f.g.memory);
        EXPECT_EQ(f.Alive(node, id), c.kept) << c.name << (c.withChild ? " with child" : "");
        if (!c.kept) {
            // The count covers the whole pass and not just this concept, so the test asks for a
            // lower bound.
            EXPECT_GE(capture.Fixed("-FixActions"), 1) << c.name;
        }
    }
}

TEST(MemoryFixActions, RelationEndsBecomeKindsOfTheModelEnds)
{
    FIX_GRAPH f;
    CONCEPT* animal = f.g.Make("animal", 1);
    CONCEPT* food = f.g.Make("food", 1);
    CONCEPT* eat = f.Kind("eat", f.action);
    RELATION* definition = f.g.Raw(animal, eat, food, 1.0f);
    // Attaching the relation makes eat stand for "animal eat food". This is the model against
    // which the pass compares the other relations that use eat as their link.
    INTERFACEABLE::Attach(eat, definition, 1);
    CONCEPT* rex = f.g.Make("rex", 2);
    CONCEPT* bone = f.g.Make("bone", 2);
    CONCEPT* ghost = f.g.Make("ghost", 2);
    // Both ends are matched by position: rex stands where the model has animal and bone where it
    // has food, so each gains one parent. Those two new links are the count of 2 expected below.
    f.g.Raw(rex, eat, bone, 1.0f);
    f.g.Raw(ghost, eat, bone, -1.0f); // not true: left alone

    CAPTURE capture;
    MemoryFix::FixActions(&f.g.memory);
    EXPECT_TRUE(CONCEPT::IsA(rex, animal));
    EXPECT_TRUE(CONCEPT::IsA(bone, food));
    // The ghost relation shares the link and the bone with the true one and differs in its first
    // end and its truth, so a parent gained by ghost could only come from the denied relation.
    EXPECT_FALSE(CONCEPT::IsA(ghost, animal));
    EXPECT_EQ(capture.Fixed("-FixActions"), 2) << capture.Trace();
}

//-------------------------------------------------------------------------
// Relations
//-------------------------------------------------------------------------

TEST(MemoryFixRelations, NonActionLinksGetAConcept)
{
    FIX_GRAPH f;
    // likes has no action parent, and the relation uses it directly as its link, which is the case
    // this pass repairs.
    CONCEPT* likes = f.g.Make("likes", 1);
    CONCEPT* a = f.g.Make("ann", 1);
    CONCEPT* b = f.g.Make("bob", 1);
    RELATION* relation = f.g.Raw(a, likes, b, 1.0f);
    // Taken before the pass because giving a link its own concept adds inheritance relations to
    // the same table. The count includes the links the fixture made for its own kinds, so the pass
    // is expected to treat those too.
    const int32_t before = f.Count(ST_RELATION);
    CAPTURE capture;
    MemoryFix::FixNonActionLinks(&f.g.memory);
    // Only the relations that existed when the pass began are looked at.
    EXPECT_EQ(capture.Fixed("-FixNonActionLinks"), before);
    // The link field now holds a new concept that stands for this single relation and is a kind of
    // likes. The general meaning is kept through inheritance, while the relation can now be
    // referred to by itself.
    CONCEPT* face = CONCEPT::Cast(relation->data.L);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face, likes);
    EXPECT_EQ(RELATION::GetInterface(face), relation);
    EXPECT_TRUE(CONCEPT::IsA(face, likes));
}

TEST(MemoryFixRelations, BadTruthAndRuleBreaks)
{
    FIX_GRAPH f;
    CONCEPT* a = f.g.Make("a", 1);
    CONCEPT* b = f.g.Make("b", 1);
    CONCEPT* link = f.g.Make("link", 1);
    // The relations are made while the table is being filled. A truth of 0 or 0.00005 counts as
    // missing and becomes 1, while 0.5 and -1 are real values and stay, so the size is judged
    // without regard to the sign.
    struct {
        const char* name;
        RELATION* relation;
        float truthAfter;
        bool breaks;
    } cases[] = {
        {"null truth", f.g.Raw(a, link, b, 0.0f), 1.0f, false},
        {"tiny truth", f.g.Raw(b, link, a, 0.00005f), 1.0f, false},
        {"half truth", f.g.Raw(a, link, a, 0.5f), 0.5f, false},
        {"negative", f.g.Raw(b, link, b, -1.0f), -1.0f, false},
        {"inheritance with a fourth end", f.g.Raw(a, f.g.inherit, b, 1.0f), 1.0f, true},
    };
    for (const auto& c : cases)
        ASSERT_NE(c.relation, nullptr) << c.name;
    // As a hand-edited file may hold it: the creation checks refuse it.
    RELATION* broken = cases[4].relation;
    // Index 3 is the fourth end. The call writes the field without linking the concept back to the
    // relation, which is how the creation checks are bypassed.
    broken->data.SetEndNoLink(3, link);
    for (const auto& c : cases)
        EXPECT_EQ(MemoryFix::RelationBreaksRules(c.relation), c.breaks) << c.name;
    CAPTURE capture;
    MemoryFix::FixMiscelianous(&f.g.memory);
    EXPECT_EQ(capture.Fixed("-FixMiscelianous"), 1);
    MemoryFix::FixRelationsBadTruth(&f.g.memory);
    // The two are the zero and the tiny truth; the relation with the extra end already has a truth
    // of 1 and is not counted here.
    EXPECT_EQ(capture.Fixed("-FixRelationsBadTruth"), 2);
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.relation->data.fTruth, c.truthAfter) << c.name;
    // The end was set without a matching link, so it is emptied the same way before the graph is
    // torn down.
    broken->data.SetEndNoLink(3, nullptr);
}

//-------------------------------------------------------------------------
// Energies, redundancy, overrides
//-------------------------------------------------------------------------

TEST(MemoryFixEnergies, StaleSumsRecomputedOnce)
{
    FIX_GRAPH f;
    CONCEPT* a = f.g.Make("a", 1);
    // The first run brings all sums up to date, so the 5 added afterwards is the one error left
    // and the second run must count exactly 1.
    MemoryFix::ReCalcPowers(&f.g.memory);
    a->relationalEnergy += 5.0f;
    CAPTURE capture;
    MemoryFix::ReCalcPowers(&f.g.memory);
    EXPECT_EQ(capture.Fixed("-ReCalcPowers"), 1);
}

TEST(MemoryFixRedundancy, CompressionLogged)
{
    {
        FIX_GRAPH f;
        // A value that is easy to recognise, so that a pass which cleared or replaced the deadline
        // without restoring it would be noticed.
        f.g.memory.updateDeadline = 1234;
        CAPTURE capture;
        MemoryFix::SuppressRedundancy(&f.g.memory);
        EXPECT_EQ(capture.Log(), "SuppressRedundancy Compression=1\n") << "no duplicates";
        EXPECT_EQ(f.g.memory.updateDeadline, 1234) << "the deadline comes back";
    }
    // No relation at all: 0 / 0 must not reach the log as nan.
    MEMORY memory;
    CAPTURE capture;
    MemoryFix::SuppressRedundancy(&memory);
    EXPECT_EQ(capture.Log(), "SuppressRedundancy Compression=1\n") << "empty memory";
}

TEST(MemoryFixOverrides, OppositeSignItemsUnlinked)
{
    FIX_GRAPH f;
    CONCEPT* a = f.g.Make("a", 1);
    CONCEPT* b = f.g.Make("b", 1);
    CONCEPT* link = f.g.Make("link", 1);
    RELATION* yes = f.g.Raw(a, link, b, 1.0f);
    RELATION* no = f.g.Raw(a, link, a, -1.0f);
    RELATION* also = f.g.Raw(b, link, a, 0.5f);
    // Override lists belong to a relation's entry at one end, not to the relation itself, so the
    // entries at the first end are fetched. The truths are 1, -1 and 0.5: e1 with e2 and e2 with
    // e3 are opposite pairs, while e1 and e3 agree in sign.
    COMPLETE_RELATION* e1 = yes->FindEndEntry(0);
    COMPLETE_RELATION* e2 = no->FindEndEntry(0);
    COMPLETE_RELATION* e3 = also->FindEndEntry(0);
    ASSERT_TRUE(e1 && e2 && e3);
    *e1->EditOverrideLists().overrides.Push() = e2;
    *e2->EditOverrideLists().overriddenBy.Push() = e1;
    *e1->EditOverrideLists().overrides.Push() = e3;
    *e3->EditOverrideLists().overriddenBy.Push() = e1;
    *e2->EditOverrideLists().overrides.Push() = e3;
    *e3->EditOverrideLists().overriddenBy.Push() = e2;
    MemoryFix::FixOverrides(&f.g.memory);
    // Each link is stored twice, in overrides on one entry and in overriddenBy on the other. Both
    // sides are checked, because removing just one would leave an entry pointing at a partner that
    // no longer knows it.
    EXPECT_EQ(e1->Overrides().IndexOf(e2), -1);
    EXPECT_EQ(e2->OverriddenBy().IndexOf(e1), -1);
    EXPECT_EQ(e2->Overrides().IndexOf(e3), -1);
    EXPECT_EQ(e3->OverriddenBy().IndexOf(e2), -1);
}

//-------------------------------------------------------------------------
// Update records
//-------------------------------------------------------------------------

TEST(MemoryFixUpdates, OnlyUnusedRecordsWithoutTextGo)
{
    FIX_GRAPH f;
    MEMORY& memory = f.g.memory;
    // A record is kept when it has text, when an element refers to it, or when it is the memory's
    // current one. The first row has none of the three and is the one that must go.
    struct {
        const char* name;
        bool text;
        bool referenced;
        bool current;
        bool kept;
    } cases[] = {
        {"unused, no text", false, false, false, false},
        {"unused, text", true, false, false, true},
        {"referenced, text", true, true, false, true},
        {"referenced, no text", false, true, false, true},
        {"current, no text", false, false, true, true},
    };
    // Records that no element refers to yet: the graph's own elements point
    // at the record they were made under, which stays referenced.
    std::vector<MEMORY_UPDATE*> records;
    for (const auto& c : cases) {
        MEMORY_UPDATE* record = MEMORY_UPDATE::Create(&memory);
        ASSERT_NE(record, nullptr);
        if (c.text)
            record->text.Format("%s", "edited by hand");
        // Records and cases are matched by index in the loops below, so exactly one record is
        // pushed for each row, in row order.
        records.push_back(record);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        // The new concept is pointed at the record by hand, replacing whatever record it was made
        // under.
        if (cases[i].referenced)
            f.g.Make("user", 1)->currentUpdate = records[i];
        if (cases[i].current)
            memory.currentUpdate = records[i];
    }
    MemoryFix::FixUpdates(&memory);
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_MEMORY_UPDATE));
    // IndexOf looks for the pointer value in the table, so a deleted record can be searched for
    // without being read.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(table->elements.IndexOf(records[i]) >= 0, cases[i].kept) << cases[i].name;
    // After the pass an element may hold no record, one still in the table, or the one returned
    // for a null memory. Any other pointer would be dangling.
    for (CONCEPT* node : f.g.all)
        EXPECT_TRUE(node->currentUpdate == nullptr || table->elements.IndexOf(node->currentUpdate) >= 0 ||
                    node->currentUpdate == GetCurrentUpdate(nullptr))
            << "no element is left with a deleted record";
}

//-------------------------------------------------------------------------
// Lexicon
//-------------------------------------------------------------------------

TEST(MemoryFixGrammar, ClearGrammarExtras)
{
    // Low loses 0x10007800, so all ones becomes 0xEFFF87FF. High keeps at most 0x003229FF. A plain
    // verb, low equal to 0x2, also loses 0x1E0 in high unless 0x200000 is set there: 0x1FF becomes
    // 0x1F. The row starting from 0x802 shows that low is cleaned before the verb test, since it
    // is a plain verb only afterwards.
    struct {
        const char* name;
        WORD_FLAGS_t input;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"nothing to clear", {0x1, 0x1}, {0x1, 0x1}},
        {"low bits 11-14 and 28", {0x10007801, 0}, {0x1, 0}},
        {"every high extra", {0x1, 0xFFFFFFFF}, {0x1, 0x003229FF}},
        {"plain verb drops high 5-8", {0x2, 0x1FF}, {0x2, 0x01F}},
        {"verb with number keeps 5-8", {0x2, 0x2001FF}, {0x2, 0x2001FF}},
        {"verb and noun keeps 5-8", {0x3, 0x1E0}, {0x3, 0x1E0}},
        {"verb after clearing its extras", {0x2 | 0x800, 0x1E0}, {0x2, 0}},
        {"all ones", {0xFFFFFFFF, 0xFFFFFFFF}, {0xEFFF87FF, 0x003229FF}},
    };
    for (const auto& c : cases) {
        WORD_FLAGS_t mask = c.input;
        MemoryFix::ClearGrammarExtras(&mask);
        EXPECT_EQ(mask.low, c.expected.low) << c.name << std::hex << " low " << mask.low;
        EXPECT_EQ(mask.high, c.expected.high) << c.name << std::hex << " high " << mask.high;
    }
    // A null mask is accepted and ignored; the check is simply that the call returns.
    MemoryFix::ClearGrammarExtras(nullptr);
}

TEST(MemoryFixGrammar, EndingAgreement)
{
    // Answer 0 leaves the mask alone. Answer 1 clears 0x9 and sets 0x1000002, answer 2 clears 0x2
    // and sets 0x9, and answer 3 sets both groups, giving 0x100000B. The high word, 0x5 here, must
    // come through unchanged.
    struct {
        int32_t answer;
        uint32_t low;
        uint32_t expected;
    } cases[] = {
        {0, 0xB, 0xB},
        {1, 0x9, 0x1000002},
        {1, 0x0, 0x1000002},
        {2, 0x2, 0x9},
        {3, 0x0, 0x100000B},
    };
    for (const auto& c : cases) {
        WORD_FLAGS_t mask{c.low, 0x5};
        MemoryFix::ApplyEndingAgreement(&mask, c.answer);
        EXPECT_EQ(mask.low, c.expected) << "answer " << c.answer << " on " << std::hex << c.low;
        EXPECT_EQ(mask.high, 0x5u);
    }
}

// A stand-in lexicon: each association's text and ending, one ending mask
// and one root mask shared by all.
struct FAKE_LEXICON {
    // The hooks are functions without captures, so what they read has to be static. It is
    // therefore shared by all instances, and the constructor resets it so that nothing leaks from
    // one case to the next.
    static inline std::vector<std::pair<ASSOCIATION*, std::string>> texts;
    static inline WORD_FLAGS_t ending;
    static inline WORD_FLAGS_t root;
    static inline int32_t agreement = 0;
    static inline int32_t rootChecks = 0;

    static const char* Text(ASSOCIATION* a)
    {
        for (auto& t : texts)
            if (t.first == a)
                return t.second.c_str();
        return nullptr;
    }
    FAKE_LEXICON()
    {
        texts.clear();
        ending = {};
        root = {};
        agreement = 0;
        rootChecks = 0;
        MemoryFix::MEMORY_FIX_LEXICON_HOOKS& h = MemoryFix::GetMemoryFixLexiconHooks();
        // The current hooks are copied before they are cleared, and the destructor puts them back,
        // so later tests find the table as it was.
        saved = h;
        h = {};
        h.text = Text;
        h.endingId = [](ASSOCIATION*) { return MemoryFix::kAgreementEndingId; };
        h.endingAgreement = [](ASSOCIATION*) { return agreement; };
        h.endingMask = [](ASSOCIATION*) { return &ending; };
        h.rootMask = [](ASSOCIATION*) { return &root; };
        h.hasDerivedEntries = [](ASSOCIATION*) { return 0; };
        h.rootCheck = [](ASSOCIATION*, WORD_FLAGS_t* mask) {
            ++rootChecks;
            mask->low |= 0x8000000;
        };
        h.categoryMask[0] = {0x0, 0x800};
    }
    ~FAKE_LEXICON() { MemoryFix::GetMemoryFixLexiconHooks() = saved; }
    MemoryFix::MEMORY_FIX_LEXICON_HOOKS saved;
};

TEST(MemoryFixGrammar, AssociationRules)
{
    // The flag removed in the first row is high 0x100. The verb row adds up as follows: agreement
    // 1 gives 0x1000002, the root check adds 0x8000000, making 0x9000002, and the category mask
    // gives high 0x800. The noun and article rows expect none of these bits.
    struct {
        const char* name;
        const char* text;
        int32_t agreement;
        WORD_FLAGS_t mask;
        int32_t id;
        WORD_FLAGS_t expected;
        bool logged;
    } cases[] = {
        {"bQtyMul without s or x", "chat", 0, {0x1, 0x100}, -1, {0x1, 0x0}, true},
        {"bQtyMul with s", "chats", 0, {0x1, 0x100}, -1, {0x1, 0x100}, false},
        {"bQtyMul with x", "choux", 0, {0x1, 0x100}, -1, {0x1, 0x100}, false},
        {"verb takes agreement and category", "mange", 1, {0x2, 0x0}, -1, {0x9000002, 0x800}, false},
        {"article exception loses 0x10", "le", 0, {0x50, 0x0}, static_cast<int32_t>(0xB1E2EF62), {0x40, 0x0}, false},
        {"other article keeps 0x10", "la", 0, {0x50, 0x0}, 7, {0x50, 0x0}, false},
    };
    for (const auto& c : cases) {
        FIX_GRAPH f;
        // Declared after the graph, so it is destroyed first and the real hooks are back before
        // the graph is torn down.
        FAKE_LEXICON lexicon;
        FAKE_LEXICON::agreement = c.agreement;
        ASSOCIATION* a = ASSOCIATION::Create(&f.g.memory, c.mask);
        ASSERT_NE(a, nullptr);
        a->id = c.id;
        FAKE_LEXICON::texts.push_back({a, c.text});
        CAPTURE capture;
        MemoryFix::FixGrammar(&f.g.memory);
        // The id was written straight into the field for the article rule, so it is set back to -1
        // before the graph is destroyed.
        a->id = -1;
        EXPECT_EQ(a->Type.low, c.expected.low) << c.name << std::hex << " low " << a->Type.low;
        EXPECT_EQ(a->Type.high, c.expected.high) << c.name << std::hex << " high " << a->Type.high;
        const std::string line = std::string(">>removed flag bQtyMul from ") + c.text + "\n";
        // One comparison serves both outcomes: the exact line must be the whole log when the flag
        // was removed, and must not be otherwise.
        EXPECT_EQ(capture.Log() == line, c.logged) << c.name << ": " << capture.Log();
        EXPECT_EQ(capture.Fixed("-FixGrammar"), 0);
        // The ending takes the mask as it stood before the last clean-up.
        EXPECT_EQ(FAKE_LEXICON::ending.low & c.expected.low, c.expected.low) << c.name;
    }
}

TEST(MemoryFixGrammar, AssociationsWithoutConceptSuppressed)
{
    FIX_GRAPH f;
    ASSOCIATION* lone = ASSOCIATION::Create(&f.g.memory, {0x1, 0});
    ASSOCIATION* used = ASSOCIATION::Create(&f.g.memory, {0x1, 0});
    ASSERT_TRUE(lone && used);
    CONCEPT* word = f.g.Make("word:chat", 1);
    // Attaching makes the concept the owner that AsConcept finds for this association. That is the
    // difference between the two, as their masks are equal.
    INTERFACEABLE::Attach(word, used, 1);
    ASSERT_EQ(AsConcept(used), word);
    CAPTURE capture;
    MemoryFix::SuppressUnusedGrammarItems(&f.g.memory);
    EXPECT_EQ(capture.Fixed("-SuppressUnusedGrammarItems"), 1);
    TYPE_TABLE* table = f.g.memory.GetTableFor(StaticType(ST_ASSOCIATION));
    ASSERT_EQ(table->elements.count, 1);
    // The count of 1 does not say which association survived, so the remaining element is compared
    // by address.
    EXPECT_EQ(table->elements[0], static_cast<void*>(used));
}

//-------------------------------------------------------------------------
// Deep and cyclic data
//-------------------------------------------------------------------------

TEST(MemoryFixData, DeepChainsAndCyclesEndEveryPass)
{
    FIX_GRAPH f;
    // A long inheritance chain under "time" and a cycle, loaded as raw data.
    CONCEPT* previous = f.time;
    // Each step is a kind of the one before, so the last lies 150 links below time. A walk that
    // gave up at a smaller depth would miss the flag checked at the end.
    for (int32_t i = 0; i < 150; ++i) {
        CONCEPT* next = f.g.Make("step", 2);
        f.g.Raw(next, f.g.inherit, previous, 1.0f);
        previous = next;
    }
    CONCEPT* x = f.g.Make("x", 1);
    CONCEPT* y = f.g.Make("y", 1);
    f.g.Raw(x, f.g.inherit, y, 1.0f);
    // Closes the loop: x is a kind of y and y a kind of x. A pass that climbs parents without
    // remembering where it has been would not return.
    f.g.Raw(y, f.g.inherit, x, 1.0f);
    CAPTURE capture;
    MemoryFix::RunAll(&f.g.memory, 1);
    EXPECT_NE(capture.Fixed("-FixUpdates"), -1) << "the run reached its last pass";
    EXPECT_TRUE(previous->conceptFlags & 0x2) << "the deepest step is still seen as a kind of time";
    // The cycle has no path to time, so ending the walk must not be mistaken for having found it.
    EXPECT_FALSE(x->conceptFlags & 0x2);
}

//-------------------------------------------------------------------------
// The base dump
//-------------------------------------------------------------------------

TEST(MemoryFixBaseDump, StartUpRoadKeepsTheDump)
{
    MEMORY memory;
    // Taken before the load and held to the end of the test. Being declared after the memory, it
    // is released before the memory is destroyed.
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, BaseDumpPath().c_str()), 1);
    // Counted after the load and before the repair, so the comparisons below measure the pass
    // alone and need no fixed numbers when the dump changes.
    const int32_t concepts = memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
    const int32_t relations = memory.GetTableFor(StaticType(ST_RELATION))->elements.count;
    CAPTURE capture;
    MemoryFix::RunAll(&memory, 0);
    // Every link of the dump already stands for a relation.
    EXPECT_EQ(capture.Fixed("-FixNonActionLinks"), 0) << capture.Trace();
    EXPECT_EQ(capture.Fixed("-SuppressUnusedGrammarItems"), 0) << capture.Trace();
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count, concepts);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count, relations);
    // Equal counts could hide one concept swapped for another, so each access concept is also
    // checked by its index and named on failure.
    for (int32_t i = 0; i < AX_COUNT; ++i)
        EXPECT_NE(memory.GetAccessConcept(static_cast<ACCESS_INDEX>(i)), nullptr) << kAccessNames[i];
}

} // namespace
