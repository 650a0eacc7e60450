// Tests of the filtered walk onto link concepts: a relation whose link is a
// plain action (0x40 without 0x80) leads the walk onto that link concept (the
// relation's face), whose relations the acceptance rules show or hide; the
// masks, the mode and the filter link that allow or forbid the step; faces
// that lead back to where the walk came from; the weights; the marks and
// keys a walk leaves behind.
#include "graph_fixture.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RELATIONS = std::vector<RELATION*>;

std::string Describe(const RELATIONS& relations)
{
    std::string text;
    for (RELATION* r : relations) {
        const char* name = r ? INTERFACEABLE::GetName(r->data.L) : nullptr;
        text += std::string(text.empty() ? "" : ",") + (name ? name : "?");
    }
    return text;
}

// Start -eat-> x, where eat is a plain action link whose concept holds:
// <eat, when, t1> (a 0x4000 link: shown through the face),
// <eat, during, t2> (0x2000: shown when the start is an action),
// <eat, where, p> (0x400 at the subject: shown),
// <eat, likes, y> (an ordinary link: hidden),
// <eat, inheriteAction, eatClass> (the face's class: hidden, and not walked),
// and eatClass holds <eatClass, when, t3>, which no step reaches.
struct LINK_FACES : GRAPH {
    CONCEPT* start = Make("Start", 1);
    CONCEPT* x = Make("x", 1);
    CONCEPT* eat = Make("eat", 0, 0x40);
    CONCEPT* eatClass = Make("eatClass", 0, 0x40);
    CONCEPT* when = Make("when", 0, 0x4000);
    CONCEPT* during = Make("during", 0, 0x2000);
    CONCEPT* where = Make("where", 0, 0x400);
    CONCEPT* likes = Make("likes", 0);
    RELATION* own = Raw(start, eat, x, 1.0f);
    RELATION* faceWhen = Raw(eat, when, Make("t1", 1), 0.8f);
    RELATION* faceDuring = Raw(eat, during, Make("t2", 1), 1.0f);
    RELATION* faceWhere = Raw(eat, where, Make("p", 1), 1.0f);
    RELATION* faceLikes = Raw(eat, likes, Make("y", 1), 1.0f);
    RELATION* faceClass = Raw(eat, inherit, eatClass, 1.0f);
    RELATION* classWhen = Raw(eatClass, when, Make("t3", 1), 1.0f);
};

TEST(RiterLinkFace, TheWalkShowsTheFaceRelationsThatTheRulesAccept)
{
    LINK_FACES g;
    ASSERT_EQ(g.eat->conceptFlags & 0xFFFF, 0x40u) << "the fixture's face stays a plain action link";
    struct {
        int32_t filter;           // index into RITER_FILTERS
        uint32_t mode;            // the low 16 bits of the iterator flags
        uint32_t exclusion;
        CONCEPT* filterLink;
        uint32_t faceFlags;
        bool actionStart;
        RELATIONS expected;
        const char* what;
    } cases[] = {
        {10, 0xFF, 0, nullptr, 0x40, false, {g.own, g.faceWhen, g.faceWhere}, "filter 10 allows link faces"},
        {5, 0xFF, 0, nullptr, 0x40, false, {g.own, g.faceWhen, g.faceWhere}, "filter 5"},
        {6, 0xFF, 0, nullptr, 0x40, false, {g.own, g.faceWhen, g.faceWhere}, "filter 6"},
        {10, 0xFF, 0, nullptr, 0x40, true, {g.own, g.faceWhen, g.faceDuring, g.faceWhere}, "an action start"},
        {10, 0x1, 0, nullptr, 0x40, false, {g.own, g.faceWhen, g.faceWhere}, "mode bit 0x1 alone"},
        {10, 0xFE, 0, nullptr, 0x40, false, {g.own}, "mode bit 0x1 clear"},
        {10, 0xFF, 0, nullptr, 0xC0, false, {g.own}, "a link with 0x80"},
        {10, 0xFF, 0x40, nullptr, 0x40, false, {g.own}, "the exclusion mask holds the link's flags"},
        {10, 0xFF, 0, g.likes, 0x40, false, {g.own}, "a filter link outside the link-face mask"},
        {10, 0xFF, 0, g.when, 0x40, false, {g.own, g.faceWhen, g.faceWhere}, "a filter link inside the mask"},
        {2, 0xFF, 0, nullptr, 0x40, false, {g.own}, "a walk mask without the link's categories"},
        {0, 0xFF, 0, nullptr, 0x40, false, {g.own}, "the default mask 0x20"},
        {1, 0xFF, 0, nullptr, 0x40, false, {g.own}, "a plain walk"},
    };
    for (const auto& c : cases) {
        g.eat->conceptFlags = (g.eat->conceptFlags & ~0xFFFFu) | c.faceFlags;
        g.start->conceptFlags =
            c.actionStart ? (g.start->conceptFlags | kConceptAction) : (g.start->conceptFlags & ~kConceptAction);
        RITER it(g.start, &RITER_FILTERS[c.filter], &RITER_FILTERS[1]);
        it.flags = (it.flags & ~0xFFFFu) | c.mode;
        it.exclusionMask = c.exclusion;
        it.filterLink = c.filterLink;
        const RELATIONS seen = WalkAll(it);
        EXPECT_EQ(seen, c.expected) << c.what << ": saw " << Describe(seen);
    }
}

// A face relation is seen from the start element: the start at its slot,
// the face's other end opposite, the path weight times its truth.
TEST(RiterLinkFace, TheViewOfAFaceRelation)
{
    LINK_FACES g;
    RITER it(g.start, &RITER_FILTERS[10], &RITER_FILTERS[1]);
    ASSERT_EQ(CONCEPT::NextRelation(g.start, &it)->relation, g.own);
    EXPECT_FALSE(it.IsInherited());
    COMPLETE_RELATION* entry = CONCEPT::NextRelation(g.start, &it);
    ASSERT_EQ(entry->relation, g.faceWhen);
    EXPECT_TRUE(it.IsInherited()) << "a record of another element";
    EXPECT_EQ(it.state.element, g.eat);
    EXPECT_NE(it.state.bits & kViewLinkFace, 0u) << "the state carries the link-face flag";
    EXPECT_EQ(it.currentView.viewFlags & kViewLinkFace, kViewLinkFace);
    EXPECT_EQ(it.currentView.element, g.eat);
    const RELATION_DATA_t* view = it.GetCurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->S, g.start);
    EXPECT_EQ(view->L, g.when);
    EXPECT_EQ(view->T, g.faceWhen->data.T);
    EXPECT_FLOAT_EQ(view->fTruth, 0.8f);
    EXPECT_EQ(it.GetCurrentSlot(), 0);
    FRAME_ARRAY<COMPLETE_RELATION*> path = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(4);
    it.CollectEntries(path);
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(path[1]->relation, g.own) << "reached through the start's relation";
}

// S -M-> a; M -N-> b; N -M-> c (back to M); N -S-> d (onto the start);
// M -M-> e (onto the element the view came from). Every step back is
// refused: each element is walked once and the walk ends.
TEST(RiterLinkFace, AFaceIsNeverQueuedBackNorToTheStart)
{
    GRAPH g;
    CONCEPT* s = g.Make("S", 1, 0x4040);
    CONCEPT* m = g.Make("M", 0, 0x4040);
    CONCEPT* n = g.Make("N", 0, 0x4040);
    RELATION* sm = g.Raw(s, m, g.Make("a", 1), 1.0f);
    RELATION* mn = g.Raw(m, n, g.Make("b", 1), 1.0f);
    RELATION* nm = g.Raw(n, m, g.Make("c", 1), 1.0f);
    RELATION* ns = g.Raw(n, s, g.Make("d", 1), 1.0f);
    RELATION* mm = g.Raw(m, m, g.Make("e", 1), 1.0f);
    RITER it(s, &RITER_FILTERS[6], &RITER_FILTERS[1]);
    const RELATIONS seen = WalkAll(it, 100);
    // S's own records (<N, S, d> is S's as its link), then M's face
    // relations, then N's; <N, S, d> is met again, seen from N's face.
    EXPECT_EQ(seen, (RELATIONS{sm, ns, mn, mm, nm, ns})) << Describe(seen);
    int32_t fromStart = 0;
    for (RELATION* r : seen)
        fromStart += r == sm ? 1 : 0;
    EXPECT_EQ(fromStart, 1) << "the start element is walked once";
}

// Start <-(0.5)- P, where P -eat-> a and eat has <eat, when, t> of truth
// 0.8: the walk onto the face starts again from the truth of the relation
// it hangs from (1.0), not from the path weight that led to it.
TEST(RiterLinkFace, AFaceReachedThroughAnAncestorStartsFromItsRelationsTruth)
{
    GRAPH g;
    CONCEPT* start = g.Make("Start", 2);
    CONCEPT* p = g.Make("P", 1);
    CONCEPT* eat = g.Make("eat", 0, 0x40);
    CONCEPT* when = g.Make("when", 0, 0x4000);
    RELATION* up = g.Raw(start, g.inherit, p, 0.5f);
    RELATION* eats = g.Raw(p, eat, g.Make("a", 1), 1.0f);
    RELATION* timed = g.Raw(eat, when, g.Make("t", 1), 0.8f);
    RITER it(start, &RITER_FILTERS[6], &RITER_FILTERS[1]);
    struct {
        RELATION* relation;
        float truth;
        INTERFACEABLE* walked;
    } expected[] = {
        {up, 0.5f, nullptr},
        {eats, 0.5f, p},
        {timed, 0.8f, eat},
    };
    FRAME_ARRAY<ITER_FILTER_t> path = FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(4);
    for (const auto& e : expected) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(start, &it);
        ASSERT_EQ(entry->relation, e.relation) << INTERFACEABLE::GetName(e.relation->data.L);
        EXPECT_EQ(it.state.element, e.walked) << INTERFACEABLE::GetName(e.relation->data.L);
        const RELATION_DATA_t* view = it.GetCurrentView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->S, start) << INTERFACEABLE::GetName(e.relation->data.L);
        EXPECT_FLOAT_EQ(view->fTruth, e.truth) << INTERFACEABLE::GetName(e.relation->data.L);
        if (e.relation == timed)
            it.CopyHistory(path); // standing on the face
    }
    // The walk goes on to a (eat is an action link the mask lets through),
    // which shows nothing more.
    EXPECT_EQ(CONCEPT::NextRelation(start, &it)->relation, nullptr);
    ASSERT_EQ(path.Count(), 2) << "the face, then the ancestor";
    EXPECT_EQ(path[0].element, eat);
    EXPECT_EQ(path[1].element, p);
}

TEST(RiterLinkFace, AWalkLeavesNoMarksAndASecondWalkSeesTheSame)
{
    LINK_FACES g;
    const RELATIONS full = {g.own, g.faceWhen, g.faceWhere};
    const auto scratch = g.EntryScratch();
    const auto marks = g.VisitMarks();
    {
        RITER first(g.start, &RITER_FILTERS[10], &RITER_FILTERS[1]);
        RELATIONS seen = WalkAll(first, 2);
        {
            RITER second(g.start, &RITER_FILTERS[10], &RITER_FILTERS[1]);
            EXPECT_EQ(WalkAll(second), full) << "an iterator started halfway through another";
        }
        const RELATIONS rest = WalkAll(first);
        seen.insert(seen.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, full) << "the first goes on as if alone";
    }
    EXPECT_EQ(g.EntryScratch(), scratch) << "every scratch word back";
    EXPECT_EQ(g.VisitMarks(), marks);
    RITER again(g.start, &RITER_FILTERS[10], &RITER_FILTERS[1]);
    EXPECT_EQ(WalkAll(again), full) << "a later walk sees the same";
}

} // namespace

// A link concept with many children (a long array, read through its index):
// the children's parent relations are hidden on its face, unless their link
// is a place link (0x4000), or a time link (0x2000) with an action start.
// The links and their categories change after the records were made, and
// the walk must follow what they are when it runs.
TEST(RiterLinkFace, AFaceWithManyChildrenShowsTheChildrenTheRulesAccept)
{
    LINK_FACES g;
    CONCEPT* kindA = g.Make("kindA", 0, kConceptInheritanceLink);
    CONCEPT* kindB = g.Make("kindB", 0, kConceptInheritanceLink);
    RELATIONS children;
    for (int32_t i = 0; i < 40; ++i)
        children.push_back(g.Raw(g.Make(("sort" + std::to_string(i)).c_str(), 1), g.inherit, g.eat, 1.0f));
    ASSERT_TRUE(g.eat->subjectIndexed) << "the face's array is long enough to be indexed";

    // What the rules show: the fixture's face relations, then the children
    // whose link carries the categories the start lets through, in the
    // order they were made.
    const auto expected = [&](bool actionStart) {
        RELATIONS out = {g.own, g.faceWhen};
        if (actionStart)
            out.push_back(g.faceDuring);
        out.push_back(g.faceWhere);
        for (RELATION* r : children) {
            const uint32_t lf = CONCEPT::Cast(r->data.L)->conceptFlags;
            if ((lf & 0x4000) || ((lf & 0x2000) && actionStart))
                out.push_back(r);
        }
        return out;
    };
    struct {
        const char* what;
        void (*change)(LINK_FACES& g, CONCEPT* kindA, CONCEPT* kindB, RELATIONS& children);
    } steps[] = {
        {"every child through the inheritance link", [](LINK_FACES&, CONCEPT*, CONCEPT*, RELATIONS&) {}},
        {"one child's link replaced by a place kind",
         [](LINK_FACES&, CONCEPT* kindA, CONCEPT*, RELATIONS& children) {
             kindA->conceptFlags |= 0x4000;
             children[7]->data.SetEnd(1, kindA, 1);
         }},
        {"that link no place kind any more",
         [](LINK_FACES&, CONCEPT* kindA, CONCEPT*, RELATIONS&) { kindA->conceptFlags &= ~0x4000u; }},
        {"a child made through a time kind",
         [](LINK_FACES& g, CONCEPT*, CONCEPT* kindB, RELATIONS& children) {
             kindB->conceptFlags |= 0x2000;
             children.push_back(g.Raw(g.Make("timed", 1), kindB, g.eat, 1.0f));
         }},
        {"every child's link replaced by one kind",
         [](LINK_FACES&, CONCEPT* kindA, CONCEPT*, RELATIONS& children) {
             for (RELATION* r : children)
                 r->data.SetEnd(1, kindA, 1);
         }},
        {"the face's index made again (one link for every child)",
         [](LINK_FACES& g, CONCEPT*, CONCEPT*, RELATIONS&) { CONCEPT::RebuildEndIndex(g.eat); }},
        {"that kind becomes a place kind after the records were made",
         [](LINK_FACES&, CONCEPT* kindA, CONCEPT*, RELATIONS&) { kindA->conceptFlags |= 0x4000; }},
        {"and a time kind instead",
         [](LINK_FACES&, CONCEPT* kindA, CONCEPT*, RELATIONS&) {
             kindA->conceptFlags = (kindA->conceptFlags & ~0x4000u) | 0x2000;
         }},
        {"the children removed but one",
         [](LINK_FACES& g, CONCEPT*, CONCEPT*, RELATIONS& children) {
             while (children.size() > 1) {
                 g.memory.DeleteRelation(children.back());
                 children.pop_back();
             }
         }},
    };
    for (const auto& step : steps) {
        step.change(g, kindA, kindB, children);
        for (bool actionStart : {false, true}) {
            g.start->conceptFlags =
                actionStart ? (g.start->conceptFlags | kConceptAction) : (g.start->conceptFlags & ~kConceptAction);
            RITER it(g.start, &RITER_FILTERS[10], &RITER_FILTERS[1]);
            it.flags = (it.flags & ~0xFFFFu) | 0xFF;
            const RELATIONS seen = WalkAll(it);
            EXPECT_EQ(seen, expected(actionStart))
                << step.what << (actionStart ? ", action start" : "") << ": saw " << Describe(seen);
        }
    }
}
