// Tests of a relation's concept face: made once under the link and becoming
// the relation's L, taken from a given concept, instance and registration by
// the record, the truth of its inheritance against a link that is itself a
// relation's face, and the place added through the face.
#include "memory/model/relation_face.h"

#include "graph_fixture.h"

#include <gtest/gtest.h>

namespace {

struct RELATION_FACES : GRAPH {
    CONCEPT* chat = Make("chat", 1);
    CONCEPT* mange = Make("mange", 0);
    CONCEPT* souris = Make("souris", 1);
    CONCEPT* geoPos = Make("geoPosAction", 0, kConceptPositionLink);
    CONCEPT* jardin = Make("jardin", 1);

    // Registered as a memory-made relation between registered ends is.
    RELATION* Registered(CONCEPT* s, INTERFACEABLE* l, CONCEPT* t, float truth)
    {
        RELATION* r = Raw(s, l, t, truth);
        EXPECT_NE(r->id, -1) << "a relation between registered ends is registered";
        return r;
    }

    // A relation with a transient end (a concept outside the concept table)
    // stays out of the relation table.
    RELATION* Unregistered(CONCEPT* s, INTERFACEABLE* l, const char* targetName, float truth)
    {
        CONCEPT* transient = CONCEPT::Create(&memory);
        transient->SetName("%s", targetName);
        transient->level = 1;
        all.push_back(transient);
        RELATION* r = Raw(s, l, transient, truth);
        EXPECT_EQ(r->id, -1) << "a relation with a transient end is not registered";
        return r;
    }

    // The inheritance from child to parent recorded at the child, or null.
    RELATION* Inheritance(CONCEPT* child, CONCEPT* parent)
    {
        for (COMPLETE_RELATION* e : child->relationEnds)
            if (e && e->relation && e->EndIndex() == 0 && e->relation->data.IsInheritance(child, parent))
                return e->relation;
        return nullptr;
    }
};

TEST(RelationFace, MadeOnceUnderTheLinkAndBecomesL)
{
    struct {
        const char* name;
        bool registered;
        bool instanceEnds; // ends without children, or every end a class with a child (a generic record)
    } cases[] = {
        {"registered, instance ends", true, true},
        {"unregistered, instance ends", false, true},
        {"registered, generic record", true, false},
    };
    for (const auto& c : cases) {
        RELATION_FACES g;
        if (!c.instanceEnds) {
            g.Parent(g.Make("minou", 1), g.chat);
            g.Parent(g.Make("devore", 1), g.mange);
            g.Parent(g.Make("mulot", 1), g.souris);
        }
        RELATION* r = c.registered ? g.Registered(g.chat, g.mange, g.souris, 0.5f) : g.Unregistered(g.chat, g.mange, "souris", 0.5f);
        ASSERT_EQ(r->data.IsGeneric(), !c.instanceEnds) << c.name;
        const int32_t linkEnds = g.mange->RelationEndCount();
        CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_NE(face, g.mange) << c.name;
        EXPECT_EQ(r->data.L, face) << c.name << ": the face is the relation's L";
        EXPECT_EQ(CONCEPT::GetInterface(r), face) << c.name << ": and its concept";
        EXPECT_TRUE(CONCEPT::IsA(face, g.mange)) << c.name << ": a child of the former link";
        EXPECT_EQ(GetOrCreateRelationConcept(r, nullptr), face) << c.name << ": made once";
        EXPECT_EQ(g.mange->RelationEndCount(), linkEnds) << c.name << ": the relation's entry gives way to the face's inheritance";
        RELATION* inheritance = g.Inheritance(face, g.mange);
        ASSERT_NE(inheritance, nullptr) << c.name;
        EXPECT_FLOAT_EQ(inheritance->data.fTruth, 0.5f) << c.name << ": the relation's truth";
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(face), c.instanceEnds ? 0 : 1) << c.name;
        EXPECT_EQ(face->id != -1, c.registered) << c.name;
        EXPECT_EQ((face->flags & kElementUnregisteredFace) != 0, !c.registered) << c.name;
        EXPECT_EQ((r->flags & kElementUnregisteredFace) != 0, !c.registered) << c.name;
    }
}

TEST(RelationFace, GivenConcept)
{
    RELATION_FACES g;
    CONCEPT* given = g.Make("repas", 1);
    RELATION* r = g.Registered(g.chat, g.mange, g.souris, 1.0f);
    EXPECT_EQ(GetOrCreateRelationConcept(r, given), given);
    EXPECT_EQ(r->data.L, given) << "the given concept replaces L";
    EXPECT_EQ(CONCEPT::GetInterface(r), given) << "and joins the relation's entity";
    EXPECT_EQ(g.mange->RelationEndCount(), 0);
    // Once there is a face, the same concept given again changes nothing.
    EXPECT_EQ(GetOrCreateRelationConcept(r, given), given);
    EXPECT_EQ(GetOrCreateRelationConcept(r, nullptr), given);
    EXPECT_EQ(GetOrCreateRelationConcept(nullptr, given), nullptr);
}

TEST(RelationFace, TruthAgainstALinkThatIsAFace)
{
    struct {
        float linkTruth; // truth of the relation whose face is the link
        float truth;     // truth of the relation that gets a face
        float expected;  // truth of the face's inheritance to the link
    } cases[] = {
        {1.0f, 0.5f, 1.0f},
        {-1.0f, 0.5f, -1.0f},
        {-0.5f, -0.25f, 1.0f},
        {1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        RELATION_FACES g;
        RELATION* eating = g.Registered(g.chat, g.mange, g.souris, c.linkTruth);
        CONCEPT* eatingFace = GetOrCreateRelationConcept(eating, nullptr);
        ASSERT_NE(eatingFace, nullptr);
        RELATION* r = g.Registered(g.jardin, eatingFace, g.souris, c.truth);
        CONCEPT* face = GetOrCreateRelationConcept(r, nullptr);
        ASSERT_NE(face, nullptr) << c.linkTruth << " / " << c.truth;
        RELATION* inheritance = g.Inheritance(face, eatingFace);
        ASSERT_NE(inheritance, nullptr) << c.linkTruth << " / " << c.truth;
        EXPECT_FLOAT_EQ(inheritance->data.fTruth, c.expected) << c.linkTruth << " / " << c.truth;
    }
}

TEST(RelationFace, AddLinkGeoPosPlacesTheFace)
{
    RELATION_FACES g;
    RELATION* r = g.Registered(g.chat, g.mange, g.souris, 1.0f);
    RELATION* place = AddLinkGeoPos(r, g.jardin);
    ASSERT_NE(place, nullptr);
    CONCEPT* face = CONCEPT::GetInterface(r);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(place->data.S, face);
    EXPECT_EQ(place->data.L, g.geoPos);
    EXPECT_EQ(place->data.T, g.jardin);
    EXPECT_FLOAT_EQ(place->data.fTruth, 1.0f);
    EXPECT_EQ(AddLinkGeoPos(r, nullptr), nullptr);
}

} // namespace
