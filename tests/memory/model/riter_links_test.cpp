// Tests of the default filtered walk along links other than inheritance: a
// relation whose link is an action leads the walk on to its far end, where
// the acceptance rules show the relations like it (a chain of follows, a
// kind of the state link) and, with the derived option, the far end's
// descendants; the view takes the slot and the link that the acceptance
// chose; an element is walked again when a chain comes back to it from its
// other side, but not when a second way leads to the same view; a situation
// hands its owner's positions and follows on.
#include "graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Link categories as the memory derives them: action 0x20, state 0x80,
// perform 0x40, position 0x200, situation 0x400, follow 0x800, geographic
// position 0x4000.
constexpr uint32_t kState = 0xA0;
constexpr uint32_t kPerform = 0x60;
constexpr uint32_t kFollow = 0x8A0;
constexpr uint32_t kSituation = 0x4A0;
constexpr uint32_t kGeo = 0x42A0;

struct LINK_GRAPH : GRAPH {
    LINK_GRAPH()
    {
        // An inheritance link is an action of the state kind, as in a loaded memory.
        inherit->conceptFlags |= 0xA0;
    }
};

std::string Name(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "?";
}

// Every relation the default filtered walk of the concept yields, as seen
// from it: "<S,L,T>", with " -" for a negative truth and "*" when the walk
// marks it derived; sorted, so that a list compares whatever the order.
std::vector<std::string> Seen(CONCEPT* start, bool derived)
{
    std::vector<std::string> seen;
    RITER it(start, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    if (derived)
        it.flags |= kRiterAcceptDerived;
    for (int guard = 0; guard < 200; ++guard) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(start, &it);
        if (!entry->relation)
            break;
        const RELATION_DATA_t* view = it.IsInherited() ? it.GetCurrentView() : &entry->relation->data;
        std::string text = "<" + Name(view->S) + "," + Name(view->L) + "," + Name(view->T) + ">";
        if (view->fTruth < 0.0f)
            text += " -";
        if (it.IsInherited() && (view->flags & kWalkDerived))
            text += "*";
        seen.push_back(text);
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

std::vector<std::string> Sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// A -S1-> B -S1'-> C, S1' a kind of S1; B_ a child of B, C_ a child of C.
struct STATES : LINK_GRAPH {
    CONCEPT* a = Make("A", 1);
    CONCEPT* b = Make("B", 1);
    CONCEPT* c = Make("C", 1);
    CONCEPT* b_ = Make("B_", 1);
    CONCEPT* c_ = Make("C_", 1);
    CONCEPT* s1 = Make("S1", 0, kState);
    CONCEPT* s1p = Make("S1'", 0, kState);
    STATES()
    {
        Parent(s1p, s1);
        Parent(b_, b);
        Parent(c_, c);
        Raw(a, s1, b);
        Raw(b, s1p, c);
    }
};

TEST(RiterLinks, AStateLinkLeadsToItsTargetWhoseKindsOfTheLinkAreShown)
{
    STATES g;
    // Without the derived option the targets' children stay hidden.
    EXPECT_EQ(Seen(g.a, false), Sorted({"<A,S1,B>", "<A,S1',C>"}));
    EXPECT_EQ(Seen(g.a, true), Sorted({"<A,S1,B>", "<A,S1',C>", "<A,S1,B_>*", "<A,S1',C_>*"}));
    // From the far side: the subjects that reach C, and C_'s own parent.
    EXPECT_EQ(Seen(g.c_, true),
              Sorted({"<C_,inheriteAction,C>", "<A,S1',C_>", "<B,S1',C_>", "<B_,S1',C_>*"}));
}

TEST(RiterLinks, TheViewTakesTheSlotAndLinkThatTheAcceptanceChose)
{
    // A acts on C through the perform link P; C' and C'' are C's
    // descendants: the perform reaches them with A kept at the subject
    // (never <C'',P,A>), with the relation's sign.
    for (float truth : {1.0f, -1.0f}) {
        LINK_GRAPH g;
        CONCEPT* a = g.Make("A", 1);
        CONCEPT* p = g.Make("P", 0, kPerform);
        CONCEPT* c = g.Make("C", 1);
        CONCEPT* c1 = g.Make("C'", 1);
        CONCEPT* c2 = g.Make("C''", 1);
        g.Raw(a, p, c, truth);
        g.Parent(c1, c);
        g.Parent(c2, c1);
        const std::string sign = truth < 0.0f ? " -" : "";
        EXPECT_EQ(Seen(a, true), Sorted({"<A,P,C>" + sign, "<A,P,C'>" + sign + "*", "<A,P,C''>" + sign + "*"}))
            << "truth " << truth;
    }
}

TEST(RiterLinks, AChainThatComesBackWalksAnElementFromItsOtherSide)
{
    LINK_GRAPH g;
    CONCEPT* a = g.Make("A", 1);
    CONCEPT* b = g.Make("B", 1);
    CONCEPT* c = g.Make("C", 1);
    CONCEPT* d = g.Make("D", 1);
    CONCEPT* fol = g.Make("fol", 0, kFollow);
    g.Raw(a, fol, b);
    g.Raw(b, fol, c);
    g.Raw(c, fol, d);
    g.Raw(d, fol, a);
    // Forwards A follows B, C and D; backwards D, C and B lead to A; and the
    // loop closes once from each side.
    EXPECT_EQ(Seen(a, true), Sorted({"<A,fol,B>", "<A,fol,C>", "<A,fol,D>", "<B,fol,A>", "<C,fol,A>", "<D,fol,A>",
                                     "<A,fol,A>", "<A,fol,A>"}));
}

TEST(RiterLinks, ASecondWayToTheSameViewWalksNothingTwice)
{
    LINK_GRAPH g;
    // Rex is a dog and a pet, both animals: Animal is walked once, so its
    // relation is seen once (each parent relation shows Animal as Rex's).
    CONCEPT* rex = g.Make("Rex", 1);
    CONCEPT* dog = g.Make("Dog", 2);
    CONCEPT* pet = g.Make("Pet", 2);
    CONCEPT* animal = g.Make("Animal", 3);
    CONCEPT* food = g.Make("Food", 1);
    CONCEPT* eats = g.Make("eats", 0, kState);
    g.Parent(rex, dog);
    g.Parent(rex, pet);
    g.Parent(dog, animal);
    g.Parent(pet, animal);
    g.Raw(animal, eats, food);
    EXPECT_EQ(Seen(rex, false), Sorted({"<Rex,inheriteAction,Dog>", "<Rex,inheriteAction,Pet>",
                                        "<Rex,inheriteAction,Animal>", "<Rex,inheriteAction,Animal>",
                                        "<Rex,eats,Food>"}));

    // Two perform links to one target: the target is walked once for each,
    // and each hands its own link on to the target's child.
    LINK_GRAPH h;
    CONCEPT* a = h.Make("A", 1);
    CONCEPT* b1 = h.Make("B1", 0, kPerform);
    CONCEPT* b2 = h.Make("B2", 0, kPerform);
    CONCEPT* c = h.Make("C", 1);
    CONCEPT* c1 = h.Make("C'", 1);
    h.Raw(a, b1, c, -1.0f);
    h.Raw(a, b2, c, -1.0f);
    h.Parent(c1, c);
    EXPECT_EQ(Seen(a, true), Sorted({"<A,B1,C> -", "<A,B2,C> -", "<A,B1,C'> -*", "<A,B2,C'> -*"}));
}

TEST(RiterLinks, ASituationHandsItsOwnersPositionsAndFollowsOn)
{
    LINK_GRAPH g;
    CONCEPT* a = g.Make("A", 1, 0x20);
    CONCEPT* b = g.Make("B", 1, 0x20);
    CONCEPT* c = g.Make("C", 1, 0x20);
    CONCEPT* p = g.Make("P", 1);
    CONCEPT* f = g.Make("F", 1, 0x20);
    CONCEPT* sit = g.Make("sit", 0, kSituation);
    CONCEPT* geo = g.Make("geo", 0, kGeo);
    CONCEPT* fol = g.Make("fol", 0, kFollow);
    g.Raw(a, sit, b);
    g.Raw(b, sit, c);
    g.Raw(a, geo, p);
    g.Raw(a, fol, f);
    // A's situations include its situations' situations.
    EXPECT_EQ(Seen(a, true), Sorted({"<A,sit,B>", "<A,sit,C>", "<A,geo,P>", "<A,fol,F>"}));
    // B, a situation of A, is where A is and is followed by what follows A.
    EXPECT_EQ(Seen(b, true), Sorted({"<A,sit,B>", "<B,sit,C>", "<B,geo,P>", "<B,fol,F>"}));
}

TEST(RiterLinks, AClassOfManyChildrenShowsItsOwnRelationsToEachChild)
{
    // The class's array is long enough to be read through its index: the
    // walk up from a child reads the class's relations, at both ends, and
    // none of the siblings' parent relations.
    LINK_GRAPH g;
    CONCEPT* cls = g.Make("Class", 2);
    CONCEPT* owner = g.Make("Owner", 1);
    CONCEPT* food = g.Make("Food", 1);
    CONCEPT* has = g.Make("has", 0, kState);
    CONCEPT* eats = g.Make("eats", 0, kState);
    g.Raw(owner, has, cls);
    std::vector<CONCEPT*> children;
    for (int i = 0; i < 3 * kSubjectIndexThreshold; ++i) {
        children.push_back(g.Make(("Child" + std::to_string(i)).c_str(), 1));
        g.Parent(children.back(), cls);
    }
    g.Raw(cls, eats, food);
    ASSERT_TRUE(cls->subjectIndexed);
    for (CONCEPT* child : {children.front(), children.back()}) {
        const std::string name = Name(child);
        EXPECT_EQ(Seen(child, true),
                  Sorted({"<" + name + ",inheriteAction,Class>", "<Owner,has," + name + ">", "<" + name + ",eats,Food>"}));
    }
}

} // namespace
