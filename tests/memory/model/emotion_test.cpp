// Tests of the emotion attachment and of the memory's element factories.
#include "memory/model/concept.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

namespace {

TEST(Emotion, NewAttachmentHasEveryWordUnset)
{
    MEMORY memory;
    IEMOTION* e = memory.ConstructEmotion();
    ASSERT_NE(e, nullptr);
    for (const auto& dimension : e->cells)
        for (const DISTRIBUTION& cell : dimension) {
            EXPECT_TRUE(IEMOTION::IsUnset(cell.mean));
            EXPECT_TRUE(IEMOTION::IsUnset(cell.deviation));
        }
    // Checking the first name and the one at index 13 pins the order of the names, which are
    // looked up by index.
    EXPECT_STREQ(IEMOTION::kDimensionNames[0], "Valence");
    EXPECT_STREQ(IEMOTION::kDimensionNames[13], "ContextAvailability");
    EXPECT_EQ(e->GetType(), StaticType(ST_IEMOTION));
    // The test destroys the attachment itself while the memory is still alive.
    vMEMORY::DestroyOwnedElement(e);
}

// Merging works cell by cell: an unset cell counts as no data and must not enter the average as if
// it were a number.
TEST(Emotion, MergeFrom)
{
    MEMORY memory;
    // With both sides set, means 2 and 4 at equal weight give (2 + 4) / 2 = 3; with one side set,
    // its mean comes through unchanged.
    struct {
        const char* name;
        bool thisSet;
        bool otherSet;
        float expectedMean;
    } cases[] = {
        {"both set, weights 1 and 1: plain average", true, true, 3.0f},
        {"other unset: own value kept", true, false, 2.0f},
        {"own unset: other's value taken", false, true, 4.0f},
    };
    for (const auto& c : cases) {
        IEMOTION* a = memory.ConstructEmotion();
        IEMOTION* b = memory.ConstructEmotion();
        // Both attachments are made anew for each case, so a cell that is not assigned here is
        // still unset when the merge runs.
        if (c.thisSet)
            a->cells[0][0] = {2.0f, 1.0f};
        if (c.otherSet)
            b->cells[0][0] = {4.0f, 1.0f};
        a->MergeFrom(b);
        EXPECT_FLOAT_EQ(a->cells[0][0].mean, c.expectedMean) << c.name;
        // Every set cell has deviation 1, so the result is 1 whether the two are merged or one is
        // taken over.
        EXPECT_FLOAT_EQ(a->cells[0][0].deviation, 1.0f) << c.name;
        EXPECT_TRUE(IEMOTION::IsUnset(a->cells[5][2].mean)) << c.name << ": unset on both sides stays unset";
        // The merge does not consume its argument, so both attachments are destroyed here.
        vMEMORY::DestroyOwnedElement(a);
        vMEMORY::DestroyOwnedElement(b);
    }
}

TEST(MemoryFactories, EnterTheirTables)
{
    MEMORY memory;
    IFLOAT* f = memory.ConstructIFloat(2.5f);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->value, 2.5f);
    // The slot number kept in the element must index the table of its own type and lead back to
    // the same pointer; the concept and relation below are held to the same rule.
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_IFLOAT))->elements[TableGetSlotFlags(f)], f);
    CONCEPT* c = memory.ConstructConcept();
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_CONCEPT))->elements[TableGetSlotFlags(c)], c);
    EXPECT_TRUE(c->flags & kElementMemoryOwned);
    RELATION* r = memory.ConstructRelation();
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements[TableGetSlotFlags(r)], r);
    EXPECT_FLOAT_EQ(r->data.fTruth, 1.0f);
    // Compared as a whole, so a new relation may carry no flag besides kRelationHeld; it also
    // starts with full truth and no ends.
    EXPECT_EQ(r->data.flags, kRelationHeld);
    EXPECT_EQ(r->data.EndCount(), 0);
}

} // namespace
