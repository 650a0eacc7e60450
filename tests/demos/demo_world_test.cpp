// Tests of the self-tests' world in the generated base dump: every name the
// tests look up resolves, the speed test's two names have their CRC-32, the
// baker is in the bakery, "tourner" does not mean the backward move, and a
// truck has no kind of its own.
#include "../language/understanding/base_memory.h"
#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

namespace {

CONCEPT* ByName(MEMORY* memory, const char* name)
{
    const uint32_t key = Crc32(name, -1, 0);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

// The relation <s, l, t> of positive truth; its link may be the instance
// that stands for it (a kind of l).
bool Holds(CONCEPT* s, CONCEPT* l, CONCEPT* t)
{
    for (COMPLETE_RELATION* e : s->relationEnds)
        if (e && e->relation && e->EndIndex() == 0 && e->relation->data.T == t && e->relation->data.fTruth > 0.0f &&
            CONCEPT::IsA(CONCEPT::Cast(e->relation->data.L), l))
            return true;
    return false;
}

TEST(DemoWorld, TheBaseDumpHoldsTheSelfTestsWorld)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    for (const char* name : {"bakery", "baker", "geoPosInsideAction", "geoPosAction", "movePosBackAction", "moveAction",
                             "turnAction", "truck", "food", "cardriveAction", "cardriveTarget", "word:tourner",
                             "France", "chair", "noise", "december", "greenAction", "bigAction", "yogaAction",
                             "yogaTarget", "timePosOfAction"})
        EXPECT_NE(ByName(memory.get(), name), nullptr) << name;
    EXPECT_EQ(Crc32("cardriveTarget", -1, 0), 0x9BD23859u);
    EXPECT_EQ(Crc32("food", -1, 0), 0xD43829F7u);

    CONCEPT* baker = ByName(memory.get(), "baker");
    CONCEPT* bakery = ByName(memory.get(), "bakery");
    CONCEPT* inside = ByName(memory.get(), "geoPosInsideAction");
    ASSERT_TRUE(baker && bakery && inside);
    EXPECT_TRUE(Holds(baker, inside, bakery));
    EXPECT_TRUE(CONCEPT::IsA(baker, memory->GetAccessConcept(AX_person)));
    EXPECT_TRUE(CONCEPT::IsA(inside, memory->GetAccessConcept(AX_geoPosAction)));

    CONCEPT* tourner = ByName(memory.get(), "word:tourner");
    ASSERT_NE(tourner, nullptr);
    EXPECT_TRUE(Holds(tourner, memory->GetAccessConcept(AX_meanAction), ByName(memory.get(), "turnAction")));
    EXPECT_FALSE(Holds(tourner, memory->GetAccessConcept(AX_meanAction), ByName(memory.get(), "movePosBackAction")));

    // The generation fixture's world: a country, the last month, a time within another.
    EXPECT_TRUE(CONCEPT::IsA(ByName(memory.get(), "France"), ByName(memory.get(), "country")));
    EXPECT_TRUE(CONCEPT::IsA(ByName(memory.get(), "december"), ByName(memory.get(), "month")));
    EXPECT_TRUE(CONCEPT::IsA(ByName(memory.get(), "timePosOfAction"), memory->GetAccessConcept(AX_timePosAction)));

    CONCEPT* truck = ByName(memory.get(), "truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_FALSE(CONCEPT::HasChild(truck));
    CONCEPT* food = ByName(memory.get(), "food");
    ASSERT_NE(food, nullptr);
    EXPECT_TRUE(CONCEPT::HasChild(food));
    EXPECT_TRUE(CONCEPT::IsA(ByName(memory.get(), "cardriveTarget"), ByName(memory.get(), "vehicle")));
}

} // namespace
