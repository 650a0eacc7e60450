// Tests of the sentence structure record: its registration and creation in
// the memory's table, the look-up through a concept's cluster, and the search
// for the structure a concept has or inherits (own, depth first over parents
// in array order, class filter, none, inheritance cycles).
#include "memory/engine/structure/model_structure.h"

#include "../model/graph_fixture.h"
#include "memory/model/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A structure of the built-in interrogative form, attached to the concept
// the way the language services attach theirs (merge flag 1).
TAL::MODEL::STRUCTURE* AttachStructure(GRAPH& g, CONCEPT* node, const char* name)
{
    TAL::MODEL::STRUCTURE* structure = TAL::CreateModelStructure(&g.memory);
    if (!structure)
        return nullptr;
    structure->name = name;
    structure->truth = 0.0f;
    const int32_t slots[3][3] = {{1, 0, 2}, {2, 1, 0}, {0, 1, 2}};
    for (int32_t row = 0; row < 3; ++row) {
        TAL::MODEL::STRUCTURE::ORDER* order = structure->orders.Push();
        for (int32_t slot : slots[row])
            order->order.Push(slot);
        order->questionMask = row == 0 ? 0 : 1;
    }
    INTERFACEABLE::Attach(node, structure, 1);
    return structure;
}

std::string StructureName(const TAL::MODEL::STRUCTURE* structure)
{
    return structure && structure->name ? structure->name : "(none)";
}

} // namespace

TEST(ModelStructure, TypeIsCompletedAtStartUp)
{
    ASSERT_NE(g_TalModelStructureType, nullptr);
    EXPECT_EQ(g_TalModelStructureType, StaticType(ST_TAL_MODEL_STRUCTURE));
    EXPECT_EQ(g_TalModelStructureType->objectSize, static_cast<int32_t>(sizeof(TAL::MODEL::STRUCTURE)));
    // A second registration changes nothing.
    RegisterModelStructureType();
    EXPECT_EQ(g_TalModelStructureType, StaticType(ST_TAL_MODEL_STRUCTURE));
    EXPECT_EQ(g_TalModelStructureType->objectSize, static_cast<int32_t>(sizeof(TAL::MODEL::STRUCTURE)));
}

TEST(ModelStructure, NewStructureIsEnteredInTheMemoryWithItsDefaults)
{
    MEMORY memory;
    TAL::MODEL::STRUCTURE* structure = TAL::CreateModelStructure(&memory);
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->truth, 1.0f);
    EXPECT_EQ(structure->implicitSlot, -1);
    EXPECT_EQ(structure->name, nullptr);
    EXPECT_EQ(structure->orders.count, 0);
    EXPECT_EQ(structure->GetType(), g_TalModelStructureType);
    TYPE_TABLE* table = memory.GetTableByIndex(MT_TAL_MODEL_STRUCTURE);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->elements.count, 1);
    EXPECT_EQ(table->elements[0], static_cast<void*>(static_cast<INTERFACEABLE*>(structure)));
}

TEST(ModelStructure, OrdersKeepTheirSlotsAndMasks)
{
    GRAPH g;
    CONCEPT* ask = g.Make("askAction", 1);
    TAL::MODEL::STRUCTURE* structure = AttachStructure(g, ask, "Tournure Interrogative");
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->orders.count, 3);
    const TAL::MODEL::STRUCTURE::ORDER& second = structure->orders[1];
    EXPECT_EQ(second.order.Count(), 3);
    EXPECT_EQ(second.order.At(0), 2);
    EXPECT_EQ(second.order.At(1), 1);
    EXPECT_EQ(second.order.At(2), 0);
    EXPECT_EQ(second.questionMask, 1u);
    EXPECT_EQ(structure->orders[0].questionMask, 0u);
}

TEST(ModelStructure, GetTalModelStructure)
{
    GRAPH g;
    CONCEPT* ask = g.Make("askAction", 1);
    CONCEPT* bare = g.Make("bare", 1);
    TAL::MODEL::STRUCTURE* structure = AttachStructure(g, ask, "ask");
    ASSERT_NE(structure, nullptr);
    struct {
        const char* name;
        INTERFACEABLE* element;
        TAL::MODEL::STRUCTURE* expected;
    } cases[] = {
        {"the structure itself", structure, structure},
        {"the concept it is attached to", ask, structure},
        {"a concept without one", bare, nullptr},
        {"null", nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTalModelStructure(c.element), c.expected) << c.name;
}

// speech
//   +- ask [S ask]      +- question    +- yesNo
//   +- inform [S inform]
//   +- order            +- polite [S polite]
// mixed: parents inform, ask (in that order)
// deep: parents question, polite (the first parent's grandparent is met
//       before the second parent's own structure)
// filtered: parents polite, inform; asked with class "order" and "inform"
// a <-> b (each the other's parent), c <-> d with d a child of inform
TEST(ModelStructure, FindModelStructure)
{
    GRAPH g;
    CONCEPT* speech = g.Make("speech", 0);
    CONCEPT* ask = g.Make("ask", 1);
    CONCEPT* inform = g.Make("inform", 1);
    CONCEPT* order = g.Make("order", 1);
    CONCEPT* question = g.Make("question", 2);
    CONCEPT* yesNo = g.Make("yesNo", 3);
    CONCEPT* polite = g.Make("polite", 2);
    CONCEPT* mixed = g.Make("mixed", 2);
    CONCEPT* deep = g.Make("deep", 3);
    CONCEPT* filtered = g.Make("filtered", 3);
    for (CONCEPT* c : {ask, inform, order})
        g.Parent(c, speech);
    g.Parent(question, ask);
    g.Parent(yesNo, question);
    g.Parent(polite, order);
    g.Parent(mixed, inform);
    g.Parent(mixed, ask);
    g.Parent(deep, question);
    g.Parent(deep, polite);
    g.Parent(filtered, polite);
    g.Parent(filtered, inform);
    // Cycles as a loaded dump may hold them (made without the creation checks).
    CONCEPT* a = g.Make("a", 1);
    CONCEPT* b = g.Make("b", 1);
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, a, 1.0f);
    CONCEPT* c = g.Make("c", 1);
    CONCEPT* d = g.Make("d", 1);
    g.Raw(c, g.inherit, d, 1.0f);
    g.Raw(d, g.inherit, c, 1.0f);
    g.Parent(d, inform);

    TAL::MODEL::STRUCTURE* askStructure = AttachStructure(g, ask, "ask");
    TAL::MODEL::STRUCTURE* informStructure = AttachStructure(g, inform, "inform");
    TAL::MODEL::STRUCTURE* politeStructure = AttachStructure(g, polite, "polite");
    ASSERT_TRUE(askStructure && informStructure && politeStructure);

    struct {
        const char* name;
        CONCEPT* node;
        CONCEPT* cls;
        TAL::MODEL::STRUCTURE* expected;
    } cases[] = {
        {"own", ask, nullptr, askStructure},
        {"own, even outside the class", polite, ask, politeStructure},
        {"from the parent", question, nullptr, askStructure},
        {"from the grandparent", yesNo, nullptr, askStructure},
        {"first parent in array order", mixed, nullptr, informStructure},
        {"class skips the first parent", mixed, ask, askStructure},
        {"depth first: the first parent's grandparent", deep, nullptr, askStructure},
        {"class skips the branch of the first parent", deep, order, politeStructure},
        {"class keeps only the second parent", filtered, inform, informStructure},
        {"class no parent is a kind of", yesNo, inform, nullptr},
        {"none up to the root", speech, nullptr, nullptr},
        {"none without parents", g.Make("lonely", 1), nullptr, nullptr},
        {"a cycle without structure ends", a, nullptr, nullptr},
        {"a cycle does not hide a structure beyond it", c, nullptr, informStructure},
        {"null", nullptr, nullptr, nullptr},
    };
    for (const auto& k : cases)
        EXPECT_EQ(StructureName(FindModelStructure(k.node, k.cls)), StructureName(k.expected)) << k.name;
}
