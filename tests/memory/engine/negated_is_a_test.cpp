// Tests of negation-aware inheritance: which elements stand for a negated
// relation, the is-a test that answers for them through the negative
// inheritance (never through plain IsA), the effective parent of relation
// concepts, and the actuator a concept is bound to by name.
#include "memory/engine/word_meanings.h"

#include "core/exports.h"
#include "memory/engine/relations/engine_types.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Each test builds a small concept graph in a STRUCTURE_GRAPH and runs a table of cases against
// it. RelationConcept supplies the concepts whose attached relation has a chosen truth. That truth
// decides whether IsNegatedRelation, IsAOrNegated and GetEffectiveParent treat the concept as
// negated or as an ordinary one. The probe defined first does no work: it returns 0 and exists so
// that its exported name and its address can be compared in the actuator test.
static float Actuator_NegatedIsAProbe(RELATION*)
{
    return 0.0f;
}
// Makes the probe findable by its name as a string; without the export the first actuator case
// would have no callback to match.
BREVANTA_EXPORT(Actuator_NegatedIsAProbe, ACTUATOR_CALLBACK);

namespace {

// A concept that is the face of the relation <a, link, b> of the truth.
CONCEPT* RelationConcept(STRUCTURE_GRAPH& s, const char* name, float truth)
{
    // The ends take their names from the face, so each call gets its own pair, such as "negated.a"
    // and "negated.b".
    CONCEPT* a = s.Plain((std::string(name) + ".a").c_str(), 4, s.entity);
    CONCEPT* b = s.Plain((std::string(name) + ".b").c_str(), 4, s.entity);
    CONCEPT* face = s.Plain(name, 4, s.entity);
    RELATION* relation = s.g.memory.NewRelation(RELATION_DATA_t(a, s.followAction, b, nullptr, truth, 0), 0x80);
    // This attachment is what sets the concept apart from a plain one: without it the concept
    // would behave like the "no face" case.
    INTERFACEABLE::Attach(face, relation, 1);
    return face;
}

TEST(NegatedIsA, NegatedRelationsHaveAFaceOfNegativeOrWhenAskedNullTruth)
{
    STRUCTURE_GRAPH s;
    struct {
        const char* name;
        float truth; // NAN: no relation face
        int nullCounts;
        int32_t expected;
    } cases[] = {
        {"no face", NAN, 1, 0},
        {"negative", -1.0f, 0, 1},
        {"slightly negative", -0.001f, 0, 1},
        {"null, not counted", 0.0f, 0, 0},
        {"null, counted", 0.0f, 1, 1},
        {"near null, counted", 0.00005f, 1, 1},
        {"small but not null", 0.001f, 1, 0},
        {"positive", 0.5f, 1, 0},
    };
    // NAN never compares equal, even to itself, so std::isnan picks out the row that gets a plain
    // concept.
    for (const auto& c : cases) {
        CONCEPT* node = std::isnan(c.truth) ? s.Plain(c.name, 4, s.entity) : RelationConcept(s, c.name, c.truth);
        // The rows bracket the tolerance around zero: 0.00005 still counts as null and 0.001 does
        // not, while -0.001 is negated even when null truths are not counted.
        EXPECT_EQ(IsNegatedRelation(node, c.nullCounts), c.expected) << c.name;
    }
    EXPECT_EQ(IsNegatedRelation(nullptr, 1), 0);
}

TEST(NegatedIsA, ANegatedRelationConceptAnswersThroughTheNegativeInheritance)
{
    STRUCTURE_GRAPH s;
    CONCEPT* positiveParent = s.Plain("positiveParent", 3, s.entity);
    CONCEPT* negativeParent = s.Plain("negativeParent", 3, s.entity);
    CONCEPT* above = s.Plain("above", 2, s.entity);
    s.g.Parent(negativeParent, above);

    CONCEPT* negated = RelationConcept(s, "negated", -1.0f);
    CONCEPT* nullRelation = RelationConcept(s, "nullRelation", 0.0f);
    CONCEPT* plain = s.Plain("plain", 4, s.entity);
    // All three concepts get the same two parents, so any difference in the answers below comes
    // from their relation face alone.
    for (CONCEPT* node : {negated, nullRelation, plain}) {
        s.g.Parent(node, positiveParent);
        s.g.Raw(node, s.g.inherit, negativeParent, -1.0f);
        // Runs after both inheritances are in place, so that the flags take the negative one into
        // account.
        CONCEPT::RecomputeInheritedFlags(node);
    }
    // A precondition of the table: without this flag a wrong answer could come from the setup and
    // not from the is-a test.
    ASSERT_TRUE(negated->conceptFlags & kConceptNegativeParent);

    struct {
        CONCEPT* node;
        CONCEPT* parent;
        int nullCounts;
        int32_t expected;
        const char* why;
    } cases[] = {
        {negated, negativeParent, 0, 1, "the negative inheritance holds"},
        {negated, above, 0, 1, "a negated parent's ancestor is negated too"},
        {negated, positiveParent, 0, 0, "plain IsA would say 1: a negated relation never answers through it"},
        {nullRelation, negativeParent, 1, 1, "a null relation counted as negated"},
        {nullRelation, positiveParent, 1, 0, "a null relation counted as negated, positive parent"},
        {nullRelation, positiveParent, 0, 1, "a null relation not counted: plain IsA"},
        {plain, positiveParent, 0, 1, "no relation face: plain IsA"},
        {plain, negativeParent, 0, 0, "no relation face: a negative parent is no parent"},
    };
    // The same parent can give opposite answers: negativeParent is 1 for negated but 0 for plain,
    // and positiveParent is 0 for negated but 1 for plain. For nullRelation the answer about
    // positiveParent turns from 1 to 0 once null truths count.
    for (const auto& c : cases)
        EXPECT_EQ(IsAOrNegated(c.node, c.parent, c.nullCounts), c.expected) << N(c.node) << " / " << N(c.parent)
                                                                            << ": " << c.why;
    EXPECT_EQ(IsAOrNegated(nullptr, above, 0), 0);
    EXPECT_EQ(IsAOrNegated(negated, nullptr, 0), 0);
}

//-------------------------------------------------------------------------
// Effective parent
//-------------------------------------------------------------------------

TEST(NegatedIsA, TheEffectiveParentOfANonPositiveRelationConceptFollowsItsTruthAndPower)
{
    struct PARENT {
        float truth;
        float power;
    };
    struct {
        const char* name;
        float faceTruth;
        std::vector<PARENT> parents; // named p0, p1, ... in order
        const char* expected;        // "(null)": none
    } cases[] = {
        {"two null-truth parents of power 0: the later one", 0.0f, {{0.0f, 0.0f}, {0.0f, 0.0f}}, "p1"},
        {"the stronger of the same truth", -1.0f, {{-1.0f, 0.3f}, {-1.0f, 0.7f}, {-1.0f, 0.5f}}, "p1"},
        {"another truth is never taken", -1.0f, {{1.0f, 0.9f}, {-1.0f, 0.2f}}, "p1"},
        {"a negative power is never taken", -1.0f, {{-1.0f, -0.5f}}, "(null)"},
        {"no parent of the same truth", 0.0f, {{-1.0f, 0.5f}}, "(null)"},
        {"a later zero after a positive power stays out", -1.0f, {{-1.0f, 0.4f}, {-1.0f, 0.0f}}, "p0"},
    };
    for (const auto& c : cases) {
        // A fresh graph for each case, because the names "relation", "p0" and "p1" are used again
        // in the next one.
        STRUCTURE_GRAPH s;
        CONCEPT* node = RelationConcept(s, "relation", c.faceTruth);
        int i = 0;
        for (const PARENT& p : c.parents) {
            std::string name = "p" + std::to_string(i++);
            // RelationConcept has already passed s.entity as the node's parent, so the "(null)"
            // rows also show that this parent is not taken in place of a missing match.
            RELATION* inheritance = s.g.Raw(node, s.g.inherit, s.Plain(name.c_str(), 3, s.entity), p.truth);
            ASSERT_NE(inheritance, nullptr) << c.name;
            // Raw is given only the truth, so the power is set on the relation afterwards, before
            // the effective parent is asked for.
            inheritance->fPower = p.power;
        }
        // With powers 0.3, 0.7 and 0.5 the second parent wins. Two powers of 0 go to the later
        // parent, yet a 0 after 0.4 does not replace it.
        EXPECT_EQ(N(CONCEPT::GetEffectiveParent(node)), c.expected) << c.name;
    }
}

TEST(NegatedIsA, TheEffectiveParentOfAnyOtherConceptIsItsMainParent)
{
    STRUCTURE_GRAPH s;
    CONCEPT* weak = s.Plain("weak", 3, s.entity);
    CONCEPT* strong = s.Plain("strong", 3, s.entity);
    CONCEPT* node = s.Plain("node", 4, weak);
    s.g.Parent(node, strong);
    CONCEPT* positive = RelationConcept(s, "positive", 1.0f);
    s.g.Parent(positive, strong);
    // One concept has no relation face and the other has a positive one. Both are compared with
    // GetMainParent, so the test does not depend on which parent that picks.
    for (CONCEPT* c : {node, positive})
        EXPECT_EQ(CONCEPT::GetEffectiveParent(c), CONCEPT::GetMainParent(c).parent) << N(c);
    EXPECT_EQ(CONCEPT::GetEffectiveParent(nullptr), nullptr);
}

//-------------------------------------------------------------------------
// Actuators
//-------------------------------------------------------------------------

TEST(NegatedIsA, AConceptIsBoundToOneActuatorByExportName)
{
    STRUCTURE_GRAPH s;
    CONCEPT* node = s.Plain("speaker", 4, s.entity);
    struct {
        const char* name;
        ACTUATOR_CALLBACK expectedCallback;
    } cases[] = {
        {"Actuator_NegatedIsAProbe", &Actuator_NegatedIsAProbe},
        {"NotExportedAnywhere", nullptr},
    };
    ACTUATOR* first = nullptr;
    for (const auto& c : cases) {
        // The second name resolves to nothing, yet an actuator is still returned. As it is the
        // same object, its callback must go from the probe back to null and not keep the earlier
        // value.
        ACTUATOR* actuator = CONCEPT::SetActuatorCallback(node, c.name);
        ASSERT_NE(actuator, nullptr) << c.name;
        if (!first)
            first = actuator;
        EXPECT_EQ(actuator, first) << "the concept's actuator is reused: " << c.name;
        EXPECT_EQ(ACTUATOR::GetInterface(node), actuator) << c.name;
        EXPECT_EQ(actuator->callback, c.expectedCallback) << c.name;
        EXPECT_STREQ(actuator->name.c_str(), c.name) << "the name is kept for the dump: " << c.name;
    }
    EXPECT_EQ(CONCEPT::SetActuatorCallback(nullptr, "Actuator_NegatedIsAProbe"), nullptr);
}

} // namespace
