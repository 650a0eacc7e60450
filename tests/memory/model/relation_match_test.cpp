// Tests of relation matching and similarity: truth signs, match scores and
// pairs with the link rule, the end-by-end comparison and FindSimilar; and of
// overrides: their computation, duplicate folding, hiding in walks and the
// list upkeep.
#include "graph_fixture.h"
#include "memory/model/riter.h"
#include "memory/model/update_deadline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the sign counts, and zero sides with the negatives: 0 agrees with -0.5 but not with 0.5.
// The size never matters, so -0.2 agrees with -1, and 1 with 0.1.
TEST(RelationMatch, SameTruthSign)
{
    struct {
        float x, y;
        bool same;
    } cases[] = {{0, 0, true},       {0, 0.5f, false}, {0.5f, 0, false}, {-0.2f, -1, true},
                 {0, -0.5f, true},   {1, 0.1f, true},  {-1, 1, false},   {0.3f, -0.3f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SameTruthSign(c.x, c.y), c.same) << c.x << ", " << c.y;
}

// Animal <- Dog, Food <- Bone; eats and its kind devours.
struct MENU : GRAPH {
    CONCEPT* animal = Make("Animal", 1);
    CONCEPT* dog = Make("Dog", 2);
    CONCEPT* food = Make("Food", 1);
    CONCEPT* bone = Make("Bone", 2);
    // Rock gets no parent, so it is neither Animal nor Food. It is the end that has to fail where
    // a kind is asked for.
    CONCEPT* rock = Make("Rock", 2);
    CONCEPT* eats = Make("eats", 1);
    CONCEPT* devours = Make("devours", 2);
    // Without a parent as well: it fills the fourth end in one test and serves as a link unrelated
    // to eats in another.
    CONCEPT* place = Make("place", 0);

    // The members above are initialised before this body runs, so the kinds can be linked here,
    // child first and parent second. The third line gives the links a hierarchy of their own,
    // which the link rule needs.
    MENU()
    {
        Parent(dog, animal);
        Parent(bone, food);
        Parent(devours, eats);
    }
};

TEST(RelationMatch, MatchScoreAndPair)
{
    MENU g;
    RELATION_DATA_t pattern(g.animal, g.eats, g.food, nullptr, 1.0f, 0);
    // The same ends as the pattern above with the truth left unset, so a row that scores
    // differently against the two shows the effect of the truth test alone.
    RELATION_DATA_t unsetPattern(g.animal, g.eats, g.food, nullptr, kTruthUnset, 0);
    // T is null here, and an end the pattern lacks puts no demand on the candidate. Dog eats Rock
    // therefore passes this pattern and fails the one with Food at T.
    RELATION_DATA_t twoEnds(g.animal, g.eats, nullptr, nullptr, 1.0f, 0);
    struct {
        RELATION_DATA_t candidate;
        const RELATION_DATA_t* pattern;
        float score;
        const char* what;
    } cases[] = {
        {{g.dog, g.eats, g.bone, nullptr, 1.0f, 0}, &pattern, 1.0f, "every end a kind of the pattern's"},
        {{g.dog, g.devours, g.bone, nullptr, 0.5f, 0}, &pattern, 1.0f, "a link that is a kind of the pattern's"},
        {{g.dog, g.eats, g.rock, nullptr, 1.0f, 0}, &pattern, 0.0f, "a target of another kind"},
        {{g.animal, g.eats, g.dog, nullptr, 1.0f, 0}, &pattern, 0.0f, "a target of another kind"},
        {{g.dog, g.eats, g.bone, nullptr, -1.0f, 0}, &pattern, 0.0f, "opposite truth"},
        {{g.dog, g.eats, g.bone, nullptr, -1.0f, 0}, &unsetPattern, 1.0f, "a pattern of unset truth takes any truth"},
        {{g.dog, g.eats, nullptr, nullptr, 1.0f, 0}, &pattern, 0.0f, "fewer ends than the pattern"},
        {{g.dog, g.eats, g.bone, g.place, 1.0f, 0}, &pattern, 1.0f, "a fourth end beyond the pattern"},
        {{g.dog, g.eats, g.rock, nullptr, 1.0f, 0}, &twoEnds, 1.0f, "the pattern's two ends"},
    };
    // The candidate is the receiver and the pattern the argument, and the direction counts: the
    // candidate's ends must be kinds of the pattern's. The score does not shrink with the truth,
    // so the candidate of truth 0.5 still gets the full 1.0 against a pattern of 1.0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.candidate.MatchScore(c.pattern, 0), c.score) << c.what;

    // Each of these two records fails the full pattern for one reason only, the first by its
    // target and the second by its truth sign. A changed answer below can then be put down to the
    // skipped end.
    RELATION_DATA_t rockEater(g.dog, g.eats, g.rock, nullptr, 1.0f, 0);
    RELATION_DATA_t negative(g.dog, g.eats, g.bone, nullptr, -1.0f, 0);
    struct {
        const RELATION_DATA_t* candidate;
        // The index of the end to leave out: 1 is the link, 2 is T, and -1 leaves out none.
        int32_t skipped;
        float pair;
        const char* what;
    } pairs[] = {
        {&rockEater, -1, 0.0f, "no end skipped"},
        {&rockEater, 2, 1.0f, "the targets are ignored"},
        {&negative, 2, 0.0f, "the truth signs still count"},
        {&negative, 1, 1.0f, "skipping the link also skips the truth signs"},
    };
    // Skipping T rescues the record with the wrong target but not the negative one, as the truth
    // signs are still compared. They belong to the link's comparison, so skipping end 1 drops them
    // too and the negative record then matches.
    for (const auto& p : pairs)
        EXPECT_FLOAT_EQ(p.candidate->MatchPair(&pattern, p.skipped), p.pair) << p.what;
}

// A positive statement carries upward: who devours a bone also eats it. A negative one does not,
// since not devouring a bone leaves open whether it is eaten. So under the strict rule a negative
// candidate needs the very link, or one that is explicitly not a kind of the pattern's.
TEST(RelationMatch, LinkRule)
{
    MENU g;
    CONCEPT* shuns = g.Make("shuns", 3, kConceptNegativeParent);
    // The truth of -1 makes this an explicit statement that shuns is not a kind of eats. That
    // differs from place, which merely has no relation to eats and fails even the loose rule.
    g.Parent(shuns, g.eats, -1.0f);
    RELATION_DATA_t positive(g.dog, g.devours, g.bone, nullptr, 1.0f, 0);
    RELATION_DATA_t negative(g.dog, g.devours, g.bone, nullptr, -1.0f, 0);
    RELATION_DATA_t negativeSame(g.dog, g.eats, g.bone, nullptr, -1.0f, 0);
    RELATION_DATA_t negativeShuns(g.dog, shuns, g.bone, nullptr, -1.0f, 0);
    struct {
        // The link is handed over apart from the record and is what gets judged: in the last row
        // place fails although the record itself carries devours, which passes in the row before.
        INTERFACEABLE* candidateLink;
        const RELATION_DATA_t* candidate;
        // Nonzero relaxes the rule for negative candidates: devours against eats gives 0 under the
        // strict rule and 1 under the loose one, with the same negative record.
        int loose;
        float expected;
        const char* what;
    } cases[] = {
        {g.devours, &positive, 0, 1.0f, "positive: a kind of the pattern's link"},
        {g.eats, &positive, 0, 1.0f, "positive: the same link"},
        {g.devours, &negative, 0, 0.0f, "negative: only the same link or an explicit not-a"},
        {g.eats, &negativeSame, 0, 1.0f, "negative: the same link"},
        {shuns, &negativeShuns, 0, 1.0f, "negative: a link that explicitly is not the pattern's"},
        {shuns, &negativeShuns, 1, 1.0f, "loose: explicitly not"},
        {g.devours, &negative, 1, 1.0f, "loose: a kind of"},
        {g.place, &negative, 1, 0.0f, "loose: unrelated"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RELATION_DATA_t::LinkMatch(c.candidateLink, g.eats, c.candidate, c.loose), c.expected) << c.what;
}

// The value covers the whole comparison, while the partial value leaves out the excluded end. The
// two part ways only in the row where the excluded end is the one that differs.
TEST(RelationMatch, ComparisonOfTwoRecords)
{
    MENU g;
    RELATION_DATA_t base(g.dog, g.eats, g.bone, nullptr, 1.0f, 0);
    struct {
        RELATION_DATA_t other;
        // With 2 the missing T is left out of the partial value, which stays at 1 while the full
        // value drops to 0. With 0 the missing T pulls both down to 0.
        int32_t excluded;
        float value;
        // The truths set the value when the ends agree. For 1 and -0.5 it is |0.5| / 1.5 = 1/3;
        // for 1 and -1 it is 0 / 2 = 0; for 1 and 0.5 it is 1.5 / 1.5 = 1, so a weaker truth of
        // the same sign costs nothing.
        float partial;
        const char* what;
    } cases[] = {
        {{g.dog, g.eats, g.bone, nullptr, 1.0f, 0}, 0, 1.0f, 1.0f, "equal ends, equal truths"},
        {{g.dog, g.eats, g.bone, nullptr, -1.0f, 0}, 0, 0.0f, 0.0f, "opposite truths of equal size"},
        {{g.dog, g.eats, g.bone, nullptr, 0.5f, 0}, 0, 1.0f, 1.0f, "truths of one sign agree"},
        {{g.dog, g.eats, g.bone, nullptr, -0.5f, 0}, 0, 1.0f / 3.0f, 1.0f / 3.0f, "|t1 + t2| / (|t1| + |t2|)"},
        {{g.dog, g.eats, nullptr, nullptr, 1.0f, 0}, 2, 0.0f, 1.0f, "one record lacks T (left out of the partial value)"},
        {{g.dog, g.eats, nullptr, nullptr, 1.0f, 0}, 0, 0.0f, 0.0f, "one record lacks T"},
    };
    for (const auto& c : cases) {
        RELATION_COMPARE_t comparison(&base, &c.other, c.excluded);
        // The constructor only takes the two records and the excluded end; both values are read
        // after this call has worked them out.
        comparison.Compute(2);
        EXPECT_NEAR(comparison.value, c.value, 1e-6) << c.what;
        EXPECT_NEAR(comparison.partialValue, c.partial, 1e-6) << c.what;
    }
    RELATION_COMPARE_t self(&base, &base, 0);
    self.Compute(2);
    // The base record has no fourth end, so here the end is missing on both sides. That counts as
    // full agreement, unlike an end missing on one side only, which scores 0 above.
    EXPECT_FLOAT_EQ(self.endSimilarity[3], 1.0f);

    // The same comparison on relations stored in the memory: a and c hold equal data, and b
    // differs from them in the truth alone. The results must agree with the first two rows of the
    // table.
    RELATION* a = g.memory.NewRelation(base, 0x80);
    RELATION* b = g.memory.NewRelation(RELATION_DATA_t(g.dog, g.eats, g.bone, nullptr, -1.0f, 0), 0x80);
    RELATION* c = g.memory.NewRelation(base, 0x80);
    EXPECT_FLOAT_EQ(a->Similarity(b, 2), 0.0f);
    EXPECT_FLOAT_EQ(a->Similarity(c, 2), 1.0f);
    // The flag is read after both comparisons, so neither of them may leave it set on the relation
    // it was called on.
    EXPECT_EQ(a->flags & kElementHidden, 0u) << "no skip mark left behind";
}

// The threshold goes in as the least similarity wanted and comes out as the similarity reached.
// The index tells which end answered, but only for an end found as a kind of X. For an end that is
// X itself the threshold still rises to 1 while the index keeps the caller's value.
TEST(RelationMatch, FindSimilar)
{
    MENU g;
    RELATION_DATA_t record(g.dog, g.eats, g.bone, nullptr, 1.0f, 0);
    struct {
        INTERFACEABLE* x;
        float threshold;
        INTERFACEABLE* found;
        int32_t index;
        float thresholdAfter;
        const char* what;
    } cases[] = {
        {g.dog, 0.5f, g.dog, -1, 1.0f, "an end that is X: answered at once, index untouched"},
        {g.animal, 0.5f, g.dog, 0, 1.0f, "an end that is a kind of X"},
        {g.food, 0.5f, g.bone, 2, 1.0f, "the target"},
        {g.rock, 0.5f, nullptr, -1, 0.5f, "nothing stands for it"},
        {g.food, 1.0f, g.bone, 2, 1.0f, "a threshold of 1 is lowered, the answer must be a kind of X"},
    };
    for (const auto& c : cases) {
        // A fresh -1 for each row lets an untouched index be told from end 0, which is a real
        // answer in the Animal row.
        int32_t index = -1;
        // The call writes through this pointer, so it gets a copy and the table keeps its starting
        // value.
        float threshold = c.threshold;
        EXPECT_EQ(record.FindSimilar(c.x, &index, &threshold), c.found) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_FLOAT_EQ(threshold, c.thresholdAfter) << c.what;
    }
    // The categories of X must be carried by the answer.
    g.food->conceptFlags |= 0x4;
    // Bone is still a kind of Food but lacks the flag Food has just been given, so it no longer
    // stands for it. The call also shows that both output pointers may be null.
    EXPECT_EQ(record.FindSimilar(g.food, nullptr, nullptr), nullptr);
    g.bone->conceptFlags |= 0x4;
    // Once Bone carries the flag too, the same question is answered again, so the flag alone made
    // the difference.
    EXPECT_EQ(record.FindSimilar(g.food, nullptr, nullptr), g.bone);
}

// In both calls the first relation is the pattern and the list holds the candidates. A general
// relation therefore finds a specific one in the list, but not the other way round.
TEST(RelationMatch, MatchesAnyOfAndFindMatchIn)
{
    MENU g;
    RELATION* general = g.memory.NewRelation(RELATION_DATA_t(g.animal, g.eats, g.food, nullptr, 1.0f, 0), 0x80);
    RELATION* specific = g.memory.NewRelation(RELATION_DATA_t(g.dog, g.eats, g.bone, nullptr, 1.0f, 0), 0x80);
    DYN_ARRAY<RELATION*> list;
    *list.Push() = general;
    EXPECT_FALSE(specific->data.MatchesAnyOf(list)) << "Animal is not a kind of Dog";
    EXPECT_EQ(RELATION::FindMatchIn(specific, list), nullptr);
    *list.Push() = specific;
    EXPECT_TRUE(general->data.MatchesAnyOf(list)) << "the specific relation matches the general pattern";
    // Both entries match now, as the general relation also matches itself. The answer is the one
    // pushed first, not the closest.
    EXPECT_EQ(RELATION::FindMatchIn(general, list), general) << "the first match in list order";
    // Setting the count back empties the list, so the next Push writes the first place again and
    // the general relation is no longer a candidate.
    list.count = 0;
    *list.Push() = specific;
    EXPECT_EQ(RELATION::FindMatchIn(general, list), specific);
    EXPECT_EQ(RELATION::FindMatchIn(nullptr, list), nullptr);
    // The list's storage is released by hand at the end of the test, as in the other tests that
    // build a list themselves.
    list.Free();
}

TEST(RelationOverrides, RemovePointerDuplicates)
{
    // Made-up addresses that point to nothing. They serve because the duplicates are found by
    // comparing the pointers, and a version that read the entries could not run on them.
    COMPLETE_RELATION* a = reinterpret_cast<COMPLETE_RELATION*>(0x10);
    COMPLETE_RELATION* b = reinterpret_cast<COMPLETE_RELATION*>(0x20);
    COMPLETE_RELATION* c = reinterpret_cast<COMPLETE_RELATION*>(0x30);
    struct {
        std::vector<COMPLETE_RELATION*> in;
        std::vector<COMPLETE_RELATION*> out;
    } cases[] = {
        {{}, {}}, {{a, b, c}, {a, b, c}}, {{a, a, a}, {a}}, {{a, b, a, c}, {a, b, c}}, {{a, b, b, a}, {a, b}},
    };
    // The first of equal pointers stays where it is and the later ones go, wherever they stand: a,
    // b, a, c becomes a, b, c. An empty list stays empty.
    for (const auto& t : cases) {
        DYN_ARRAY<COMPLETE_RELATION*> list;
        for (COMPLETE_RELATION* p : t.in)
            *list.Push() = p;
        RemovePointerDuplicates(list);
        std::vector<COMPLETE_RELATION*> got(list.begin(), list.end());
        EXPECT_EQ(got, t.out) << t.in.size();
        list.Free();
    }
}

// Dog says <Dog, colour, Colour>; Rex, a Dog, says <Rex, colour, black>.
struct COLOURS : GRAPH {
    // Members are initialised in the order written, so the relations further down can use the
    // concepts above them. Moving a relation up would hand it a pointer that is not set yet.
    CONCEPT* colourClass = Make("Colour", 1);
    CONCEPT* black = Make("black", 2);
    CONCEPT* dog = Make("Dog", 2);
    CONCEPT* rex = Make("Rex", 3);
    CONCEPT* colour = Make("colour", 0);
    RELATION* blackIsColour = Parent(black, colourClass);
    RELATION* rexIsDog = Parent(rex, dog);
    // The general statement whose S is the parent and whose T is the wider class. Rex's relation
    // has the same link with a kind of each, Rex under Dog and black under Colour, which makes it
    // the more specific one.
    RELATION* dogColour = CONCEPT::CreateRelation(dog, colour, colourClass, nullptr, 1.0f, 0);
    RELATION* rexColour = CONCEPT::CreateRelation(rex, colour, black, nullptr, 1.0f, 0);
};

// Lists what a walk with filters 2 and 1 returns, in order. Every call builds its own iterator, so
// marks from an earlier walk have no part in the result.
std::vector<RELATION*> FilteredWalk(CONCEPT* start)
{
    std::vector<RELATION*> seen;
    RITER it(start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(start, &it);
        // The end of a walk is an entry whose relation is null, not a null entry, so the entry
        // itself can be read without a test.
        if (!entry->relation)
            break;
        seen.push_back(entry->relation);
    }
    return seen;
}

TEST(RelationOverrides, ComputedOverridesHideTheInheritedRelation)
{
    COLOURS g;
    // An override joins two entries, one end of each relation, and not the relations as a whole.
    // End 0 is S, where Rex and Dog stand.
    COMPLETE_RELATION* own = g.rexColour->FindEndEntry(0);
    COMPLETE_RELATION* inherited = g.dogColour->FindEndEntry(0);
    // The count of 3 also shows that creating the relations has not computed the override: Dog's
    // colour is still returned beside Rex's own.
    EXPECT_EQ(FilteredWalk(g.rex).size(), 3u) << "before: Rex's two and Dog's colour";
    EXPECT_EQ(COMPLETE_RELATION::ComputeOverrides(own), inherited);
    ASSERT_EQ(own->Overrides().count, 1);
    EXPECT_EQ(own->Overrides()[0], inherited);
    // The link is kept on both sides, and the two lists have to mirror each other: the walk needs
    // one direction, and the clean-up when a relation goes needs the other.
    ASSERT_EQ(inherited->OverriddenBy().count, 1);
    EXPECT_EQ(inherited->OverriddenBy()[0], own);
    COMPLETE_RELATION::ComputeOverrides(own);
    EXPECT_EQ(own->Overrides().count, 1) << "computed again: nothing added";
    EXPECT_EQ(inherited->OverriddenBy().count, 1);
    EXPECT_EQ(FilteredWalk(g.rex), (std::vector<RELATION*>{g.rexIsDog, g.rexColour}));
    // The overridden relation is hidden only from walks that meet the one overriding it. Dog's
    // walk does not reach Rex's colour, so it returns the inheritance that has Dog at T and Dog's
    // own colour.
    EXPECT_EQ(FilteredWalk(g.dog).size(), 2u) << "Dog itself still sees its colour";
    EXPECT_EQ(COMPLETE_RELATION::ComputeOverrides(g.rexColour->FindEndEntry(1)), nullptr) << "a link end";
    EXPECT_EQ(g.rexColour->FindEndEntry(1)->Overrides().count, 0);
    // The overriding relation goes: the inherited one shows again.
    g.memory.DeleteRelation(g.rexColour);
    // The deleted entry must also leave the list of the entry it overrode; a pointer left there
    // would lead to a relation that is gone.
    EXPECT_EQ(inherited->OverriddenBy().count, 0);
    EXPECT_EQ(FilteredWalk(g.rex).size(), 2u);
}

TEST(RelationOverrides, OnlyEntriesInAnOverrideHoldOverrideLists)
{
    COLOURS g;
    RELATION* const relations[] = {g.blackIsColour, g.rexIsDog, g.dogColour, g.rexColour};
    // Every end of every relation is computed, links and targets included, so an entry that takes
    // part in no override has had its chance to get a list it does not need.
    for (RELATION* relation : relations)
        for (int32_t i = 0; i < relation->data.EndCount(); ++i)
            COMPLETE_RELATION::ComputeOverrides(relation->FindEndEntry(i));
    // The check needs a loop of its own. Dog's colour comes before Rex's in the array and gets its
    // list only when Rex's is computed, so checking inside the first loop would read it too early.
    for (RELATION* relation : relations) {
        for (int32_t i = 0; i < relation->data.EndCount(); ++i) {
            const COMPLETE_RELATION* entry = relation->FindEndEntry(i);
            // An entry counts as linked when either list holds something, since the overridden
            // side has only the second one filled.
            const bool linked = entry->Overrides().count > 0 || entry->OverriddenBy().count > 0;
            EXPECT_EQ(entry->OverrideLists() != nullptr, linked) << relation->id << " end " << i;
        }
    }
    // Without this line the loop above would also pass if no override had been found at all and
    // every entry had no lists.
    EXPECT_NE(g.rexColour->FindEndEntry(0)->OverrideLists(), nullptr) << "Rex's colour overrides Dog's";
}

TEST(RelationOverrides, DuplicateInheritancesAreFolded)
{
    struct {
        // The end at which the computation starts: 0 is the child's end and 2 the parent's. It
        // decides which of two equal inheritances survives, though both rows begin with the first
        // relation.
        int32_t slot;
        bool firstStays;
        const char* what;
    } cases[] = {{0, true, "computed at the child: the other is folded"},
                 {2, false, "computed at the parent: the record computed is folded"}};
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* parent = g.Make("P", 1);
        CONCEPT* child = g.Make("X", 2);
        // Two equal inheritances side by side. Starting at the child keeps the relation computed
        // and drops the other; starting at the parent keeps the other.
        RELATION* first = g.Raw(child, g.inherit, parent, 1.0f);
        RELATION* second = g.Raw(child, g.inherit, parent, 1.0f);
        COMPLETE_RELATION::ComputeOverrides(first->FindEndEntry(c.slot));
        EXPECT_EQ(g.CountParentRelations(child, parent), 1) << c.what;
        // The folded relation must leave the parent's list of ends as well as the child's, so the
        // count is checked on both sides.
        EXPECT_EQ(parent->RelationEndCount(), 1) << c.what;
        // The survivor is read from the child's list, because one of the two pointers now refers
        // to a folded relation. From here on they are only compared, not followed.
        RELATION* staying = child->relationEnds[0]->relation;
        EXPECT_EQ(staying, c.firstStays ? first : second) << c.what;
        EXPECT_EQ(staying->data.flags & kRelationMarked, 0u) << c.what;
    }
    GRAPH g;
    // The same set-up with a root as the parent. Computing at the child's end folded the pair in
    // the first row above; here both have to stay.
    CONCEPT* root = g.Make("Root", 0, kConceptRoot);
    CONCEPT* child = g.Make("X", 2);
    g.Raw(child, g.inherit, root, 1.0f);
    RELATION* second = g.Raw(child, g.inherit, root, 1.0f);
    COMPLETE_RELATION::ComputeOverrides(second->FindEndEntry(0));
    EXPECT_EQ(g.CountParentRelations(child, root), 2) << "inheritances to a root are not folded";
}

TEST(RelationOverrides, HidingFollowsChainsAndStopsOnCycles)
{
    GRAPH g;
    CONCEPT* k = g.Make("K", 1);
    CONCEPT* has = g.Make("has", 0);
    std::vector<COMPLETE_RELATION*> entries;
    // Three relations of one start concept with unrelated targets. Nothing makes one override
    // another by itself, so the links written by hand below are the only ones.
    for (int i = 0; i < 3; ++i)
        entries.push_back(
            CONCEPT::CreateRelation(k, has, g.Make(("T" + std::to_string(i)).c_str(), 1), nullptr, 1.0f, 0)->FindEndEntry(0));
    // The links form the ring a, b, d and back to a. Each is entered twice, in the overrides of
    // one entry and the overriddenBy of the other, as the computation would leave them.
    COMPLETE_RELATION* a = entries[0];
    COMPLETE_RELATION* b = entries[1];
    COMPLETE_RELATION* d = entries[2];
    *a->EditOverrideLists().overrides.Push() = b;
    *b->EditOverrideLists().overriddenBy.Push() = a;
    *b->EditOverrideLists().overrides.Push() = d;
    *d->EditOverrideLists().overriddenBy.Push() = b;
    *d->EditOverrideLists().overrides.Push() = a; // a cycle back
    *a->EditOverrideLists().overriddenBy.Push() = d;
    {
        RITER it(k, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        // Asked before the first NextRelation, so the hiding is already settled once the iterator
        // is built. d is overridden by b and is reached from a through it, one step further along
        // the chain.
        EXPECT_TRUE(it.IsHiddenFromMe(b));
        EXPECT_TRUE(it.IsHiddenFromMe(d));
        EXPECT_TRUE(it.IsHiddenFromMe(a)) << "the cycle reaches a too, and stops there";
        EXPECT_EQ(CONCEPT::NextRelation(k, &it)->relation, nullptr) << "all three hidden";
    }
    // The override lists are unchanged at this point, so only the marks of the ended iterator can
    // have made the difference.
    RITER later(k, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    EXPECT_FALSE(later.IsHiddenFromMe(b)) << "marks end with their iterator";
    // Destroying b leaves a overriding d.
    g.memory.DeleteRelation(b->relation);
    // The chain closes over the gap: a overrode b and b overrode d, so a now overrides d. The
    // count stays 1 because d takes the place of b.
    ASSERT_EQ(a->Overrides().count, 1);
    EXPECT_EQ(a->Overrides()[0], d);
    // Only membership is asked, since the place in the list is not part of the rule.
    EXPECT_GE(d->OverriddenBy().IndexOf(a), 0);
}

// A walk reads a record as hidden when it owns the record's words and they
// carry a mark: its own marks, or the mark of a walk whose record it took
// over. A walk with neither answers at once; the one that takes over a
// marked record must still see the mark.
TEST(RelationOverrides, AWalkThatTakesOverAMarkedRecordReadsItHidden)
{
    GRAPH g;
    CONCEPT* k = g.Make("K", 1);
    CONCEPT* has = g.Make("has", 0);
    // The inner walk starts at a concept without relations of its own, so any mark it sees must
    // come from a record it has taken over.
    CONCEPT* other = g.Make("Other", 1);
    COMPLETE_RELATION* a = CONCEPT::CreateRelation(k, has, g.Make("T0", 1), nullptr, 1.0f, 0)->FindEndEntry(0);
    COMPLETE_RELATION* b = CONCEPT::CreateRelation(k, has, g.Make("T1", 1), nullptr, 1.0f, 0)->FindEndEntry(0);
    COMPLETE_RELATION* plain = CONCEPT::CreateRelation(k, has, g.Make("T2", 1), nullptr, 1.0f, 0)->FindEndEntry(0);
    *a->EditOverrideLists().overrides.Push() = b;
    *b->EditOverrideLists().overriddenBy.Push() = a;
    RITER outer(k, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    ASSERT_TRUE(outer.IsHiddenFromMe(b));
    {
        RITER inner(other, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_FALSE(inner.IsHiddenFromMe(b)) << "the mark is the outer walk's";
        EXPECT_FALSE(inner.IsHiddenFromMe(plain));
        // A null answer means the claim went through. Owning a record's words is not enough to
        // hide it: this one carries no mark and still reads as visible.
        ASSERT_EQ(RITER::ClaimScratch(plain, &inner), nullptr) << "an unmarked record taken over";
        EXPECT_FALSE(inner.IsHiddenFromMe(plain));
        ASSERT_EQ(RITER::ClaimScratch(b, &inner), nullptr) << "the marked record taken over";
        EXPECT_TRUE(inner.IsHiddenFromMe(b)) << "its words still carry the mark";
        // Asked again because the inner walk now holds one marked record. That must not make its
        // unmarked one look hidden.
        EXPECT_FALSE(inner.IsHiddenFromMe(plain));
        // Only one walk owns the words at a time, so the outer walk loses sight of its own mark
        // for as long as the inner one holds them.
        EXPECT_FALSE(outer.IsHiddenFromMe(b)) << "the outer walk no longer owns the words";
    }
    // The end of the inner walk hands the words back with the mark still in them, and the outer
    // walk goes on as before.
    EXPECT_TRUE(outer.IsHiddenFromMe(b)) << "the words come back with the inner walk's end";
    EXPECT_FALSE(outer.IsHiddenFromMe(plain));
}

// Which entries an iterator returns when one overrides the other, by its
// override flags, and where budget mode lets an entry hide what it overrides.
TEST(RelationOverrides, HidingFollowsTheIteratorsModeBits)
{
    struct {
        const char* what;
        // The set bits are applied first and the clear bits after them, so a bit named in both
        // would end up clear.
        uint32_t set, clear; // flag changes right after construction
        bool inherited;      // the two entries belong to the start's parent
        bool secondReturned;
        // What a direct call answers. It can differ from the walk: in the last row the call gives
        // 1 although the walk returns the second entry, so that limit of budget mode lies in the
        // walk and not in the call.
        int32_t directHidden; // HideOverridden(first) on the configured iterator
    } cases[] = {
        {"history mode hides what is overridden", 0, 0, false, false, 1},
        {"marks alone still return it", kRiterMarkOverridden, kRiterHistory, false, true, 1},
        {"neither bit: nothing is hidden", 0, kRiterHistory, false, true, 0},
        {"budget mode, start element: hidden", kRiterBudgetMode, 0, false, false, 1},
        {"inherited entries hide too", 0, 0, true, false, 1},
        {"budget mode, inherited entries: not hidden", kRiterBudgetMode, 0, true, true, 1},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* start = g.Make("Rex", 3);
        CONCEPT* parent = g.Make("Dog", 2);
        // Both entries sit either at the start or at its parent, and the inheritance between the
        // two exists in every row. So only the place of the entries changes.
        CONCEPT* holder = c.inherited ? parent : start;
        g.Parent(start, parent);
        CONCEPT* colour = g.Make("colour", 0);
        // Black and white are unrelated here. The second is overridden only because the lists
        // below say so, and the rows test the flags rather than the matching of relations.
        COMPLETE_RELATION* first =
            CONCEPT::CreateRelation(holder, colour, g.Make("black", 2), nullptr, 1.0f, 0)->FindEndEntry(0);
        COMPLETE_RELATION* second =
            CONCEPT::CreateRelation(holder, colour, g.Make("white", 2), nullptr, 1.0f, 0)->FindEndEntry(0);
        *first->EditOverrideLists().overrides.Push() = second;
        *second->EditOverrideLists().overriddenBy.Push() = first;
        {
            RITER it(start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            it.flags = (it.flags | c.set) & ~c.clear;
            bool firstReturned = false, secondReturned = false;
            for (COMPLETE_RELATION* e = CONCEPT::NextRelation(start, &it); e->relation;
                 e = CONCEPT::NextRelation(start, &it)) {
                firstReturned |= e->relation == first->relation;
                secondReturned |= e->relation == second->relation;
            }
            // The overriding entry is returned in every mode; the flags decide only about the one
            // it overrides.
            EXPECT_TRUE(firstReturned) << c.what;
            EXPECT_EQ(secondReturned, c.secondReturned) << c.what;
        }
        // A new iterator, as the marks of the first ended with its block. The count below then
        // comes from this call's own configuration.
        RITER probe(start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        probe.flags = (probe.flags | c.set) & ~c.clear;
        EXPECT_EQ(probe.HideOverridden(first), c.directHidden) << c.what;
    }
}

TEST(RelationOverrides, RemoveDuplicateRelations)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* c = g.Make("C", 1);
    CONCEPT* likes = g.Make("likes", 0);
    RELATION* kept = CONCEPT::CreateRelation(a, likes, b, nullptr, 1.0f, 0);
    // The truth differs in size but not in sign, so it still counts as a duplicate of the kept
    // relation.
    CONCEPT::CreateRelation(a, likes, b, nullptr, 0.5f, 0);
    CONCEPT::CreateRelation(a, likes, c, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(a, likes, b, nullptr, -1.0f, 0); // an opposite truth is no duplicate
    EXPECT_EQ(kept->FindDuplicate(nullptr), kept) << "the survivor is answered";
    // Of the three relations to B, the kept one and the negative one remain.
    EXPECT_EQ(b->RelationEndCount(), 2);
    EXPECT_EQ(kept->FindDuplicate(nullptr), nullptr);
    CONCEPT::CreateRelation(a, likes, c, nullptr, 1.0f, 0);
    // Lifts the deadline for the pass below, so an answer of 1 means that it went through to the
    // end.
    NO_DEADLINE untimed(&g.memory);
    EXPECT_EQ(CONCEPT::RemoveDuplicateRelations(a, 1), 1);
    EXPECT_EQ(c->RelationEndCount(), 1);
    // The first four relations became three with the fold above, the new one made four, and the
    // pass brings them back to three: B, C and the negative B.
    EXPECT_EQ(a->RelationEndCount(), 3);
}

// The folding pass keeps to the update step's budget: with the deadline
// gone it stops after the relation it is on and says so; with time left it
// folds everything. The clock is the test's own.
int64_t g_testNow = 0;
// Time stands still unless a test sets it, so whether a deadline has passed does not depend on how
// fast the machine is.
int64_t TestNow()
{
    return g_testNow;
}

TEST(RelationOverrides, RemoveDuplicateRelationsKeepsToTheDeadline)
{
    struct {
        const char* name;
        int64_t deadline; // relative to the test clock; kNoUpdateDeadline for none
        // The rows with and without this flag expect the same folding and the same count of
        // relations looked at, so the extra work may change neither.
        int alsoOverrides;
        int32_t answer;
        bool allFolded;
        // Reads the pass tells: each survivor once, and once more after its
        // duplicate is folded (the walk steps back over the changed array).
        int32_t lookedAt;
    } cases[] = {
        {"no deadline", kNoUpdateDeadline, 0, 1, true, 80},
        {"no deadline, with overrides", kNoUpdateDeadline, 1, 1, true, 80},
        {"time left", 1000, 1, 1, true, 80},
        {"deadline now", 0, 0, 0, false, 1},
        {"deadline passed", -1000, 1, 0, false, 1},
    };
    constexpr int32_t kTargets = 40;
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* a = g.Make("A", 1);
        CONCEPT* likes = g.Make("likes", 0);
        std::vector<CONCEPT*> targets;
        for (int32_t i = 0; i < kTargets; ++i) {
            targets.push_back(g.Make(("T" + std::to_string(i)).c_str(), 1));
            CONCEPT::CreateRelation(a, likes, targets.back(), nullptr, 1.0f, 0);
            CONCEPT::CreateRelation(a, likes, targets.back(), nullptr, 1.0f, 0);
        }
        // Creating a relation that already exists does not fold it, so each target starts with
        // two. This stands before the clock is replaced, because a failed ASSERT leaves the test
        // and would skip the restoring below.
        ASSERT_EQ(a->RelationEndCount(), 2 * kTargets) << c.name;
        g_testNow = 5000;
        UPDATE_COUNTER previous = SetUpdateCounter(TestNow);
        const int64_t saved = g.memory.updateDeadline;
        // The constant for no deadline is passed on as it is; adding the clock to it would turn it
        // into an ordinary time. A row's 0 gives a deadline equal to the clock, which already
        // counts as out of time.
        g.memory.updateDeadline = c.deadline == kNoUpdateDeadline ? kNoUpdateDeadline : g_testNow + c.deadline;
        // A value no pass can report, so an output left unwritten fails the check.
        int32_t lookedAt = -1;
        EXPECT_EQ(CONCEPT::RemoveDuplicateRelations(a, c.alsoOverrides, &lookedAt), c.answer) << c.name;
        EXPECT_EQ(lookedAt, c.lookedAt) << c.name;
        g.memory.updateDeadline = saved;
        // The counter is not part of the graph and outlives it; left in place, it would give later
        // tests a clock that stands still.
        SetUpdateCounter(previous);
        // Each fold takes one relation off the start, so the loss from 80 is the number folded: 40
        // after a full pass, and at most 1 when time runs out at the first relation.
        int32_t folded = 2 * kTargets - a->RelationEndCount();
        if (c.allFolded)
            EXPECT_EQ(folded, kTargets) << c.name;
        else
            EXPECT_LE(folded, 1) << c.name << ": out of time after the first relation";
    }
}

TEST(RelationOverrides, ComputeAllOverridesKeepsToTheDeadline)
{
    GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* likes = g.Make("likes", 0);
    for (int32_t i = 0; i < 5; ++i)
        CONCEPT::CreateRelation(a, likes, g.Make(("T" + std::to_string(i)).c_str(), 1), nullptr, 1.0f, 0);
    g_testNow = 5000;
    UPDATE_COUNTER previous = SetUpdateCounter(TestNow);
    // One unit on either side of the clock is enough to switch the answer, since the clock does
    // not move during the call.
    g.memory.updateDeadline = g_testNow - 1;
    EXPECT_EQ(CONCEPT::ComputeAllOverrides(a), 0) << "out of time";
    g.memory.updateDeadline = g_testNow + 1;
    EXPECT_EQ(CONCEPT::ComputeAllOverrides(a), 1) << "time left";
    g.memory.updateDeadline = kNoUpdateDeadline;
    EXPECT_EQ(CONCEPT::ComputeAllOverrides(a), 1) << "no deadline";
    SetUpdateCounter(previous);
}

} // namespace
