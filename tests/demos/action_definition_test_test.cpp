// Tests of the action-definition fixture on the base memory: the memory is
// blocked with the fixture's name, the instance of "a person eats meat" is
// unasserted, and the definitions chain by their results: the meat loved in
// a place results in a person eating it, which results in the person loving
// the place (each a kind of the result sub-element of the one before).
#include "../language/understanding/base_memory.h"
#include "demos/action_definition_test.h"
#include "demos/base_concepts.h"
#include "memory/model/concept.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

namespace {

// The link of node's relation <s, a kind of link (not link itself), t> of
// truth 1 (t null: any target), or null.
CONCEPT* DefinitionLink(CONCEPT* node, CONCEPT* s, CONCEPT* link, CONCEPT* t)
{
    for (COMPLETE_RELATION* e : node->relationEnds) {
        RELATION* r = e ? e->relation.Get() : nullptr;
        if (r && r->data.S == s && r->data.L != link && r->data.fTruth == 1.0f && (!t || r->data.T == t) &&
            CONCEPT::ElementIsA(r->data.L, link))
            return CONCEPT::Cast(r->data.L);
    }
    return nullptr;
}

TEST(ActionDefinition, ValidationTestChainsTheResultsOfItsDefinitions)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    EXPECT_EQ(ACTION_DEFINITION::ValidationTest(memory.get()), 0);
    EXPECT_EQ(memory->GetBlockKind(), 2);
    ASSERT_NE(memory->blockReason, nullptr);
    EXPECT_STREQ(memory->blockReason, "ACTION_DEFINITION::ValidationTest");

    // person1 and meat1 are the last two concepts made.
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    ASSERT_GE(concepts->elements.count, 2);
    auto* person1 = static_cast<CONCEPT*>(concepts->elements[concepts->elements.count - 2]);
    auto* meat1 = static_cast<CONCEPT*>(concepts->elements[concepts->elements.count - 1]);
    EXPECT_TRUE(CONCEPT::IsA(person1, BaseConcept(memory.get(), "person")));
    EXPECT_TRUE(CONCEPT::IsA(meat1, BaseConcept(memory.get(), "meat")));
    RELATION* instance = nullptr;
    for (COMPLETE_RELATION* e : person1->relationEnds)
        if (e && e->relation && e->relation->data.S == person1 && e->relation->data.T == meat1)
            instance = e->relation;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->data.fTruth, 0.0f) << "an unasserted instance";

    // The three definitions: <meat, loving, place> results in <person,
    // eating, meat>, which results in <person, loving, place>; the instance
    // is one of the eating.
    CONCEPT* person = BaseConcept(memory.get(), "person");
    CONCEPT* meat = BaseConcept(memory.get(), "meat");
    CONCEPT* love = BaseConcept(memory.get(), "loveAction");
    CONCEPT* eat = BaseConcept(memory.get(), "eatAction");
    CONCEPT* meatLoved = DefinitionLink(meat, meat, love, nullptr);
    CONCEPT* eating = DefinitionLink(person, person, eat, meat);
    ASSERT_NE(meatLoved, nullptr);
    ASSERT_NE(eating, nullptr);
    EXPECT_TRUE(CONCEPT::ElementIsA(instance->data.L, eating));
    CONCEPT* place = CONCEPT::GetSubElement(memory->GetAccessConcept(AX_geoPosAction), 2, 0);
    CONCEPT* loving = DefinitionLink(person, person, love, place);
    ASSERT_NE(loving, nullptr);
    // A result of an action is a kind of the action's result sub-element.
    EXPECT_TRUE(CONCEPT::IsA(eating, CONCEPT::GetSubElement(meatLoved, 5, 0)));
    EXPECT_TRUE(CONCEPT::IsA(loving, CONCEPT::GetSubElement(eating, 5, 0)));
}

TEST(ActionDefinition, ValidationTestOnAMemoryWithoutTheConceptsOnlyBlocksIt)
{
    MEMORY bare;
    MEMORY_LOCK lock(&bare);
    EXPECT_EQ(ACTION_DEFINITION::ValidationTest(&bare), 0);
    EXPECT_EQ(bare.GetBlockKind(), 2);
}

} // namespace
