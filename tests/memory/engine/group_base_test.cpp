// Tests of the group base: the subject role of groupAction's definition
// (Collection) becomes the parent, membership follows inheritance, and
// without groupAction or its definition nothing is added.
#include "structure_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupBase, ParentIsTheSubjectRoleOfGroupAction)
{
    STRUCTURE_GRAPH s;
    CONCEPT* team = s.g.Make("team", 2);
    EXPECT_EQ(CONCEPT::IsGroupMember(team), 0);
    RELATION* added = CONCEPT::AddParentToGroupBase(team);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data.T, s.collection) << "the subject role of <Collection, groupAction, Target>";
    EXPECT_FLOAT_EQ(added->data.fTruth, 1.0f);
    EXPECT_EQ(CONCEPT::IsGroupMember(team), 1);
    EXPECT_EQ(CONCEPT::IsGroupMember(s.phrase), 1) << "a phrase is a collection by inheritance";
    EXPECT_EQ(CONCEPT::IsGroupMember(s.word), 0);
    EXPECT_EQ(CONCEPT::IsGroupMember(nullptr), 0);
    EXPECT_EQ(CONCEPT::AddParentToGroupBase(nullptr), nullptr);
}

TEST(GroupBase, NothingWithoutGroupActionsDefinition)
{
    GRAPH g;
    CONCEPT* team = g.Make("team", 2);
    EXPECT_EQ(CONCEPT::AddParentToGroupBase(team), nullptr) << "no groupAction";
    g.Make("groupAction", 2);
    EXPECT_EQ(CONCEPT::AddParentToGroupBase(team), nullptr) << "groupAction without a definition";
    EXPECT_EQ(CONCEPT::IsGroupMember(team), 0);
    EXPECT_EQ(team->RelationEndCount(), 0);
}

} // namespace
