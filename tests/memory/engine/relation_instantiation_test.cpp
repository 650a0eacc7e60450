// Tests of relation instantiation from patterns and roles: element paths in
// nested relations (deep and cyclic nesting end with a failure), role
// elements and model relations, the role search, the matching of a pattern
// with the stored candidate closest in age, the preparation for creation by
// instantiation kind, and the result relation built on them.
#include "memory/engine/relation_instantiation.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/sub_elements.h"
#include "memory/model/relation_face.h"
#include "structure_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Joins the stored indices in array order, which is innermost relation first. A path "0,2"
// therefore means end 2 of the outer relation, then end 0 of the relation nested there. A closed
// path shows as "255" and a path without indices as an empty string, so the two failures can be
// told apart.
std::string PathText(const ELEMENT_PATH_t& path)
{
    std::string text;
    for (int32_t i = 0; i < path.count; ++i)
        text += (i ? "," : "") + std::to_string(path.index[i]);
    return text;
}

// An eating vocabulary on the structure graph, derivation off so that the
// graph stays as built:
//   eat      <eater, eat, food>      (eater and food are classes)
//   john: eater, apple/pear: food, knife: the tool role (an instance)
//   eatAt    a kind of eat; kitchen: Place
struct EAT_GRAPH : STRUCTURE_GRAPH {
    // The concepts are member initializers, so they are made in declaration order: a parent such
    // as eater or food has to be declared before the concepts that name it.
    CONCEPT* eat = Act("eat");
    CONCEPT* eatAt = Act("eatAt");
    CONCEPT* know = Act("know");
    CONCEPT* eater = Plain("eater", 1, actor);
    CONCEPT* food = Plain("food", 1, target);
    // The test of AdaptEndsToRoles compares this printed name, so the spelling "Tool" matters
    // there.
    CONCEPT* tool = Plain("Tool", 1, entity);
    CONCEPT* placeClass = Plain("Place", 1, entity);
    CONCEPT* whWord = Plain("whWord", 1, entity);
    CONCEPT* john = Plain("john", 4, eater);
    CONCEPT* apple = Plain("apple", 4, food);
    CONCEPT* pear = Plain("pear", 4, food);
    CONCEPT* knife = Plain("knife", 0, tool);
    CONCEPT* kitchen = Plain("kitchen", 4, placeClass);
    RELATION* eatDefinition = nullptr;

    EAT_GRAPH()
    {
        // The concepts above already exist when this runs, but the definition and the extra
        // parents below are made with the flag set.
        g.memory.internalFlags |= kMemoryNoDerivation;
        // Serves as the model <eater, eat, food> for the whole file: eater marks the subject
        // position, food the target position, and there is no fourth end. The matching tests
        // depend on these positions.
        eatDefinition = Define(eat, eater, food);
        // Besides giving a more specific link, this makes eat itself a concept with a kind below
        // it, so a link role eat is instantiated like the class roles.
        g.Parent(eatAt, eat);
        // Classes: each has a child, so instantiation makes new instances.
        Plain("steel tool", 1, tool);
    }

    RELATION* Rel(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p = nullptr, float truth = 1.0f)
    {
        return g.memory.NewRelation(RELATION_DATA_t(s, l, t, p, truth, 0), 0x80);
    }

    // The relation's concept face (which becomes its link).
    static CONCEPT* Face(RELATION* relation) { return GetOrCreateRelationConcept(relation, nullptr); }
};

} // namespace

//-------------------------------------------------------------------------
// Element paths
//-------------------------------------------------------------------------

TEST(RelationInstantiation, ContainsElementBuildsThePathFromTheInnermostRelation)
{
    EAT_GRAPH e;
    RELATION* inner = e.Rel(e.john, e.eat, e.apple);
    CONCEPT* innerFace = EAT_GRAPH::Face(inner);
    // The nesting goes through the concept face of the inner relation standing at T. The search
    // must get from that face back to its relation to see john and the apple.
    RELATION* outer = e.Rel(e.kitchen, e.know, innerFace);
    struct {
        const char* what;
        INTERFACEABLE* element;
        bool found;
        std::string path;
    } cases[] = {
        {"own subject", e.kitchen, true, "0"},
        {"own link itself", e.know, true, "1"},
        {"own target (a face)", innerFace, true, "2"},
        {"subject of the nested relation", e.john, true, "0,2"},
        {"target of the nested relation", e.apple, true, "2,2"},
        {"absent element closes the path", e.pear, false, "255"},
    };
    for (const auto& c : cases) {
        // A new path in each pass, so that no index of an earlier case is left in front of the
        // next result.
        ELEMENT_PATH_t path;
        EXPECT_EQ(outer->data.ContainsElement(c.element, &path, 0), c.found) << c.what;
        EXPECT_EQ(PathText(path), c.path) << c.what;
        // The static form must give the same path as the direct call, including the closing 255
        // when the element is absent.
        ELEMENT_PATH_t byRelation = RELATION::GetElementPath(outer, c.element);
        EXPECT_EQ(PathText(byRelation), c.path) << c.what;
    }
}

// Only the link position blocks the descent: the same inner face at T, as in the test above, leads
// to the apple with the path "2,2".
TEST(RelationInstantiation, ContainsElementNeverDescendsIntoTheLink)
{
    EAT_GRAPH e;
    RELATION* inner = e.Rel(e.john, e.eat, e.apple);
    CONCEPT* innerFace = EAT_GRAPH::Face(inner);
    // The face stands at the link: the nested relation is not searched.
    RELATION* outer = e.Rel(e.kitchen, innerFace, e.pear);
    ELEMENT_PATH_t path;
    EXPECT_FALSE(outer->data.ContainsElement(e.apple, &path, 0));
    EXPECT_EQ(PathText(path), "255");
    // A null path is allowed when only the yes or no answer is wanted.
    EXPECT_TRUE(outer->data.ContainsElement(innerFace, nullptr, 0)) << "the link itself is found";
    // A nested call appends nothing on failure.
    ELEMENT_PATH_t nested;
    // The last argument is the nesting depth. At depth 0 a failure closes the path with 255, but
    // at depth 1 the path belongs to an outer search, and a closing mark would spoil it.
    EXPECT_FALSE(outer->data.ContainsElement(e.apple, &nested, 1));
    EXPECT_EQ(nested.count, 0);
}

TEST(RelationInstantiation, DeepOrCyclicNestingEndsWithAFailure)
{
    EAT_GRAPH e;
    // A chain of relations, each the target of the next: the apple sits k
    // relations below relation k.
    std::vector<RELATION*> chain;
    // chain[0] holds the apple directly, so its path has one index. Each further relation adds one
    // more: chain[2] needs the three indices "2,2,2".
    chain.push_back(e.Rel(e.john, e.eat, e.apple));
    for (int32_t k = 1; k < 9; ++k)
        chain.push_back(e.Rel(e.kitchen, e.know, EAT_GRAPH::Face(chain.back())));
    for (int32_t k = 0; k < 9; ++k) {
        ELEMENT_PATH_t path;
        // With a capacity of six, k = 5 needs exactly six indices and still succeeds, while k = 6
        // would need a seventh and fails.
        const bool expected = k < ELEMENT_PATH_t::kCapacity; // the path holds six indices
        EXPECT_EQ(chain[k]->data.ContainsElement(e.apple, &path, 0), expected) << "depth " << k;
        // Checked for failing depths too, since a search that gives up must not have counted past
        // the end of the index array.
        EXPECT_LE(path.count, ELEMENT_PATH_t::kCapacity) << "depth " << k;
        if (expected) {
            EXPECT_EQ(path.count, k + 1) << "depth " << k;
            // Following the longest paths back to the apple shows that the indices are right and
            // not just their number.
            EXPECT_EQ(chain[k]->data.FollowPath(&path), e.apple) << "depth " << k;
        }
    }

    // Two relations whose targets are each other's faces.
    CONCEPT* x1 = e.Plain("x1", 4, e.entity);
    CONCEPT* x2 = e.Plain("x2", 4, e.entity);
    RELATION* r1 = e.Rel(e.john, e.eat, x1);
    RELATION* r2 = e.Rel(e.kitchen, e.know, x2);
    // Closes the ring: r1 has x1 as target, x1 leads to r2, r2 has x2 as target, and x2 leads back
    // to r1.
    INTERFACEABLE::Attach(x1, r2, 1);
    INTERFACEABLE::Attach(x2, r1, 1);
    // Makes sure that the ring really exists. Without it the search below would end by itself and
    // prove nothing about cycles.
    ASSERT_EQ(RELATION::GetInterface(x1), r2);
    ASSERT_EQ(RELATION::GetInterface(x2), r1);
    // The pear is at no end of either relation, so this search runs round the ring and can only
    // finish through a limit of its own.
    EXPECT_FALSE(r1->data.ContainsElement(e.pear, nullptr, 0));
    ELEMENT_PATH_t path;
    // An element inside the ring is still found on the first way round: kitchen is end 0 of r2,
    // which hangs at end 2 of r1.
    EXPECT_TRUE(r1->data.ContainsElement(e.kitchen, &path, 0));
    EXPECT_EQ(PathText(path), "0,2");
}

TEST(RelationInstantiation, FollowPathReadsFromTheOutermostIndexAndRewinds)
{
    EAT_GRAPH e;
    RELATION* inner = e.Rel(e.john, e.eat, e.apple);
    RELATION* outer = e.Rel(e.kitchen, e.know, EAT_GRAPH::Face(inner));
    // Has the outer link and subject but a plain concept at T, so a path made for the nested shape
    // runs out of relations after its first step.
    RELATION* flat = e.Rel(e.kitchen, e.know, e.pear);
    // One path object is shared by all cases below, and their order matters: each call relies on
    // the one before having put the cursor back.
    ELEMENT_PATH_t path = RELATION::GetElementPath(outer, e.john);
    ASSERT_EQ(PathText(path), "0,2");
    struct {
        const char* what;
        RELATION* record;
        INTERFACEABLE* expected;
    } cases[] = {
        {"same shape", outer, e.john},
        {"again: the cursor returned to 0", outer, e.john},
        {"a record without the nested relation stops at its end", flat, e.pear},
        {"and the path can still be read after that", outer, e.john},
    };
    for (const auto& c : cases) {
        // For "0,2" the walk reads 2 first and reaches the face at T, then reads 0 and gets john.
        // In the flat relation the 2 gives the pear, and since nothing is nested there the pear is
        // the answer, not null.
        EXPECT_EQ(N(c.record->data.FollowPath(&path)), N(c.expected)) << c.what;
        EXPECT_EQ(path.cursor, 0) << c.what;
    }
    ELEMENT_PATH_t missing = RELATION::GetElementPath(outer, e.pear);
    EXPECT_EQ(outer->data.FollowPath(&missing), nullptr) << "a closed path leads nowhere";
    // Differs from the closed path above: this one has no index at all, yet it gives null as well.
    ELEMENT_PATH_t empty;
    EXPECT_EQ(outer->data.FollowPath(&empty), nullptr);
}

TEST(RelationInstantiation, IntAbs)
{
    struct {
        int32_t value;
        int32_t expected;
    } cases[] = {{0, 0}, {7, 7}, {-7, 7}, {INT32_MAX, INT32_MAX}, {-INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(IntAbs(c.value), c.expected) << c.value;
}

//-------------------------------------------------------------------------
// Roles, models and ages
//-------------------------------------------------------------------------

TEST(RelationInstantiation, RoleElementsComeFromTheRolesElseFromTheLink)
{
    EAT_GRAPH e;
    // Only role 0 is given. A null entry means that the role is to be taken from the link of the
    // record, as in the case for role 2.
    INTERFACEABLE* roles[4] = {e.kitchen, nullptr, nullptr, nullptr};
    RELATION_DATA_t withLink(nullptr, e.eat, nullptr, nullptr, 1.0f, 0);
    RELATION_DATA_t withoutLink;
    struct {
        const char* what;
        const RELATION_DATA_t* record;
        INTERFACEABLE* const* roles;
        int32_t i;
        INTERFACEABLE* expected;
    } cases[] = {
        {"given role", &withLink, roles, 0, e.kitchen},
        {"link role 2", &withLink, roles, 2, e.food},
        {"link role 1", &withLink, nullptr, 1, e.eat},
        {"no fourth role is made", &withLink, roles, 3, nullptr},
        {"no link, no role", &withoutLink, roles, 2, nullptr},
        {"out of range", &withLink, roles, 4, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(c.record->GetRoleElement(c.roles, c.i)), N(c.expected)) << c.what;
    // Placed after the loop so that it covers the case asking for role 3: reading a missing role
    // must not add a sub element to eat.
    EXPECT_EQ(CONCEPT::GetSubElement(e.eat, 3, 0), nullptr) << "the lookup made no fourth role";
}

TEST(RelationInstantiation, ModelRelationOfPatternsAndStoredRelations)
{
    EAT_GRAPH e;
    RELATION_DATA_t pattern(e.john, e.eat, e.apple, nullptr, 1.0f, 0);
    RELATION* plain = e.Rel(e.john, e.eat, e.pear);
    // Its link starts as eat but is replaced by the face made on the next line, so the definition
    // can no longer be read from the link directly and must be found through the parent of the
    // face.
    RELATION* faced = e.Rel(e.john, e.eat, e.apple);
    EAT_GRAPH::Face(faced);
    RELATION* linkless = e.Rel(e.john, nullptr, e.apple);
    // A kitchen is a concept but not an action with a definition, so there is a link and still no
    // model.
    RELATION* unknownLink = e.Rel(e.john, e.kitchen, e.apple);
    struct {
        const char* what;
        const RELATION_DATA_t* record;
        RELATION* expected;
    } cases[] = {
        {"a pattern: the link's definition", &pattern, e.eatDefinition},
        {"stored without face: the relation of the link", &plain->data, e.eatDefinition},
        {"stored with face: through the face's effective parent", &faced->data, e.eatDefinition},
        {"stored without link: itself", &linkless->data, linkless},
        {"a link that defines nothing", &unknownLink->data, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record->GetModelRelation(), c.expected) << c.what;
}

TEST(RelationInstantiation, AgeIsTheStampCounterMinusTheVersionStamp)
{
    EAT_GRAPH e;
    RELATION* r = e.Rel(e.john, e.eat, e.apple);
    // Counter and stamp are both set by hand, so the age is exactly 100 - 60 = 40 whatever
    // creating the graph did to them.
    e.g.memory.stampCounter = 100;
    r->versionStamp = 60;
    EXPECT_EQ(r->data.GetAge(), 40);
    // The copy has the same ends but is not part of a stored relation, so it has no version stamp
    // to subtract and counts as age 0.
    RELATION_DATA_t copy = r->data;
    EXPECT_EQ(copy.GetAge(), 0) << "a record that stands alone";
}

TEST(RelationInstantiation, RoleFillerBySimilarityOrThroughTheSubjectsRelations)
{
    EAT_GRAPH e;
    RELATION_DATA_t pattern(e.john, e.eat, e.apple, nullptr, 1.0f, 0);
    // <john, eatAt, apple, kitchen>: its link is a kind of eat and it holds the apple.
    e.Rel(e.john, e.eatAt, e.apple, e.kitchen);
    // A place in a relation that does not hold the apple.
    CONCEPT* garden = e.Plain("garden", 4, e.placeClass);
    // The garden is as much a place as the kitchen. Only the pear at T rules it out, because the
    // pattern is about the apple.
    e.Rel(e.john, e.eatAt, e.pear, garden);
    struct {
        const char* what;
        INTERFACEABLE* role;
        int trySimilar;
        INTERFACEABLE* expected;
    } cases[] = {
        {"similar end of the pattern", e.food, 1, e.apple},
        {"similarity not tried: the subject's relations", e.food, 0, e.apple},
        {"a place of a relation holding the target", e.placeClass, 1, e.kitchen},
        {"nothing fills the role", e.tool, 1, nullptr},
    };
    // With similarity switched off the apple is still found, this time in <john, eatAt, apple,
    // kitchen>. No relation of john holds a tool, so that role stays unfilled.
    for (const auto& c : cases)
        EXPECT_EQ(N(pattern.FindRoleFiller(nullptr, c.role, 0.9f, c.trySimilar)), N(c.expected)) << c.what;
}

//-------------------------------------------------------------------------
// Matching
//-------------------------------------------------------------------------

TEST(RelationInstantiation, RolesArePlacedThroughTheModelsPaths)
{
    EAT_GRAPH e;
    // The pattern supplies the ends and the roles decide where they go. For {food, eat, eater},
    // food is at T in the model, so the output subject is the pattern's T, the apple; eater is at
    // S, so the output target is john.
    RELATION_DATA_t pattern(e.john, e.eat, e.apple, nullptr, 1.0f, 0);
    struct {
        const char* what;
        INTERFACEABLE* roles[4];
        const char* s;
        const char* l;
        const char* t;
    } cases[] = {
        {"roles in the model's order", {e.eater, e.eat, e.food, nullptr}, "john", "eat", "apple"},
        {"roles exchanged", {e.food, e.eat, e.eater, nullptr}, "apple", "eat", "john"},
        {"a more general link role takes the pattern's link", {e.eater, e.action, e.food, nullptr}, "john", "eat",
         "apple"},
    };
    for (const auto& c : cases) {
        RELATION_DATA_t output;
        // The result is null although stored matching is on, because no matching eating relation
        // is stored here. The output is filled all the same.
        EXPECT_EQ(RELATION_DATA_t::FindMatching(&output, &pattern, c.roles, kMatchStored, nullptr, 0, 0.9f), nullptr)
            << c.what;
        EXPECT_EQ(N(output.S), c.s) << c.what;
        EXPECT_EQ(N(output.L), c.l) << c.what;
        EXPECT_EQ(N(output.T), c.t) << c.what;
        EXPECT_EQ(output.P, nullptr) << c.what;
    }
}

// Among stored candidates the one closest in age to the pattern wins; on
// equal difference the first found is kept.
TEST(RelationInstantiation, StoredCandidateClosestInAgeIsChosen)
{
    struct {
        const char* what;
        // Ages count from 100, so stamp 60 is age 40. The stamps 10, 55, 70, 90 are the ages 90,
        // 45, 30, 10, which differ from 40 by 50, 5, 10, 30, and index 1 wins. For pattern stamp
        // 50, the stamps 45 and 55 both differ by 5, and index 0 is kept.
        uint32_t patternStamp; // 0: the pattern stands alone (age 0)
        std::vector<uint32_t> candidateStamps;
        int32_t expected; // index of the winner, -1 none
    } cases[] = {
        {"closest to an age of 40", 60, {10, 55, 70, 90}, 1},
        {"a standalone pattern takes the youngest", 0, {10, 90, 40}, 1},
        {"equal differences keep the first found", 50, {45, 55}, 0},
        {"a candidate without stamp (read from a dump) is found", 0, {0}, 0},
        {"no candidate", 60, {}, -1},
    };
    for (const auto& c : cases) {
        // A new graph for each case, since candidates left over from an earlier one would take
        // part in the choice.
        EAT_GRAPH e;
        std::vector<RELATION*> candidates;
        for (uint32_t stamp : c.candidateStamps) {
            // A kind of the apple: the role search (which looks for the
            // pattern's own target) does not find the knife through it.
            RELATION* candidate = e.Rel(e.john, e.eat, e.Plain("an apple", 4, e.apple), e.knife);
            // Overwrites whatever stamp the creation gave, so that the ages depend on the table
            // alone.
            candidate->versionStamp = stamp;
            candidates.push_back(candidate);
        }
        // This relation is in the graph as well, but has no knife at P. The case without
        // candidates shows that it is not returned as its own match.
        RELATION* stored = e.Rel(e.john, e.eat, e.apple);
        RELATION_DATA_t standalone = stored->data;
        const RELATION_DATA_t* pattern = c.patternStamp ? &stored->data : &standalone;
        stored->versionStamp = c.patternStamp;
        // Set after the last relation is made, so that creating relations cannot shift the ages.
        e.g.memory.stampCounter = 100;
        // The knife as fourth role is what the candidates have and the pattern lacks, so only a
        // stored relation can supply that end.
        INTERFACEABLE* roles[4] = {e.eater, e.eat, e.food, e.knife};
        RELATION_DATA_t output;
        RELATION* found = RELATION_DATA_t::FindMatching(&output, pattern, roles, kMatchStored, nullptr, 0, 0.9f);
        if (c.expected < 0) {
            EXPECT_EQ(found, nullptr) << c.what;
            // The knife is an instance and not a class, so the prepared output takes the role
            // itself.
            EXPECT_EQ(output.P, e.knife) << c.what << ": prepared for creation";
            continue;
        }
        EXPECT_EQ(found, candidates[c.expected]) << c.what;
        EXPECT_TRUE(output.SameEnds(candidates[c.expected]->data)) << c.what;
        // The ends are copied from the winner but its held flag is not: the output must not pass
        // for the stored relation.
        EXPECT_EQ(output.flags & kRelationHeld, 0u) << c.what << ": the output stays a record of its own";
    }
}

TEST(RelationInstantiation, StoredSearchIsOffWithoutTheFlagOrForAResultRole)
{
    EAT_GRAPH e;
    RELATION* candidate = e.Rel(e.john, e.eat, e.Plain("an apple", 4, e.apple), e.knife);
    RELATION_DATA_t pattern(e.john, e.eat, e.apple, nullptr, 1.0f, 0);
    INTERFACEABLE* roles[4] = {e.eater, e.eat, e.food, e.knife};

    RELATION_DATA_t output;
    EXPECT_EQ(RELATION_DATA_t::MatchCandidates(&output, &pattern, roles, 0, nullptr, 0, 0.9f), nullptr)
        << "flags 0 only fill the output";
    EXPECT_EQ(output.S, e.john);
    EXPECT_EQ(output.T, e.apple);
    // The pattern has no fourth end, and without the stored search nothing else fills the role.
    EXPECT_EQ(output.P, nullptr);

    RELATION_DATA_t stored;
    EXPECT_EQ(RELATION_DATA_t::MatchCandidates(&stored, &pattern, roles, kMatchStored, nullptr, 0, 0.9f), candidate);

    // The knife is the result of eating: it is made, never looked for.
    e.Rel(e.knife, e.resultAction, e.eat);
    // The same call found the candidate just before, so the new <knife, resultAction, eat> is the
    // only cause of the different outcome. That is why the order of these steps matters.
    RELATION_DATA_t result;
    EXPECT_EQ(RELATION_DATA_t::MatchCandidates(&result, &pattern, roles, kMatchStored, nullptr, 0, 0.9f), nullptr);
    EXPECT_EQ(result.P, nullptr) << "the result role's end stays empty";
}

TEST(RelationInstantiation, FindMatchingAmongTriesEachCandidateInOrder)
{
    EAT_GRAPH e;
    RELATION* candidate = e.Rel(e.john, e.eat, e.Plain("an apple", 4, e.apple), e.knife);
    // Cannot lead to the candidate, whose target is a kind of apple and not of pear.
    RELATION* first = e.Rel(e.john, e.eat, e.pear);
    RELATION* second = e.Rel(e.john, e.eat, e.apple);
    INTERFACEABLE* roles[4] = {e.eater, e.eat, e.food, e.knife};
    DYN_ARRAY<INTERFACEABLE*> list;
    *list.Push() = e.kitchen; // not a relation: skipped
    *list.Push() = first;
    *list.Push() = second;
    RELATION_DATA_t output;
    // Puts an unrelated end into the output beforehand. The comparison with the candidate's ends
    // would fail if it survived.
    output.S = e.whWord;
    // The pear relation fills the output first; the apple relation is still
    // tried on its own and finds the candidate.
    EXPECT_EQ(RELATION_DATA_t::FindMatchingAmong(&output, &list, roles, kMatchStored, 2, 0.9f), candidate);
    EXPECT_TRUE(output.SameEnds(candidate->data));

    DYN_ARRAY<INTERFACEABLE*> none;
    // Fills the record with old ends and a truth of 0.5, so that the checks below can tell a real
    // clearing from a record that was never touched.
    output.Set(e.john, e.eat, e.pear, nullptr, 0.5f);
    EXPECT_EQ(RELATION_DATA_t::FindMatchingAmong(&output, &none, roles, kMatchStored, 2, 0.9f), nullptr);
    EXPECT_EQ(output.EndCount(), 0) << "cleared, not prepared, for an empty list";
    EXPECT_EQ(output.fTruth, 1.0f);
}

//-------------------------------------------------------------------------
// Preparation and creation
//-------------------------------------------------------------------------

TEST(RelationInstantiation, PrepareCreateByKind)
{
    struct {
        const char* what;
        int32_t kind;
        bool classRole;
        bool newInstance;
        bool question;
    } cases[] = {
        {"kind 0 copies the role", 0, true, false, false},
        {"kind 2 instantiates a class", 2, true, true, false},
        {"kind 4 instantiates a class", 4, true, true, false},
        {"kind 2 keeps an instance", 2, false, false, false},
        {"kind 14 instantiates", 14, true, true, false},
        {"kind 22 makes a question end", 22, true, true, true},
    };
    for (const auto& c : cases) {
        // A new graph for each kind, because instances made in one pass would be further kinds of
        // Tool and eat in the next.
        EAT_GRAPH e;
        INTERFACEABLE* role = c.classRole ? static_cast<INTERFACEABLE*>(e.tool) : e.knife;
        // john and the apple have no kinds below them, so they count as instances and stay the
        // same under each kind tested.
        INTERFACEABLE* roles[4] = {e.john, e.eat, e.apple, role};
        RELATION_DATA_t output;
        RELATION_DATA_t::PrepareCreate(&output, roles, c.kind);
        EXPECT_EQ(output.S, e.john) << c.what << ": an instance role stays";
        EXPECT_EQ(output.T, e.apple) << c.what;
        // The link role is a class too (eat has a kind, eatAt).
        CONCEPT* link = CONCEPT::Cast(output.L);
        ASSERT_NE(link, nullptr) << c.what;
        EXPECT_TRUE(CONCEPT::IsA(link, e.eat)) << c.what;
        // Kinds with the 2 or the 4 bit replace a class by a new instance: 14 is 8+4+2 and 22 is
        // 16+4+2, so both do, while 0 does not and keeps eat itself.
        EXPECT_EQ(link != e.eat, (c.kind & 6) != 0) << c.what;
        CONCEPT* fourth = CONCEPT::Cast(output.P);
        ASSERT_NE(fourth, nullptr) << c.what;
        // For the knife no new concept is expected even with kind 2, since the role is already an
        // instance.
        EXPECT_EQ(fourth != role, c.newInstance) << c.what;
        EXPECT_TRUE(CONCEPT::IsA(fourth, CONCEPT::Cast(role))) << c.what;
        EXPECT_EQ(CONCEPT::IsA(fourth, e.whWord) != 0, c.question) << c.what;
    }
}

TEST(RelationInstantiation, AdaptEndsToRolesKeepsKindsAndReplacesTheRest)
{
    EAT_GRAPH e;
    RELATION_DATA_t source(e.john, e.eat, e.pear, nullptr, 1.0f, 0);
    INTERFACEABLE* roles[4] = {e.eater, e.eat, e.food, e.tool};
    // Each end takes a different way: S and L already fit their roles, T is of the wrong kind, and
    // P is empty with nothing in the source to fill it.
    RELATION_DATA_t record(e.john, e.eatAt, e.kitchen, nullptr, 1.0f, 0);
    record.AdaptEndsToRoles(roles, &source);
    EXPECT_EQ(N(record.S), "john") << "a kind of its role stays";
    EXPECT_EQ(N(record.L), "eatAt") << "an action that is a kind of its role stays";
    EXPECT_EQ(N(record.T), "pear") << "not a kind of food: the source's end";
    EXPECT_EQ(N(record.P), "Tool") << "nothing fits: the role itself";
    // Without a source the role is the only replacement, both for an end of the wrong kind
    // (kitchen is no eater) and for an empty one (T).
    RELATION_DATA_t alone(e.kitchen, e.eat, nullptr, nullptr, 1.0f, 0);
    alone.AdaptEndsToRoles(roles, nullptr);
    EXPECT_EQ(N(alone.S), "eater");
    EXPECT_EQ(N(alone.T), "food");
}

TEST(RelationInstantiation, FindOrCreateFromMakesTheRelationOfTheRoles)
{
    EAT_GRAPH e;
    RELATION* pattern = e.Rel(e.john, e.eat, e.apple);
    // The roles are in the reverse order of the definition <eater, eat, food>, so the new relation
    // has the pattern's ends exchanged: <apple, eat, john>.
    RELATION* roles = e.Rel(e.food, e.eat, e.eater);
    RELATION* made = RELATION_DATA_t::FindOrCreateFrom(pattern, roles);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, pattern);
    EXPECT_EQ(made->data.S, e.apple);
    EXPECT_EQ(made->data.L, e.eat);
    EXPECT_EQ(made->data.T, e.john);
    // A missing pattern gives null instead of a relation made from the roles alone.
    EXPECT_EQ(RELATION_DATA_t::FindOrCreateFrom(nullptr, roles), nullptr);
}

TEST(RelationInstantiation, LinkParentHasPrecondFor)
{
    EAT_GRAPH e;
    CONCEPT* precond = e.Link("precondAction");
    CONCEPT* cook = e.Act("cook");
    CONCEPT* oven = e.Plain("oven", 4, e.tool);
    e.Define(cook, e.eater, oven);
    // The precondition hangs on cook as subject. eat is only its target and gains nothing from it,
    // which is why the last case is false although eater stands in the definition of eat.
    e.Rel(cook, precond, e.eat);
    CONCEPT* bake = e.Act("bake");
    // For the oven the way is: link bake, its parent cook, the precondition of cook, then the
    // definition <eater, cook, oven>, which contains it.
    e.g.Parent(bake, cook);
    RELATION* baking = e.Rel(e.john, bake, e.apple);
    RELATION* eating = e.Rel(e.john, e.eat, e.apple);
    struct {
        const char* what;
        RELATION* relation;
        INTERFACEABLE* element;
        INTERFACEABLE* other;
        bool expected;
    } cases[] = {
        {"the same element", eating, e.pear, e.pear, true},
        {"in the definition of a parent with a precondition", baking, oven, e.pear, true},
        {"not in it", baking, e.kitchen, e.pear, false},
        {"no parent with a precondition", eating, e.eater, e.pear, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RELATION::LinkParentHasPrecondFor(c.relation, c.element, c.other), c.expected) << c.what;
}

namespace {

// The score callback is a plain function without a context argument, so the favoured concept has
// to reach it through a global.
CONCEPT* g_Favoured = nullptr;

float FavourOne(INTERFACEABLE* s, INTERFACEABLE* t, INTERFACEABLE* p)
{
    (void)p;
    // Even the low score is above 0, so a parent that is not favoured can still replace an end.
    return (s == g_Favoured || t == g_Favoured) ? 0.75f : 0.25f;
}

} // namespace

TEST(RelationInstantiation, InstantiateByScoreOnlyChangesAMarkedRelation)
{
    EAT_GRAPH e;
    CONCEPT* fruit = e.Plain("fruit", 1, e.entity);
    // Gives the apple a second parent next to food, so that the score has a real choice to make at
    // T.
    e.g.Parent(e.apple, fruit);
    g_Favoured = fruit;
    RELATION* r = e.Rel(e.john, e.eat, e.apple);
    r->data.InstantiateByScore(&FavourOne);
    EXPECT_EQ(r->data.T, e.apple) << "not marked: unchanged";
    EXPECT_EQ(r->data.fTruth, 1.0f);
    // The mark is set only around the call and removed before the checks.
    r->flags |= kElementHidden;
    r->data.InstantiateByScore(&FavourOne);
    r->flags &= ~kElementHidden;
    EXPECT_EQ(r->data.T, fruit) << "the best scored parent";
    // john has no parent but eater, so the subject is generalised even though eater is not the
    // favoured concept.
    EXPECT_EQ(r->data.S, e.eater) << "the only parent scores above 0";
    // The truth value is replaced by the best score reached, the one with fruit at T.
    EXPECT_FLOAT_EQ(r->data.fTruth, 0.75f);
    // The fruit belongs to the graph of this test and must not stay referenced after it.
    g_Favoured = nullptr;
}

//-------------------------------------------------------------------------
// Result relation
//-------------------------------------------------------------------------

TEST(RelationInstantiation, CreateResultRelationInstantiatesTheValueRoles)
{
    for (int addResult : {0, 1}) {
        EAT_GRAPH e;
        CONCEPT* hot = e.Act("hot");
        CONCEPT* temperature = e.Plain("temperature", 1, e.entity);
        e.Plain("warm", 1, temperature); // a class: it has a child
        RELATION* r = e.Rel(e.john, e.eat, e.apple);
        // These ends are roles and not final values: food is looked up in the model, while
        // temperature has no place there and is instantiated.
        RELATION* v = e.Rel(e.food, hot, temperature);
        // The model has food at T, so the new subject is the T of r, the apple. The 0.8 becomes
        // the truth of the new relation.
        RELATION* made = CreateResultRelation(r, v, e.eatDefinition, 0.8f, addResult);
        ASSERT_NE(made, nullptr) << addResult;
        EXPECT_EQ(made->data.S, e.apple) << "the model places the food role";
        // With addResult the new relation got a face, which became its link.
        CONCEPT* link = CONCEPT::Cast(made->data.L);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link == hot || CONCEPT::IsA(link, hot));
        CONCEPT* value = CONCEPT::Cast(made->data.T);
        ASSERT_NE(value, nullptr);
        EXPECT_NE(value, temperature) << "a class role becomes a new instance";
        EXPECT_TRUE(CONCEPT::IsA(value, temperature));
        EXPECT_FLOAT_EQ(made->data.fTruth, 0.8f);
        CONCEPT* source = CONCEPT::GetInterface(r);
        ASSERT_NE(source, nullptr) << "R got its concept";
        // The result role is read as sub element 5 of the source concept, at position 0.
        CONCEPT* resultRole = CONCEPT::GetSubElement(source, 5, 0);
        CONCEPT* face = CONCEPT::GetInterface(made);
        // Without addResult the role or the face may be missing, so null counts as "not a result"
        // here and does not fail the test.
        const bool isResult = resultRole && face && CONCEPT::IsA(face, resultRole);
        EXPECT_EQ(isResult, addResult != 0) << addResult;
    }
    EXPECT_EQ(CreateResultRelation(nullptr, nullptr, nullptr, 1.0f, 1), nullptr);
}
