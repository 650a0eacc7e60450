// Tests of setting a concept's position through a link: a 3D position for a
// position link (the same attachment updated), a place relation to the main
// parent (else the link's place role) for a place link, nothing for another
// link; and the plug-in interface's position service.
#include "memory/engine/structure/time_attachments.h"

#include "structure_fixture.h"
#include "memory/model/memory_interface.h"

#include <gtest/gtest.h>

namespace {

TEST(Position3D, ByTheKindOfLink)
{
    STRUCTURE_GRAPH s;
    CONCEPT* at3d = s.g.Make("at3d", 2, kConceptPositionLink);
    CONCEPT* in = s.g.Make("in", 2, kConceptPlaceLink);
    CONCEPT* likes = s.g.Make("likes", 2);
    CONCEPT* town = s.g.Make("town", 2);
    CONCEPT* house = s.Plain("house", 4, town);
    CONCEPT* orphan = s.g.Make("orphan", 4);
    const float first[3] = {1.0f, 2.0f, 3.0f};
    const float second[3] = {-4.0f, 0.5f, 8.0f};

    INTERFACEABLE* made = CONCEPT::SetPosition3D(house, at3d, first);
    IPOSITION3D* position = IPOSITION3D::GetInterface(house);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(made, position);
    EXPECT_EQ(CONCEPT::SetPosition3D(house, at3d, second), position) << "the same attachment, updated";
    EXPECT_DOUBLE_EQ(position->x, -4.0);
    EXPECT_DOUBLE_EQ(position->y, 0.5);
    EXPECT_DOUBLE_EQ(position->z, 8.0);

    const int32_t ends = house->RelationEndCount();
    EXPECT_EQ(CONCEPT::SetPosition3D(house, likes, first), likes) << "another link: answered, nothing changes";
    EXPECT_EQ(house->RelationEndCount(), ends);

    RELATION* placed = RELATION::Cast(CONCEPT::SetPosition3D(house, in, first));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->data.S, house);
    EXPECT_EQ(placed->data.L, in);
    EXPECT_EQ(placed->data.T, town) << "the main parent is the place";
    EXPECT_FLOAT_EQ(placed->data.fTruth, 1.0f);
    EXPECT_EQ(CONCEPT::SetPosition3D(orphan, in, first), nullptr) << "no parent and no place role";
    EXPECT_EQ(CONCEPT::SetPosition3D(nullptr, at3d, first), nullptr);
    EXPECT_EQ(CONCEPT::SetPosition3D(house, nullptr, first), nullptr);
}

TEST(Position3D, ThePluginServiceSetsIt)
{
    STRUCTURE_GRAPH s;
    auto service = GetMemoryDialogServices().setPosition3D;
    ASSERT_NE(service, nullptr) << "registered by the engine";
    CONCEPT* at3d = s.g.Make("at3d", 2, kConceptPositionLink);
    CONCEPT* box = s.g.Make("box", 4);
    const float where[3] = {7.0f, 8.0f, 9.0f};
    service(box, at3d, where);
    IPOSITION3D* position = IPOSITION3D::GetInterface(box);
    ASSERT_NE(position, nullptr);
    EXPECT_DOUBLE_EQ(position->z, 9.0);
}

} // namespace
