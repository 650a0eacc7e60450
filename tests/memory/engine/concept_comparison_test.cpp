// Concept comparison over weighted chains: ordering from existing chains
// (direct, through truth -1, through the opposite link, along chains and
// classes), ordering inferred from values with the conclusion recorded, the
// inverted link, the "about equal" band, the bounded history and the deep and
// cyclic chains that end with a failure result.
#include "memory/engine/concept_comparison.h"

#include "core/comparison_history.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/core_types.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The weighing vocabulary on the structure graph:
//
//   compareAction (action)  <Entity, compareAction, object, object>
//   +- heavierThan (inverted, 0x8000)  <heavierThan, oppositionAction, lighterThan>
//   +- lighterThan
//   +- sameWeightAs
//   object  <object, weighAction, weight>   (the measure link M = weighAction)
//   weight  <weight, resultAction, weighAction>   (the class of values)
//
// An object's value is an IFLOAT on its own "weight" element, related to it
// through weighAction. Comparison relations are <owner, link, T, P>.
struct COMPARISON_GRAPH : STRUCTURE_GRAPH {
    CONCEPT* oppositionAction = Link("oppositionAction");
    CONCEPT* compareAction = Link("compareAction");
    CONCEPT* heavier = Under("heavierThan", compareAction);
    CONCEPT* lighter = Under("lighterThan", compareAction);
    CONCEPT* sameWeight = Under("sameWeightAs", compareAction);
    CONCEPT* weighAction = Link("weighAction");
    CONCEPT* object = Plain("object", 2, entity);
    CONCEPT* weight = Plain("weight", 2, entity);
    CONCEPT* owner = Plain("owner", 2, entity);

    COMPARISON_GRAPH()
    {
        // Actions, so that the comparison links find their definition
        // through compareAction (a category the parent has and the child
        // lacks would also deny the child is a kind of it).
        for (CONCEPT* link : {compareAction, heavier, lighter, sameWeight})
            link->conceptFlags |= kConceptAction;
        heavier->conceptFlags |= kConceptInvertedComparison;
        INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1);
        // The measure relation comes first among object's relations.
        Raw(object, weighAction, weight, nullptr, 1.0f);
        Raw(weight, resultAction, weighAction, nullptr, 1.0f);
        RELATION* definition = Raw(entity, compareAction, object, object, 1.0f);
        INTERFACEABLE::Attach(compareAction, definition, 1);
        Raw(heavier, oppositionAction, lighter, nullptr, 1.0f);
    }

    CONCEPT* Under(const char* name, CONCEPT* parent)
    {
        CONCEPT* c = g.Make(name, 3);
        g.Parent(c, parent);
        return c;
    }

    RELATION* Raw(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p, float truth)
    {
        return g.memory.NewRelation(RELATION_DATA_t(s, l, t, p, truth, 0), 0x80);
    }

    // An object, weighing value when it is a number (NaN: no value).
    CONCEPT* Obj(const char* name, float value = NAN)
    {
        CONCEPT* c = Plain(name, 4, object);
        if (!std::isnan(value)) {
            std::string weightName = std::string(name) + "Weight";
            CONCEPT* w = Plain(weightName.c_str(), 4, weight);
            Raw(c, weighAction, w, nullptr, 1.0f);
            INTERFACEABLE::Attach(w, IFLOAT::Create(&g.memory, value), 0);
        }
        return c;
    }

    // <owner, link, t, p>: "t link p".
    RELATION* Order(CONCEPT* t, CONCEPT* link, CONCEPT* p, float truth = 1.0f)
    {
        return Raw(owner, link, t, p, truth);
    }

    COMPARISON_CONTEXT& Context() { return g.memory.comparison; }

    int32_t RelationCount() { return g.memory.GetTableFor(StaticType(ST_RELATION))->elements.count; }

    // The history as "kind/mode/code:concept[>second]" items.
    std::string History()
    {
        std::string text;
        for (COMPARISON_HISTORY* r : Context().history) {
            text += std::to_string(r->walkKind) + "/" + std::to_string(r->mode) + "/" + std::to_string(r->code) +
                    ":" + Name(r->concept_);
            if (r->second)
                text += ">" + Name(r->second);
            text += " ";
        }
        return text;
    }
};

std::string Text(RELATION* relation)
{
    if (!relation)
        return "(none)";
    std::string text = "<" + STRUCTURE_GRAPH::Name(relation->data.S) + "," + STRUCTURE_GRAPH::Name(relation->data.L) +
                       "," + STRUCTURE_GRAPH::Name(relation->data.T);
    if (relation->data.P)
        text += "," + STRUCTURE_GRAPH::Name(relation->data.P);
    return text + ">";
}

} // namespace

TEST(ConceptComparison, LinksOfTheVocabulary)
{
    COMPARISON_GRAPH c;
    EXPECT_EQ(GetOppositeLink(c.heavier), c.lighter);
    EXPECT_EQ(GetOppositeLink(c.lighter), c.heavier);
    EXPECT_EQ(GetOppositeLink(c.sameWeight), nullptr);
    CONCEPT* x = c.Obj("x", 5.0f);
    c.Order(x, c.heavier, c.Obj("y"));
    CONCEPT::Compare(x, c.Obj("z"), c.heavier);
    EXPECT_EQ(c.Context().links.link, c.heavier);
    EXPECT_EQ(c.Context().links.opposite, c.lighter);
    EXPECT_EQ(c.Context().links.comparisonClass, c.compareAction);
    EXPECT_EQ(c.Context().links.measure, c.weighAction);
    EXPECT_EQ(c.Context().direction, 1);
    INTERFACEABLE* value = GetComparisonValue(c.weighAction, x);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(IFLOAT::GetInterface(value), nullptr);
    EXPECT_EQ(IFLOAT::GetInterface(value)->value, 5.0f);
    EXPECT_EQ(GetComparisonValue(c.weighAction, c.Obj("w")), nullptr) << "an object without weight has no value";
    EXPECT_EQ(GetComparisonValue(nullptr, x), nullptr) << "no measure link, no value";

    // A link that stands for a relation compares under its effective parent.
    CONCEPT* stated = c.Under("statedHeavier", c.heavier);
    stated->conceptFlags |= kConceptAction;
    INTERFACEABLE::Attach(stated, c.Raw(c.owner, c.heavier, c.Obj("u"), c.Obj("v"), 1.0f), 1);
    CONCEPT::Compare(x, c.Obj("z2"), stated);
    EXPECT_EQ(c.Context().links.link, c.heavier);
    EXPECT_EQ(c.Context().direction, 1) << "0x8000 is a category bit: the child link inherits the inversion";
}

// Ordering from relations already in the memory: a pair record {greater,
// smaller} and nothing created; "none" means no chain decided (the inference
// then ran, and with no values made nothing).
TEST(ConceptComparison, OrderingFromExistingChains)
{
    // Concepts: x, y, z, w; a mouse class "m" with y one of its kind.
    struct ORDER {
        const char* t;
        const char* link; // "heavier", "lighter", "same"
        const char* p;
        float truth;
    };
    struct CASE {
        const char* name;
        std::vector<ORDER> orders;
        const char* first;
        const char* second;
        const char* expected; // "greater>smaller" or "none"
    } cases[] = {
        {"direct", {{"x", "heavier", "y", 1.0f}}, "x", "y", "x>y"},
        {"direct, asked the other way", {{"x", "heavier", "y", 1.0f}}, "y", "x", "x>y"},
        {"negated relation orders the other way", {{"x", "heavier", "y", -1.0f}}, "x", "y", "y>x"},
        {"negated, asked the other way", {{"x", "heavier", "y", -1.0f}}, "y", "x", "y>x"},
        {"opposite link orders the other way", {{"x", "lighter", "y", 1.0f}}, "x", "y", "y>x"},
        {"negated opposite orders back", {{"x", "lighter", "y", -1.0f}}, "x", "y", "x>y"},
        {"chain of two", {{"x", "heavier", "z", 1.0f}, {"z", "heavier", "y", 1.0f}}, "x", "y", "x>y"},
        {"chain of two, the other way", {{"x", "heavier", "z", 1.0f}, {"z", "heavier", "y", 1.0f}}, "y", "x", "x>y"},
        {"chain through both links", {{"x", "heavier", "z", 1.0f}, {"y", "lighter", "z", 1.0f}}, "x", "y", "x>y"},
        {"chain of three", {{"x", "heavier", "z", 1.0f}, {"z", "heavier", "w", 1.0f}, {"w", "heavier", "y", 1.0f}},
         "y", "x", "x>y"},
        {"above a class of the other", {{"x", "heavier", "m", 1.0f}}, "x", "y", "x>y"},
        {"neutral link followed", {{"x", "heavier", "z", 1.0f}, {"z", "same", "y", 1.0f}}, "x", "y", "x>y"},
        {"both above a third", {{"x", "heavier", "z", 1.0f}, {"y", "heavier", "z", 1.0f}}, "x", "y", "none"},
        {"both below a third", {{"z", "heavier", "x", 1.0f}, {"z", "heavier", "y", 1.0f}}, "x", "y", "none"},
        {"both below a third, negated", {{"x", "heavier", "z", -1.0f}, {"y", "heavier", "z", -1.0f}}, "x", "y",
         "none"},
        {"chain the wrong way round a third", {{"x", "heavier", "z", 1.0f}, {"y", "heavier", "z", 1.0f}}, "y", "x",
         "none"},
        {"cycle away from the other", {{"x", "heavier", "z", 1.0f}, {"z", "heavier", "w", 1.0f}, {"w", "heavier", "z", 1.0f}},
         "x", "y", "none"},
        {"nothing related", {}, "x", "y", "none"},
    };
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        CONCEPT* mouse = c.Plain("m", 3, c.object);
        std::map<std::string, CONCEPT*> named = {{"x", c.Obj("x")}, {"z", c.Obj("z")}, {"w", c.Obj("w")}, {"m", mouse}};
        named["y"] = c.Plain("y", 4, mouse);
        std::map<std::string, CONCEPT*> links = {{"heavier", c.heavier}, {"lighter", c.lighter}, {"same", c.sameWeight}};
        for (const ORDER& o : k.orders)
            c.Order(named[o.t], links[o.link], named[o.p], o.truth);
        const int32_t before = c.RelationCount();
        RELATION* made = CONCEPT::Compare(named[k.first], named[k.second], c.heavier);
        EXPECT_EQ(made, nullptr) << k.name;
        EXPECT_EQ(c.RelationCount(), before) << k.name << ": nothing is created";
        EXPECT_EQ(c.Context().result, nullptr) << k.name;
        EXPECT_EQ(c.Context().failure, 0u) << k.name;
        if (std::string(k.expected) == "none") {
            EXPECT_EQ(c.Context().inferred, 1) << k.name;
            EXPECT_EQ(c.Context().hasResult, 0) << k.name;
            for (COMPARISON_HISTORY* r : c.Context().history)
                EXPECT_NE(r->walkKind, 0) << k.name << ": no pair record";
        } else {
            EXPECT_EQ(c.Context().inferred, 0) << k.name;
            if (c.Context().history.count != 1) {
                ADD_FAILURE() << k.name << ": history " << c.History();
                continue;
            }
            std::string pair = COMPARISON_GRAPH::Name(c.Context().history[0]->concept_) + ">" +
                               COMPARISON_GRAPH::Name(c.Context().history[0]->second);
            EXPECT_EQ(pair, k.expected) << k.name;
            EXPECT_EQ(c.Context().history[0]->walkKind, 0) << k.name;
            EXPECT_EQ(c.Context().history[0]->code, 0) << k.name;
        }
    }
}

// Ordering inferred from values: x and y each above an object without
// weight (xs, ys), so that each has a comparison relation to be valued at;
// yb above y when given. heavierThan is inverted (0x8000): the greater
// weight is above; lighterThan is not.
TEST(ConceptComparison, OrderingFromValues)
{
    struct CASE {
        const char* name;
        const char* link; // "heavier", "lighter", "plain heavier" (flag 0x8000 cleared)
        float x;
        float y;
        float yb; // NaN: no concept above y
        const char* expected;
        const char* history;
    } cases[] = {
        {"heavier, greater first", "heavier", 5.0f, 3.0f, NAN, "<owner,heavierThan,x,y>",
         "3/0/0:x 3/0/3:xs 2/1/0:y "},
        {"heavier, smaller first", "heavier", 3.0f, 5.0f, NAN, "<y,heavierThan,x>", "3/0/0:x 3/0/3:xs 2/1/2:y "},
        {"heavier, equal weights", "heavier", 4.0f, 4.0f, NAN, "(none)", "3/0/0:x 3/0/3:xs 2/1/1:y "},
        // Under lighterThan, "x heavierThan xs" puts xs above x: the walk down
        // from x does not go there.
        {"lighter, smaller first", "lighter", 3.0f, 5.0f, NAN, "<owner,lighterThan,x,y>", "3/0/0:x 2/1/0:y "},
        {"lighter, greater first", "lighter", 5.0f, 3.0f, NAN, "<y,lighterThan,x>", "3/0/0:x 2/1/2:y "},
        {"heavier without the inverting flag", "plain heavier", 5.0f, 3.0f, NAN, "<y,heavierThan,x>",
         "3/0/0:x 3/0/3:xs 2/1/2:y "},
        {"no value on the second", "heavier", 5.0f, NAN, NAN, "(none)",
         "3/0/0:x 3/0/3:xs 2/1/3:y 3/0/3:y 3/0/3:ys 2/1/3:x "},
        {"a concept above the second decides", "heavier", 5.0f, NAN, 2.0f, "<owner,heavierThan,x,y>",
         "3/0/0:x 3/0/3:xs 2/1/3:y 2/1/0:yb "},
        {"no value anywhere", "heavier", NAN, NAN, NAN, "(none)",
         "3/0/3:x 3/0/3:xs 2/1/3:y 3/0/3:y 3/0/3:ys 2/1/3:x "},
    };
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        CONCEPT* x = c.Obj("x", k.x);
        CONCEPT* y = c.Obj("y", k.y);
        c.Order(x, c.heavier, c.Obj("xs"));
        c.Order(y, c.heavier, c.Obj("ys"));
        if (!std::isnan(k.yb))
            c.Order(c.Obj("yb", k.yb), c.heavier, y);
        CONCEPT* link = std::string(k.link) == "lighter" ? c.lighter : c.heavier;
        if (std::string(k.link) == "plain heavier")
            c.heavier->conceptFlags &= ~kConceptInvertedComparison;
        RELATION* made = CONCEPT::Compare(x, y, link);
        EXPECT_EQ(Text(made), k.expected) << k.name;
        EXPECT_EQ(c.Context().result, made) << k.name;
        EXPECT_EQ(c.Context().inferred, 1) << k.name;
        EXPECT_EQ(c.Context().hasResult, made ? 1 : 0) << k.name;
        EXPECT_EQ(c.Context().failure, 0u) << k.name;
        EXPECT_EQ(c.History(), k.history) << k.name;
    }
}

// The conclusion is a relation of the memory: the next comparison of the
// pair, either way round, finds it as a chain and creates nothing more.
TEST(ConceptComparison, ConclusionRecorded)
{
    struct CASE {
        const char* name;
        bool swapped;
    } cases[] = {{"asked again", false}, {"asked the other way", true}};
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        CONCEPT* x = c.Obj("x", 5.0f);
        CONCEPT* y = c.Obj("y", 3.0f);
        c.Order(x, c.heavier, c.Obj("xs"));
        c.Order(y, c.heavier, c.Obj("ys"));
        RELATION* made = CONCEPT::Compare(x, y, c.heavier);
        ASSERT_EQ(Text(made), "<owner,heavierThan,x,y>") << k.name;
        const int32_t count = c.RelationCount();
        EXPECT_EQ(CONCEPT::Compare(k.swapped ? y : x, k.swapped ? x : y, c.heavier), nullptr) << k.name;
        EXPECT_EQ(c.RelationCount(), count) << k.name;
        EXPECT_EQ(c.Context().inferred, 0) << k.name;
        EXPECT_EQ(c.Context().hasResult, 0) << k.name << ": the flags of the previous comparison do not linger";
        EXPECT_EQ(c.History(), "0/0/0:x>y ") << k.name;
    }
}

// Values compare by their own kind: numbers by value, positions by length;
// kinds that do not compare order nothing.
TEST(ConceptComparison, ValueComparison)
{
    COMPARISON_GRAPH c;
    auto number = [&](float v) { return static_cast<INTERFACEABLE*>(IFLOAT::Create(&c.g.memory, v)); };
    auto position = [&](double x, double y) {
        IPOSITION3D* p = IPOSITION3D::Create(&c.g.memory);
        p->x = x;
        p->y = y;
        p->z = 0.0;
        return static_cast<INTERFACEABLE*>(p);
    };
    struct CASE {
        const char* name;
        INTERFACEABLE* listed;
        INTERFACEABLE* value;
        float expected;
    } cases[] = {
        {"greater number", number(3.0f), number(1.0f), 1.0f},
        {"smaller number", number(1.0f), number(3.0f), 0.0f},
        {"equal numbers", number(2.0f), number(2.0f), 0.5f},
        {"negative numbers", number(-1.0f), number(-3.0f), 1.0f},
        {"not a number", number(NAN), number(1.0f), -1.0f},
        {"longer position", position(3.0, 4.0), position(1.0, 0.0), 1.0f},
        {"shorter position", position(1.0, 0.0), position(3.0, 4.0), 0.0f},
        {"different kinds", number(1.0f), position(1.0, 0.0), -1.0f},
        {"missing value", number(1.0f), nullptr, -1.0f},
    };
    for (const CASE& k : cases)
        EXPECT_EQ(CompareComparisonValues(k.listed, k.value), k.expected) << k.name;
}

// The collected list keeps one value per kind: the smallest for a plain
// link, the greatest for an inverted one.
TEST(ConceptComparison, KeepExtremeValue)
{
    struct CASE {
        const char* name;
        int32_t direction;
        float listed;
        float offered;
        float kept;
        int32_t code;
    } cases[] = {
        {"plain keeps the smaller offered", 0, 5.0f, 3.0f, 3.0f, 0},
        {"plain keeps the smaller listed", 0, 3.0f, 5.0f, 3.0f, 3},
        {"inverted keeps the greater offered", 1, 3.0f, 5.0f, 5.0f, 0},
        {"inverted keeps the greater listed", 1, 5.0f, 3.0f, 5.0f, 3},
        {"equal stays", 0, 4.0f, 4.0f, 4.0f, 3},
    };
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        CONCEPT* first = c.Obj("first");
        CONCEPT* second = c.Obj("second");
        DYN_ARRAY<INTERFACEABLE*> values;
        DYN_ARRAY<CONCEPT*> concepts;
        *values.Push() = IFLOAT::Create(&c.g.memory, k.listed);
        *concepts.Push() = first;
        COMPARISON_HISTORY record{second, nullptr, nullptr, 1.0f, 3, 0, -1};
        INTERFACEABLE* offered = IFLOAT::Create(&c.g.memory, k.offered);
        EXPECT_EQ(KeepExtremeValue(&values, &concepts, offered, second, k.direction, &record), 0) << k.name;
        ASSERT_EQ(values.count, 1) << k.name;
        EXPECT_EQ(IFLOAT::GetInterface(values[0])->value, k.kept) << k.name;
        EXPECT_EQ(concepts[0], k.kept == k.offered && k.code == 0 ? second : first) << k.name;
        EXPECT_EQ(record.code, k.code) << k.name;
        INTERFACEABLE* position = IPOSITION3D::Create(&c.g.memory);
        EXPECT_EQ(KeepExtremeValue(&values, &concepts, position, second, k.direction, &record), 1)
            << k.name << ": a value of a new kind is new";
    }
}

// A long-running memory: each comparison gives the previous one's history
// records back to their pool.
TEST(ConceptComparison, HistoryIsReleasedByTheNextComparison)
{
    ASSERT_NE(g_comparisonHistoryType, nullptr);
    COMPARISON_GRAPH c;
    CONCEPT* x = c.Obj("x");
    CONCEPT* y = c.Obj("y");
    c.Order(x, c.heavier, c.Obj("xs"));
    c.Order(y, c.heavier, c.Obj("ys"));
    CONCEPT::Compare(x, y, c.heavier);
    const int32_t perComparison = c.Context().history.count;
    ASSERT_GT(perComparison, 0);
    const int32_t live = g_comparisonHistoryType->pool.liveCount;
    for (int32_t i = 0; i < 500; ++i)
        CONCEPT::Compare(i % 2 ? x : y, i % 2 ? y : x, c.heavier);
    EXPECT_EQ(c.Context().history.count, perComparison);
    EXPECT_EQ(g_comparisonHistoryType->pool.liveCount, live) << "no record is kept beyond the last comparison";
}

TEST(ConceptComparison, MemoryEndGivesTheRecordsBack)
{
    ASSERT_NE(g_comparisonHistoryType, nullptr);
    const int32_t live = g_comparisonHistoryType->pool.liveCount;
    {
        COMPARISON_GRAPH c;
        CONCEPT* x = c.Obj("x");
        c.Order(x, c.heavier, c.Obj("xs"));
        CONCEPT::Compare(x, c.Obj("y"), c.heavier);
        EXPECT_GT(g_comparisonHistoryType->pool.liveCount, live);
    }
    EXPECT_EQ(g_comparisonHistoryType->pool.liveCount, live);
}

// Emptying the memory gives the records back and forgets the concepts of
// the last comparison (they are destroyed with the rest).
TEST(ConceptComparison, ClearingTheMemoryForgetsTheLastComparison)
{
    ASSERT_NE(g_comparisonHistoryType, nullptr);
    const int32_t live = g_comparisonHistoryType->pool.liveCount;
    COMPARISON_GRAPH c;
    CONCEPT* x = c.Obj("x");
    c.Order(x, c.heavier, c.Obj("xs"));
    CONCEPT::Compare(x, c.Obj("y"), c.heavier);
    ASSERT_NE(c.Context().first, nullptr);
    c.g.memory.Clear();
    EXPECT_EQ(c.Context().first, nullptr);
    EXPECT_EQ(c.Context().second, nullptr);
    EXPECT_EQ(c.Context().result, nullptr);
    EXPECT_EQ(c.Context().links.link, nullptr);
    EXPECT_EQ(c.Context().history.count, 0);
    EXPECT_EQ(g_comparisonHistoryType->pool.liveCount, live);
}

// Chains deeper than the comparison allows end with a failure result (no
// relation, the failure word set), never with an exhausted stack; cycles end
// through the walk marks.
TEST(ConceptComparison, DeepAndCyclicChains)
{
    struct CASE {
        const char* name;
        int32_t length;  // concepts c0 > c1 > ... > c(length-1)
        bool cycle;      // c(length-1) > c0 as well
        int32_t second;  // compared with c0: index in the chain, -1 an unrelated concept
        const char* expected; // "pair", "none" or "failure"
    } cases[] = {
        {"short chain", 10, false, 9, "pair"},
        {"chain at the limit", kMaxComparisonDepth, false, kMaxComparisonDepth - 1, "pair"},
        {"chain past the limit", 3 * kMaxComparisonDepth, false, 3 * kMaxComparisonDepth - 1, "failure"},
        {"short cycle", 10, true, -1, "none"},
        {"long cycle", 3 * kMaxComparisonDepth, true, -1, "failure"},
        {"long cycle, found early", 3 * kMaxComparisonDepth, true, 5, "pair"},
    };
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        std::vector<CONCEPT*> chain;
        for (int32_t i = 0; i < k.length; ++i)
            chain.push_back(c.Obj(("c" + std::to_string(i)).c_str(), static_cast<float>(i)));
        for (int32_t i = 0; i + 1 < k.length; ++i)
            c.Order(chain[i], c.heavier, chain[i + 1]);
        if (k.cycle)
            c.Order(chain.back(), c.heavier, chain.front());
        CONCEPT* other = k.second < 0 ? c.Obj("other", 1.0f) : chain[k.second];
        const int32_t count = c.RelationCount();
        RELATION* made = CONCEPT::Compare(chain.front(), other, c.heavier);
        const std::string expected = k.expected;
        if (expected == "pair") {
            EXPECT_EQ(made, nullptr) << k.name;
            ASSERT_EQ(c.Context().history.count, 1) << k.name;
            EXPECT_EQ(c.Context().history[0]->second, other) << k.name;
            EXPECT_EQ(c.Context().failure, 0u) << k.name;
        } else if (expected == "failure") {
            EXPECT_EQ(made, nullptr) << k.name;
            EXPECT_EQ(c.Context().result, nullptr) << k.name;
            EXPECT_EQ(c.Context().failure, kComparisonTooDeep) << k.name;
            EXPECT_EQ(c.RelationCount(), count) << k.name << ": nothing is concluded";
        } else {
            EXPECT_EQ(c.Context().failure, 0u) << k.name;
            EXPECT_EQ(c.Context().inferred, 1) << k.name;
        }
    }
}

// A walk of its own down a chain deeper than the limit answers undecided and
// sets the failure word.
TEST(ConceptComparison, DeepWalkEndsWithFailure)
{
    COMPARISON_GRAPH c;
    std::vector<CONCEPT*> chain;
    for (int32_t i = 0; i < 2 * kMaxComparisonDepth; ++i)
        chain.push_back(c.Obj(("c" + std::to_string(i)).c_str()));
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        c.Order(chain[i], c.heavier, chain[i + 1]);
    COMPARISON_LINKS links;
    links.link = c.heavier;
    links.opposite = c.lighter;
    links.comparisonClass = c.compareAction;
    links.measure = c.weighAction;
    DYN_ARRAY<INTERFACEABLE*> values;
    DYN_ARRAY<CONCEPT*> concepts;
    COMPARISON_CONTEXT& context = c.Context();
    context.failure = 0;
    EXPECT_EQ(WalkComparison(&context, &values, &concepts, &links, chain.front(), kComparisonWalkDown,
                             kComparisonCollect, chain.front(), chain.back(), 1),
              COMPARISON_UNDECIDED);
    EXPECT_EQ(context.failure, kComparisonTooDeep);
    context.failure = 0;
    EXPECT_EQ(WalkComparison(&context, &values, &concepts, &links, chain[chain.size() - 10], kComparisonWalkDown,
                             kComparisonCollect, chain.front(), chain.back(), 1),
              COMPARISON_UNDECIDED);
    EXPECT_EQ(context.failure, 0u) << "a short walk ends by itself";
}

// The check of one value against the collected ones: the collected concept
// is a (the first compared) or another, the current one b (the second) or
// another; "other" or "not b" widens the below test to the whole band.
TEST(ConceptComparison, CheckAgainstCollected)
{
    struct CASE {
        const char* name;
        int32_t direction;
        bool collectedIsA;
        bool currentIsB;
        float listed;
        float value;
        int32_t code;
        const char* made;
    } cases[] = {
        {"inverted, a greater", 1, true, true, 5.0f, 3.0f, COMPARISON_BELOW, "<a,heavierThan,b>"},
        {"inverted, a smaller", 1, true, true, 3.0f, 5.0f, COMPARISON_ABOVE, "<b,heavierThan,a>"},
        {"inverted, equal", 1, true, true, 4.0f, 4.0f, COMPARISON_EQUAL, "(none)"},
        {"inverted, equal to another collected", 1, false, true, 4.0f, 4.0f, COMPARISON_BELOW, "<z,heavierThan,b>"},
        {"inverted, equal at another current", 1, true, false, 4.0f, 4.0f, COMPARISON_BELOW, "<a,heavierThan,w>"},
        {"inverted, another collected smaller", 1, false, true, 3.0f, 5.0f, COMPARISON_UNDECIDED, "(none)"},
        {"plain, a smaller", 0, true, true, 3.0f, 5.0f, COMPARISON_BELOW, "<a,heavierThan,b>"},
        {"plain, a greater", 0, true, true, 5.0f, 3.0f, COMPARISON_ABOVE, "<b,heavierThan,a>"},
        {"plain, equal to another collected", 0, false, true, 4.0f, 4.0f, COMPARISON_BELOW, "<z,heavierThan,b>"},
        {"plain, another collected greater", 0, false, true, 5.0f, 3.0f, COMPARISON_UNDECIDED, "(none)"},
    };
    for (const CASE& k : cases) {
        COMPARISON_GRAPH c;
        CONCEPT* a = c.Obj("a");
        CONCEPT* b = c.Obj("b");
        CONCEPT* collected = k.collectedIsA ? a : c.Obj("z");
        CONCEPT* current = k.currentIsB ? b : c.Obj("w");
        DYN_ARRAY<INTERFACEABLE*> values;
        DYN_ARRAY<CONCEPT*> concepts;
        *values.Push() = IFLOAT::Create(&c.g.memory, k.listed);
        *concepts.Push() = collected;
        COMPARISON_CONTEXT& context = c.Context();
        INTERFACEABLE* value = IFLOAT::Create(&c.g.memory, k.value);
        EXPECT_EQ(CheckAgainstCollected(&context, &values, &concepts, value, c.heavier, a, b, current, k.direction),
                  k.code)
            << k.name;
        EXPECT_EQ(Text(context.result), k.made) << k.name;
        // A value of a kind that does not compare with the collected one decides nothing.
        context.result = nullptr;
        INTERFACEABLE* position = IPOSITION3D::Create(&c.g.memory);
        EXPECT_EQ(CheckAgainstCollected(&context, &values, &concepts, position, c.heavier, a, b, current, k.direction),
                  COMPARISON_UNDECIDED)
            << k.name;
        EXPECT_EQ(context.result, nullptr) << k.name;
    }
}

// A valued element without a value of its own takes its number's; a number
// that is its own number ends the search.
TEST(ConceptComparison, ValueThroughTheNumber)
{
    COMPARISON_GRAPH c;
    CONCEPT* numberResult = c.Plain("numberResult", 2, c.entity);
    CONCEPT* seven = c.Plain("seven", 4, numberResult);
    INTERFACEABLE::Attach(seven, IFLOAT::Create(&c.g.memory, 7.0f), 0);
    CONCEPT* x = c.Obj("x");
    CONCEPT* w = c.Plain("xWeight", 4, c.weight);
    c.Raw(x, c.weighAction, w, nullptr, 1.0f);
    INTERFACEABLE::SetWeight(w, 0.5f); // a cluster with no value member
    ASSERT_NE(w->cluster, nullptr);
    c.Raw(w, c.weighAction, seven, nullptr, 1.0f);
    INTERFACEABLE* value = GetComparisonValue(c.weighAction, x);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(IFLOAT::GetInterface(value), nullptr);
    EXPECT_EQ(IFLOAT::GetInterface(value)->value, 7.0f);

    CONCEPT* y = c.Obj("y");
    CONCEPT* selfNumber = c.Plain("yWeight", 4, c.weight);
    c.g.Parent(selfNumber, numberResult);
    INTERFACEABLE::SetWeight(selfNumber, 0.5f);
    c.Raw(y, c.weighAction, selfNumber, nullptr, 1.0f);
    EXPECT_EQ(GetComparisonValue(c.weighAction, y), nullptr);
}
