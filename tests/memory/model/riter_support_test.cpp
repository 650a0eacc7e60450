// Tests of the relation iterator's support routines: scratch claims and the
// visited keys kept in them, predecessor lists, history states, and the
// traversal decisions (inheritance step, link-face step, entry acceptance)
// with their budget mode; the path copy of a filtered walk.
#include "graph_fixture.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The six scratch words of an entry, zeros when it holds none.
std::vector<uint32_t> ScratchOf(const COMPLETE_RELATION* e)
{
    // Find gives null for an entry that holds no words. Zeros stand in for it, so the before and
    // after comparisons below treat an entry without scratch and one whose six words are all zero
    // as the same.
    const uint32_t* w = ENTRY_SCRATCH::Find(e);
    return w ? std::vector<uint32_t>(w, w + 6) : std::vector<uint32_t>(6, 0u);
}

// Link categories.
constexpr uint32_t kIsA = 0x1A0;       // an inheritance link as a loaded memory holds it
constexpr uint32_t kPlainAction = 0x40; // 0x40 without 0x80: a link-face candidate

// A start concept, a third concept and a fourth, with links of chosen categories.
struct WORLD : GRAPH {
    CONCEPT* start = Make("Start", 1);
    CONCEPT* p = Make("P", 2);
    CONCEPT* q = Make("Q", 1);
    CONCEPT* isa = Make("isa", 0, kIsA);
    // The two links are the opposite poles of the tables below: isa carries the inheritance
    // categories, while likes is given none, so a view over likes is turned down by the ordinary
    // acceptance rules.
    CONCEPT* likes = Make("likes", 0);

    // Adds a new relation on every call and returns its record at the given end: 0 for the
    // subject, 1 for the link, 2 for the target. A table row that calls this therefore works on an
    // entry of its own, with nothing left on it by the row before.
    COMPLETE_RELATION* Entry(CONCEPT* s, CONCEPT* l, CONCEPT* t, float truth, int32_t slot)
    {
        RELATION* r = Raw(s, l, t, truth);
        return r->FindEndEntry(slot);
    }
    std::vector<uint32_t> Words(const COMPLETE_RELATION* e) const
    {
        return ScratchOf(e);
    }
};

// Passes the record at end index 1 to all three decisions and expects each to turn it down:
// AcceptEntry and TryInheritanceStep answer 0, TryLinkFaceStep answers null. The links are ones
// that do lead a walk on when the entry sits at the subject, and the budget row shows that the
// budget step, which otherwise overrides the acceptance rules, makes no exception here.
TEST(RiterSupport, TheLinkIndexIsNeverReturnedNorExpanded)
{
    WORLD g;
    CONCEPT* act = g.Make("act", 0, kPlainAction);
    struct {
        CONCEPT* link;
        uint32_t viewFlags;
        const char* what;
    } cases[] = {
        {g.isa, kViewNoHistory, "inheritance link"},
        {act, kViewNoHistory, "plain action link"},
        {g.isa, kViewNoHistory | kViewBudgetStep, "a budget step accepts any other entry"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* atLink = g.Entry(g.p, c.link, g.q, 1.0f, 1);
        ASSERT_NE(atLink, nullptr) << c.what;
        // Without this check a record from another end could be refused for a different reason and
        // the rows would still pass.
        ASSERT_EQ(atLink->EndIndex(), 1) << c.what;
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        // Opens the walk to every link category, so that a refusal cannot come from the category
        // mask and must come from the end index.
        it.walkMask = 0xFFFF;
        RITER_VIEW view;
        view.element = g.isa;
        view.viewFlags = c.viewFlags;
        uint32_t f = 0;
        EXPECT_EQ(RITER::AcceptEntry(atLink, &view, &f, &it), 0) << c.what;
        EXPECT_EQ(RITER::TryInheritanceStep(atLink, &view, 0, &it), 0) << c.what;
        EXPECT_EQ(RITER::TryLinkFaceStep(atLink, &view, 0, &it), nullptr) << c.what;
    }
}

// Walking the link concept itself: its records at the link index are its
// own, and none leads the walk on to the relation's other ends.
TEST(RiterSupport, AWalkFromALinkNeverExpandsItsLinkRecords)
{
    GRAPH g;
    // Gives the fixture's link the categories of a real inheritance link. Left plain, it might not
    // lead a walk anywhere, and the test would pass without showing anything about link records.
    g.inherit->conceptFlags |= kIsA;
    CONCEPT* animal = g.Make("Animal", 2);
    CONCEPT* dog = g.Make("Dog", 3);
    RELATION* dogIsAnimal = g.Parent(dog, animal);
    // The bait: if the walk went on from the link record to Animal, this relation would turn up in
    // the list as a second element.
    CONCEPT::CreateRelation(animal, g.Make("eats", 0), g.Make("food", 0), nullptr, 1.0f, 0);
    COMPLETE_RELATION* atLink = dogIsAnimal->FindEndEntry(1);
    ASSERT_NE(atLink, nullptr);
    RITER it(g.inherit, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    std::vector<RELATION*> seen;
    // The guard bounds the loop, so a walk that circles ends in a failed comparison and not in a
    // hang.
    for (int guard = 0; guard < 20; ++guard) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(g.inherit, &it);
        if (!entry->relation)
            break;
        seen.push_back(entry->relation);
    }
    EXPECT_EQ(seen, (std::vector<RELATION*>{dogIsAnimal})) << "Animal's relations are not reached";
    EXPECT_FALSE(it.IsInherited());
}

// The sign matters only on the way up. At the subject (slot 0) the truth must be positive; at the
// target (slot 2) a negative one passes and carries its sign into the weight. Zero blocks both
// ways. The expected weights equal the truths because a new view starts with weight 1: 1 * 0.5 =
// 0.5, and 1 * -1 = -1.
TEST(RiterSupport, InheritanceStepThroughNegativeAndNullTruths)
{
    WORLD g;
    struct {
        float truth;
        int32_t slot;
        int32_t expected;
        float weight;
        const char* what;
    } cases[] = {
        {-1.0f, 0, 0, 0.0f, "truth -1 at the subject blocks"},
        {-1.0f, 2, 1, -1.0f, "truth -1 at the target does not"},
        {1.0f, 0, 1, 1.0f, "positive at the subject"},
        {0.5f, 2, 1, 0.5f, "positive at the target"},
        {0.0f, 0, 0, 0.0f, "truth 0 blocks at the subject"},
        {0.0f, 2, 0, 0.0f, "truth 0 blocks at the target"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* e = g.Entry(g.p, g.isa, g.q, c.truth, c.slot);
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        RITER_VIEW view;
        EXPECT_EQ(RITER::TryInheritanceStep(e, &view, 0, &it), c.expected) << c.what;
        // The weight column is compared only for accepted steps; the 0.0 in the refused rows is
        // just a filler. For those the thing that counts is that the view still has no entry.
        if (c.expected) {
            EXPECT_FLOAT_EQ(view.weight, c.weight) << c.what;
            EXPECT_EQ(view.entry, e) << c.what;
            EXPECT_EQ(view.element, g.isa) << c.what << ": the view stands on the link";
        } else {
            EXPECT_EQ(view.entry, nullptr) << c.what << ": a refused step leaves the view";
        }
    }
}

// Each row changes one condition of the step: the filter link, the end-index mask, the exclusion
// mask or the element on the other side. The accepted rows are the counterparts of the refused
// ones, so a rule that refuses too much is noticed as well as one that refuses too little.
TEST(RiterSupport, InheritanceStepRefusals)
{
    WORLD g;
    CONCEPT* partOf = g.Make("partOf", 0, 0x280);
    CONCEPT* wheelOf = g.Make("wheelOf", 0, 0x280);
    CONCEPT* colour = g.Make("colour", 0, 0x280);
    // Makes wheelOf a kind of partOf, which is what lets it through the partOf filter. The link
    // colour has the same categories, 0x280, but no such parent, so its refusal shows that equal
    // categories are not enough there.
    g.Parent(wheelOf, partOf);
    // As a filter, this one is matched by category and not by kinship: placed is no descendant of
    // timed, yet it passes because it has 0x100 and 0x4000. partOf, with 0x280, has neither and is
    // refused.
    CONCEPT* timed = g.Make("timed", 0, 0x80 | 0x200 | 0x4000);
    CONCEPT* placed = g.Make("placed", 0, 0x80 | 0x100 | 0x4000);
    CONCEPT* noFilter = nullptr;
    struct {
        CONCEPT* link;
        CONCEPT* filter;
        int32_t slot;
        uint32_t endMask;
        uint32_t exclusion;
        // Differs only in the last row. There the relation is <Start, isa, Q> taken at its target,
        // so the other side is the element the iterator began at, and the step must not lead back
        // to it.
        CONCEPT* subject;
        int32_t expected;
        const char* what;
    } cases[] = {
        {g.isa, g.inherit, 0, 0xFF, 0, g.p, 1, "inheritance filter, inheritance relation"},
        {partOf, g.inherit, 0, 0xFF, 0, g.p, 0, "inheritance filter walks only inheritance relations"},
        {partOf, noFilter, 0, 0xFF, 0, g.p, 1, "no filter"},
        {wheelOf, partOf, 0, 0xFF, 0, g.p, 1, "a kind of the filter link"},
        {colour, partOf, 0, 0xFF, 0, g.p, 0, "not a kind of the filter link"},
        {partOf, timed, 0, 0xFF, 0, g.p, 0, "0x200 filter with 0x4000: the link lacks 0x100 and 0x4000"},
        {placed, timed, 0, 0xFF, 0, g.p, 1, "0x200 filter with 0x4000: the link has them"},
        {g.isa, noFilter, 0, 0x4, 0, g.p, 0, "index 0 outside the end-index mask"},
        {g.isa, noFilter, 2, 0x4, 0, g.p, 1, "index 2 inside the end-index mask"},
        {partOf, noFilter, 0, 0xFF, 0x200, g.p, 0, "a category in the exclusion mask"},
        {g.isa, noFilter, 2, 0xFF, 0, g.start, 0, "the other side is the start element"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* e = g.Entry(c.subject, c.link, g.q, 1.0f, c.slot);
        ASSERT_NE(e, nullptr) << c.what;
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.walkMask = 0xFFFF;
        it.exclusionMask = c.exclusion;
        it.filterLink = c.filter;
        // The low 16 bits of the iterator flags hold the end-index mask, where bit i admits end
        // index i: 0x4 is bit 2, so it lets the target through and keeps the subject out. The
        // upper bits belong to other options and must be kept.
        it.flags = (it.flags & ~0xFFFFu) | c.endMask;
        RITER_VIEW view;
        EXPECT_EQ(RITER::TryInheritanceStep(e, &view, 0, &it), c.expected) << c.what;
    }
    // The stop bit refuses before anything else.
    RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    RITER_VIEW stopped;
    // The same kind of entry, <P, isa, Q> at the subject with truth 1, is accepted for a new view
    // in the tests above, so the stop bit alone accounts for the refusal.
    stopped.viewFlags |= kViewStop;
    EXPECT_EQ(RITER::TryInheritanceStep(g.Entry(g.p, g.isa, g.q, 1.0f, 0), &stopped, 0, &it), 0);
}

// Uses one relation with truth 0.5 and power 2 and varies only the step flags and the budget.
// Without 0x40 the power is left alone and a budget of 0 does not hinder the step. With 0x40 the
// relation's power is added and the total may reach the budget but not pass it: 1 + 2 = 3 fits a
// budget of 3, whereas 3.5 is beyond it before anything is added.
TEST(RiterSupport, InheritanceStepViewAndBudget)
{
    WORLD g;
    CONCEPT* act = g.Make("act", 0, kPlainAction);
    RELATION* r = g.Raw(g.p, act, g.q, 0.5f);
    r->fPower = 2.0f;
    COMPLETE_RELATION* e = r->FindEndEntry(0);
    struct {
        uint32_t stepFlags;
        float power;
        float budget;
        int32_t expected;
        INTERFACEABLE* element;
        uint32_t viewFlagsSet;
        float powerAfter;
        const char* what;
    } cases[] = {
        {0, 0.0f, 0.0f, 1, act, kViewPlainAction, 0.0f, "the view moves onto the link"},
        {0x10, 0.0f, 0.0f, 1, nullptr, kViewPlainAction, 0.0f, "0x10 keeps the view's element"},
        {0x20, 0.0f, 0.0f, 1, act, kViewPlainAction | kViewInherited, 0.0f, "0x20 marks the view inherited"},
        {0x40, 1.0f, 3.0f, 1, act, kViewPlainAction | kViewBudgetStep, 3.0f, "budget: the power grows"},
        {0x40, 3.5f, 3.0f, 0, nullptr, 0, 3.5f, "budget: over the budget"},
    };
    for (const auto& c : cases) {
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.walkMask = 0xFFFF;
        it.budget = c.budget;
        RITER_VIEW view;
        // A weight other than 1 makes the product visible: 0.8 * 0.5 = 0.4 can be mistaken neither
        // for the old weight nor for the relation's truth.
        view.weight = 0.8f;
        view.power = c.power;
        EXPECT_EQ(RITER::TryInheritanceStep(e, &view, c.stepFlags, &it), c.expected) << c.what;
        // Checked for the refused row too: a step over the budget leaves the element null and the
        // power at 3.5, so the caller can go on using the view.
        EXPECT_EQ(view.element, c.element) << c.what;
        EXPECT_EQ(view.viewFlags & c.viewFlagsSet, c.viewFlagsSet) << c.what;
        EXPECT_FLOAT_EQ(view.power, c.powerAfter) << c.what;
        if (c.expected) {
            EXPECT_FLOAT_EQ(view.weight, 0.4f) << c.what << ": the truths multiply";
        }
    }
}

// A successful step answers with the link concept itself, a refused one with null. Two different
// guards stop a walk from circling: the view's from-element bars the link just come from, and the
// iterator's start element is barred however it is reached.
TEST(RiterSupport, LinkFaceStepNeverGoesBackNorToTheStart)
{
    WORLD g;
    CONCEPT* act = g.Make("act", 0, kPlainAction);
    CONCEPT* acted = g.Make("acted", 0, 0xC0); // 0x80 too: a link, no face step
    CONCEPT* near = g.Make("near", 0, 0x4000);
    struct {
        CONCEPT* link;
        CONCEPT* iteratorStart;
        INTERFACEABLE* from;
        uint32_t mode;
        CONCEPT* filter;
        bool expected;
        const char* what;
    } cases[] = {
        {act, g.start, g.p, 0xFF, nullptr, true, "onto the link concept"},
        {act, g.start, act, 0xFF, nullptr, false, "never back to where it came from"},
        {act, act, g.p, 0xFF, nullptr, false, "never to the start element"},
        {act, g.start, g.p, 0xFE, nullptr, false, "mode bit 0x1 clear"},
        {acted, g.start, g.p, 0xFF, nullptr, false, "a link with 0x80"},
        {act, g.start, g.p, 0xFF, g.likes, false, "a filter outside the link-face mask"},
        {act, g.start, g.p, 0xFF, near, true, "a filter inside the link-face mask"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* e = g.Entry(g.p, c.link, g.q, 0.25f, 0);
        RITER it(c.iteratorStart, &RITER_FILTERS[10], &RITER_FILTERS[1]);
        it.flags = (it.flags & ~0xFFFFu) | c.mode;
        it.filterLink = c.filter;
        RITER_VIEW view;
        view.from = c.from;
        // The values set here differ from the ones the step must leave. The weight is replaced and
        // not multiplied, so it becomes 0.25 and not 0.9 * 0.25 = 0.225, and the end index 2 has
        // to drop to 0.
        view.weight = 0.9f;
        view.SetEndIndex(2);
        INTERFACEABLE* answer = RITER::TryLinkFaceStep(e, &view, 0, &it);
        EXPECT_EQ(answer, c.expected ? c.link : nullptr) << c.what;
        if (!c.expected)
            continue;
        EXPECT_EQ(view.element, c.link) << c.what;
        // Moving from onto the link is what makes the repeated call below fail: the entry's link
        // is now the place the view came from.
        EXPECT_EQ(view.from, c.link) << c.what;
        EXPECT_FLOAT_EQ(view.weight, 0.25f) << c.what << ": the relation's truth";
        EXPECT_EQ(view.EndIndex(), 0) << c.what << ": end index cleared";
        EXPECT_NE(view.viewFlags & kViewLinkFace, 0u) << c.what;
        // From the link concept the walk cannot come straight back.
        EXPECT_EQ(RITER::TryLinkFaceStep(e, &view, 0, &it), nullptr) << c.what;
    }
}

// Views over an inheritance link and over other links; the expected answer
// and the step flag bits that must be set and clear.
TEST(RiterSupport, AcceptEntryRules)
{
    // All rows use the same ends, <P, link, Q>, so the answer depends only on the view, the
    // entry's link and end index, and the filter. The links below are made to differ by single
    // categories, such as inside and within, which differ by 0x400 alone.
    WORLD g;
    CONCEPT* move = g.Make("move", 0, 0x80);
    CONCEPT* walk = g.Make("walk", 0, 0x80);
    // The kinship is used in both directions. An entry over walk seen from a view over move sets
    // 0x8 and 0x1; an entry over move seen from a view over walk sets 0x4 and 0x10. The flags thus
    // tell the caller which of the two links is the narrower one.
    g.Parent(walk, move);
    CONCEPT* where = g.Make("where", 0, 0x80 | 0x400);
    CONCEPT* inside = g.Make("inside", 0, 0x200);
    CONCEPT* within = g.Make("within", 0, 0x200 | 0x400);
    CONCEPT* face = g.Make("face", 0, kPlainAction);
    CONCEPT* timed = g.Make("timedLink", 0, 0x4000);
    CONCEPT* located = g.Make("located", 0, 0x400);
    CONCEPT* narrow = g.Make("narrow", 0, 0x80 | 0x400);
    struct {
        CONCEPT* x;           // the view's element
        int32_t viewIndex;    // the view's end index
        uint32_t viewFlags;
        float weight;
        CONCEPT* link;        // the entry's link
        int32_t slot;         // the entry's end index
        CONCEPT* filter;
        int32_t expected;
        // Bits that must be on and bits that must be off in the step flags; bits in neither column
        // are left open. Besides single options the flags carry an end index from bit 7 upward: 2
        // << 7 is 0x100, so the row for 0x8 and the parent side asks for 0x130 in all.
        uint32_t set;
        uint32_t clear;
        const char* what;
    } cases[] = {
        {g.isa, 0, 0, 1.0f, g.likes, 0, nullptr, 1, 0x1, 0x22, "an ancestor's own relation"},
        {g.isa, 0, 0, 1.0f, g.isa, 0, nullptr, 1, 0x1, 0x20, "an ancestor's parent"},
        {g.isa, 0, 0, 1.0f, g.isa, 2, nullptr, 0, 0, 0, "an ancestor's child"},
        {g.isa, 0, kViewInherited, 0.0f, g.likes, 0, nullptr, 0, 0, 0, "weight 0"},
        {g.isa, 0, 0, -0.5f, g.likes, 0, nullptr, 0, 0, 0, "negative weight"},
        {g.isa, 2, 0, 1.0f, g.isa, 2, nullptr, 1, 0x1, 0x2, "walking down: a child's child"},
        {g.isa, 2, 0, 1.0f, g.isa, 2, narrow, 0, 0, 0, "walking down under a filter without 0x100"},
        {g.isa, 2, kViewFlag8, 1.0f, g.isa, 2, narrow, 1, 0x1, 0, "... unless the view has flag 0x8"},
        {g.isa, 2, 0, 1.0f, g.likes, 0, nullptr, 0, 0, 0, "a relation reached from the other side"},
        {move, 2, kViewFlag8, 1.0f, g.isa, 2, nullptr, 1, 0x30 | (2u << 7), 0, "0x8 and the parent side"},
        {where, 2, 0, 1.0f, inside, 0, nullptr, 1, 0x1 | 0x2, 0, "0x400 view over a 0x200 link"},
        {where, 2, 0, 1.0f, within, 0, nullptr, 1, 0x2, 0x1, "... a 0x400 link stops there"},
        {where, 0, 0, 1.0f, inside, 0, nullptr, 0, 0, 0, "... not from end index 0"},
        {move, 0, 0, 1.0f, walk, 0, nullptr, 1, 0x8 | 0x1, 0x4 | 0x10, "the link is a kind of the view's link"},
        {walk, 0, 0, 1.0f, move, 0, nullptr, 1, 0x4 | 0x10, 0x8 | 0x1, "the view's link is a kind of the link"},
        {move, 0, 0, 1.0f, g.likes, 0, nullptr, 0, 0, 0, "unrelated links"},
        {face, 0, kViewLinkFace, 1.0f, timed, 0, nullptr, 1, 0x1, 0x10 | 0x20, "a link-face view, 0x4000 link"},
        {face, 0, 0, 1.0f, timed, 0, nullptr, 0, 0, 0, "... not reached by a link-face step"},
        {face, 0, 0, 1.0f, located, 0, nullptr, 1, 0, 0x1, "a 0x400 link at index 0"},
        {face, 0, 0, 1.0f, located, 2, nullptr, 0, 0, 0, "... not at index 2"},
        {face, 0, kViewFlag8, 1.0f, g.isa, 2, nullptr, 1, 0x10 | 0x20, 0x1, "0x8 and the parent side under a face"},
        {g.likes, 0, kViewBudgetStep, 1.0f, g.likes, 0, nullptr, 1, 0x40, 0, "a budget step is accepted"},
        {g.likes, 0, 0, 1.0f, g.likes, 0, nullptr, 0, 0, 0, "a view over a plain concept"},
    };
    for (const auto& c : cases) {
        COMPLETE_RELATION* e = g.Entry(g.p, c.link, g.q, 1.0f, c.slot);
        ASSERT_NE(e, nullptr) << c.what;
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.filterLink = c.filter;
        RITER_VIEW view;
        view.element = c.x;
        view.weight = c.weight;
        view.viewFlags = c.viewFlags;
        view.SetEndIndex(c.viewIndex);
        // Has to start at zero, because the clear column would otherwise report bits that were
        // there before the call.
        uint32_t f = 0;
        EXPECT_EQ(RITER::AcceptEntry(e, &view, &f, &it), c.expected) << c.what;
        // The flags mean something only for an accepted entry, so the refused rows leave both
        // columns at 0 and stop here.
        if (!c.expected)
            continue;
        EXPECT_EQ(f & c.set, c.set) << c.what << std::hex << " flags 0x" << f;
        EXPECT_EQ(f & c.clear, 0u) << c.what << std::hex << " flags 0x" << f;
    }
}

// In history mode the power of entries that the rules refuse is saved up until it passes the
// threshold, and then one entry is let through. The threshold is compared with the sum before this
// entry's power is added: 0.5 is under 1, so the entry is refused although 0.5 + 0.75 = 1.25 is
// over it. With 1.5 saved the entry is accepted, the sum returns to 0 and one overflow is counted.
// With no budget it only grows, to 2.25.
TEST(RiterSupport, AcceptEntryBudgetInHistoryMode)
{
    WORLD g;
    RELATION* r = g.Raw(g.p, g.likes, g.q, 1.0f);
    r->fPower = 0.75f;
    COMPLETE_RELATION* e = r->FindEndEntry(0);
    struct {
        bool historyMode;
        float accumulated;
        float budget;
        int32_t expected;
        float accumulatedAfter;
        int32_t overflows;
        const char* what;
    } cases[] = {
        {false, 5.0f, 1.0f, 0, 5.0f, 0, "without history mode: refused"},
        {true, 0.5f, 1.0f, 0, 1.25f, 0, "under the threshold: the power accumulates"},
        {true, 1.5f, 1.0f, 1, 0.0f, 1, "over the threshold: accepted as a budget step"},
        {true, 1.5f, 0.0f, 0, 2.25f, 0, "no budget"},
    };
    for (const auto& c : cases) {
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        if (c.historyMode)
            it.flags |= kRiterBudgetMode;
        it.accumulatedPower = c.accumulated;
        it.powerThreshold = 1.0f;
        it.budget = c.budget;
        RITER_VIEW view;
        // A view over likes accepts no entry by the ordinary rules, so the one acceptance in the
        // table can come only from the saved power.
        view.element = g.likes;
        uint32_t f = 0;
        EXPECT_EQ(RITER::AcceptEntry(e, &view, &f, &it), c.expected) << c.what;
        EXPECT_FLOAT_EQ(it.accumulatedPower, c.accumulatedAfter) << c.what;
        EXPECT_EQ(it.budgetOverflows, c.overflows) << c.what;
        // 0x40 is the bit that makes TryInheritanceStep charge the entry's power to the budget, so
        // an acceptance on saved power must hand it on, and a refusal must not.
        EXPECT_EQ((f & 0x40) != 0, c.expected == 1) << c.what;
    }
}

// The visited keys hang on the entry and not on the iterator, so two live iterators compete for
// the same words. The later one takes them over and starts with an empty set; when it is destroyed
// the earlier one finds its own set again. This relies on the inner iterator ending before the
// outer one goes on.
TEST(RiterSupport, KeySetsArePerIteratorAndComeBack)
{
    WORLD g;
    COMPLETE_RELATION* e = g.Entry(g.p, g.likes, g.q, 1.0f, 0);
    // Values other than zero show both halves of the rule: word 0 is cleared by the claim, and
    // both words have to be back at the end.
    ENTRY_SCRATCH::SetWord(e, 0, 11);
    ENTRY_SCRATCH::SetWord(e, 4, 44);
    const std::vector<uint32_t> before = g.Words(e);
    const RITER_KEY12 key = {e, g.q, 0};
    // Shares the entry and the element with the first key, so it counts as new only if the third
    // word takes part in the comparison.
    const RITER_KEY12 other = {e, g.q, 1};
    {
        RITER first(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_EQ(ID_SET::AddKey12(e, &key, &first), 1) << "new key";
        EXPECT_EQ(ID_SET::AddKey12(e, &key, &first), 0) << "the same key again";
        EXPECT_EQ(ENTRY_SCRATCH::Word(e, 0), 0u) << "claiming clears word 0";
        EXPECT_EQ(ENTRY_SCRATCH::Word(e, 5), first.serial) << "the owner";
        {
            RITER second(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            EXPECT_EQ(ID_SET::AddKey12(e, &key, &second), 1) << "another iterator starts empty";
            EXPECT_EQ(ENTRY_SCRATCH::Word(e, 5), second.serial);
        }
        EXPECT_EQ(ENTRY_SCRATCH::Word(e, 5), first.serial) << "the first owner is back";
        EXPECT_EQ(ID_SET::AddKey12(e, &key, &first), 0) << "the first iterator's set is back";
        EXPECT_EQ(ID_SET::AddKey12(e, &other, &first), 1) << "a key differing in its third word";
    }
    EXPECT_EQ(g.Words(e), before) << "the six words as they were";
}

// Follows one entry through claim, list, reset and second use. The first claim answers null and a
// repeated one answers the owner, which lets a caller tell fresh words from words it has already
// filled. Reset and the iterator's destruction must both give back what the words held before.
TEST(RiterSupport, ClaimsAndPredecessorLists)
{
    WORLD g;
    COMPLETE_RELATION* e = g.Entry(g.p, g.likes, g.q, 1.0f, 0);
    COMPLETE_RELATION* f = g.Entry(g.q, g.likes, g.p, 1.0f, 0);
    // Six different values, 100 to 105, show the fate of each word under a claim: 0 to 3 are
    // cleared, 4 keeps its 104, and 5 gives up its 105 for the iterator's serial.
    for (int w = 0; w < 6; ++w)
        ENTRY_SCRATCH::SetWord(e, w, 100u + static_cast<uint32_t>(w));
    const std::vector<uint32_t> before = g.Words(e);
    {
        RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        EXPECT_EQ(RITER::ClaimScratch(e, &it), nullptr) << "claimed now";
        EXPECT_EQ(g.Words(e), (std::vector<uint32_t>{0, 0, 0, 0, 104, it.serial})) << "words 0-3 cleared, 4 kept";
        EXPECT_EQ(RITER::ClaimScratch(e, &it), &it) << "already owned";
        // The repeated claim must not file a second record: that one would have saved the cleared
        // words, not the ones that have to be restored.
        EXPECT_EQ(it.walkHistory.claims.Count(), 1) << "one claim record";
        FRAME_ARRAY<COMPLETE_RELATION*>* list = RITER::GetPredecessorList(e, &it);
        ASSERT_NE(list, nullptr);
        *list->Push() = f;
        EXPECT_NE(ENTRY_SCRATCH::Word(e, 1), 0u) << "the list is named by word 1";
        FRAME_ARRAY<COMPLETE_RELATION*>* again = RITER::GetPredecessorList(e, &it);
        ASSERT_EQ(again->Count(), 1) << "the same list";
        EXPECT_EQ((*again)[0], f);
        // This entry has not been claimed beforehand, and the list is still ready to use and
        // empty.
        FRAME_ARRAY<COMPLETE_RELATION*>* ofF = RITER::GetPredecessorList(f, &it);
        EXPECT_EQ(ofF->Count(), 0) << "each entry its own list";
        it.walkHistory.Reset();
        EXPECT_EQ(g.Words(e), before) << "Reset gives the words back";
        EXPECT_EQ(it.walkHistory.claims.Count(), 0);
        // The history is used again after a reset.
        FRAME_ARRAY<COMPLETE_RELATION*>* fresh = RITER::GetPredecessorList(e, &it);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->Count(), 0) << "a new list after the reset";
        *fresh->Push() = f;
        // The key goes into an entry that already has a predecessor list from the same iterator,
        // so both uses share its words, and leaving the scope has to undo them together.
        const RITER_KEY12 key = {e, g.q, 0};
        EXPECT_EQ(ID_SET::AddKey12(e, &key, &it), 1);
    }
    EXPECT_EQ(g.Words(e), before);
}

// A visit counts as equivalent when the entry, the from-element, the element and the sign of the
// weight agree. The size of the weight does not matter: 0.9 matches the filed 0.5, while -0.9 does
// not. The budget bit is compared only in history mode.
TEST(RiterSupport, HistoryStatesAndEquivalentVisits)
{
    WORLD g;
    COMPLETE_RELATION* e = g.Entry(g.p, g.isa, g.q, 1.0f, 0);
    RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    RITER_VIEW none;
    EXPECT_EQ(RITER::GetViewHistoryState(&none, &it), nullptr) << "a fresh view has no state";
    EXPECT_EQ(RITER::FindEquivalentVisit(e, &it), nullptr) << "not owned";

    RITER_VIEW filed;
    filed.entry = e;
    filed.from = g.p;
    filed.element = g.isa;
    filed.weight = 0.5f;
    // Filing also writes the index into the view, which is how the lookup after it finds the
    // state, and it makes the entry one of this iterator's, so that FindEquivalentVisit, null a
    // moment ago, can now answer.
    int32_t index = RITER::RecordHistoryState(&filed, 0x7, &it);
    ASSERT_EQ(index, 0);
    RITER_HISTORY_STATE* state = RITER::GetViewHistoryState(&filed, &it);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->stepFlags, 0x7u);
    EXPECT_EQ(state->view.entry, e);

    struct {
        INTERFACEABLE* from;
        INTERFACEABLE* element;
        float weight;
        uint32_t viewFlags;
        bool historyMode;
        bool found;
        const char* what;
    } cases[] = {
        {g.p, g.isa, 0.9f, 0, false, true, "same place, same sign"},
        {g.p, g.isa, -0.9f, 0, false, false, "opposite sign"},
        {g.q, g.isa, 0.5f, 0, false, false, "another from-element"},
        {g.p, g.likes, 0.5f, 0, false, false, "another element"},
        {g.p, g.isa, 0.5f, kViewBudgetStep, false, true, "the budget bit outside history mode"},
        {g.p, g.isa, 0.5f, kViewBudgetStep, true, false, "the budget bit in history mode"},
    };
    for (const auto& c : cases) {
        it.currentView.from = c.from;
        it.currentView.element = c.element;
        it.currentView.weight = c.weight;
        it.currentView.viewFlags = c.viewFlags;
        // Sets or clears the mode in every row, because the iterator is shared and the last row's
        // mode would otherwise depend on the order of the table.
        it.flags = c.historyMode ? (it.flags | kRiterBudgetMode) : (it.flags & ~kRiterBudgetMode);
        EXPECT_EQ(RITER::FindEquivalentVisit(e, &it), c.found ? state : nullptr) << c.what;
    }

    RITER_VIEW stranger;
    // Only one state has been filed, so 5000 lies far past the end and must give null and not a
    // read outside the array.
    stranger.SetHistoryIndex(5000);
    EXPECT_EQ(RITER::GetViewHistoryState(&stranger, &it), nullptr) << "an index this walk never filed";
}

// The states form a queue inside an array: popping moves a read position and leaves the state in
// place, while removing closes the gap. Appending answers the index of the first new element.
TEST(RiterSupport, HistoryQueueOperations)
{
    WORLD g;
    RITER it(g.start, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    RITER_HISTORY& h = it.walkHistory;
    EXPECT_EQ(RITER::PopHistoryState(&h), nullptr) << "empty";
    int32_t first = RITER::AppendHistoryStates(&h.states, 4);
    ASSERT_EQ(first, 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.states[i].stepFlags, 0u) << "built empty";
        EXPECT_EQ(h.states[i].view.entry, nullptr);
        // Tags the states 10 to 13, so that the checks below can tell which ones survive a
        // removal.
        h.states[i].stepFlags = static_cast<uint32_t>(10 + i);
    }
    ASSERT_NE(RITER::PopHistoryState(&h), nullptr);
    // State 0 has been popped and stays in the array; states 11 and 12 go. That leaves 10 and 13,
    // and the next pop must give 13, since the read position still stands at index 1.
    RITER::RemoveHistoryStates(&h, 1, 2);
    ASSERT_EQ(h.states.Count(), 2);
    EXPECT_EQ(h.states[1].stepFlags, 13u) << "the following state moved down";
    RITER_HISTORY_STATE* next = RITER::PopHistoryState(&h);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->stepFlags, 13u);
    EXPECT_EQ(RITER::PopHistoryState(&h), nullptr);
    // The start index lies past the two remaining states, and the call has to cope with that; the
    // next one asks for 99 states from index 0 and removes just those that exist.
    RITER::RemoveHistoryStates(&h, 5, 1);
    RITER::RemoveHistoryStates(&h, 0, 99);
    EXPECT_EQ(h.states.Count(), 0) << "a count past the end stops at the end";

    RITER_WORK_ARRAY<RITER_UNDO_PAIR> pairs;
    EXPECT_EQ(RITER::AppendUndoPairs(&pairs, 2), 0);
    // Two pairs are there already, so the first new one has index 2 and the last of the five has
    // index 4.
    EXPECT_EQ(RITER::AppendUndoPairs(&pairs, 3), 2);
    EXPECT_EQ(pairs.Count(), 5);
    EXPECT_EQ(pairs[4].entry, nullptr);
    RITER_WORK_ARRAY<RITER_CLAIM_RECORD> claims;
    EXPECT_EQ(RITER::AppendClaimRecords(&claims, 1), 0);
    EXPECT_EQ(claims[0].entry, nullptr);
    EXPECT_EQ(claims[0].words[5], 0u);
}

// The queued keys live in the entries' scratch: an iterator started while
// another is halfway through the same graph still walks all of it, and the
// first one then goes on where it was.
TEST(RiterSupport, NestedWalksKeepTheirOwnKeys)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 2);
    CONCEPT* dog = g.Make("Dog", 3);
    CONCEPT* rex = g.Make("Rex", 4);
    CONCEPT* eats = g.Make("eats", 0);
    RELATION* dogIsAnimal = g.Parent(dog, animal);
    RELATION* rexIsDog = g.Parent(rex, dog);
    RELATION* animalEats = CONCEPT::CreateRelation(animal, eats, g.Make("food", 0), nullptr, 1.0f, 0);
    RELATION* dogEats = CONCEPT::CreateRelation(dog, eats, g.Make("bones", 0), nullptr, 1.0f, 0);
    // The order matters as well as the content: the walk shows Rex's own relation, then both of
    // Dog's, and Animal's only after those.
    const std::vector<RELATION*> all = {rexIsDog, dogIsAnimal, dogEats, animalEats};
    std::vector<std::vector<uint32_t>> before;
    // Takes the records at ends 0 and 2 of each relation, eight snapshots in all; the loop after
    // the walks must visit them in the same order for the comparison to hold.
    for (RELATION* r : all)
        for (int32_t i = 0; i < 3; i += 2)
            before.push_back(ScratchOf(r->FindEndEntry(i)));
    {
        RITER first(rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        // Stops after two relations with work still queued, so the second iterator meets entries
        // that the first one holds.
        std::vector<RELATION*> seen = WalkAll(first, 2);
        {
            RITER second(rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
            EXPECT_EQ(WalkAll(second), all) << "the second walk meets everything";
        }
        std::vector<RELATION*> rest = WalkAll(first);
        seen.insert(seen.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, all) << "the first walk goes on as if alone";
    }
    // Read only after the block has closed, since the iterators give the words back when they are
    // destroyed.
    std::vector<std::vector<uint32_t>> after;
    for (RELATION* r : all)
        for (int32_t i = 0; i < 3; i += 2)
            after.push_back(ScratchOf(r->FindEndEntry(i)));
    EXPECT_EQ(after, before) << "every scratch word back";
}

// Thing <- Animal <- {Dog <- Rex, Cat}. The end-index mask of the link
// filter chooses the direction: parents walk up, children walk down, and
// neither turns into the other's side.
TEST(RiterSupport, FilteredWalksFollowTheEndIndexMask)
{
    GRAPH g;
    g.inherit->conceptFlags |= kIsA;
    CONCEPT* thing = g.Make("Thing", 1);
    CONCEPT* animal = g.Make("Animal", 2);
    CONCEPT* dog = g.Make("Dog", 3);
    CONCEPT* cat = g.Make("Cat", 3);
    CONCEPT* rex = g.Make("Rex", 4);
    RELATION* animalIsThing = g.Parent(animal, thing);
    RELATION* dogIsAnimal = g.Parent(dog, animal);
    RELATION* catIsAnimal = g.Parent(cat, animal);
    // The one relation with a truth below 1, so that the weight shown for the grandchild can be
    // checked.
    RELATION* rexIsDog = g.Parent(rex, dog, 0.5f);
    struct {
        CONCEPT* start;
        bool children;
        std::vector<RELATION*> expected;
        const char* what;
    } cases[] = {
        {animal, true, {dogIsAnimal, catIsAnimal, rexIsDog}, "children, then the children's children"},
        {rex, false, {rexIsDog, dogIsAnimal, animalIsThing}, "parents, then the parents' parents; no sibling"},
        {thing, false, {}, "a root has no parent"},
    };
    for (const auto& c : cases) {
        RITER it(c.start, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        std::vector<RELATION*> seen;
        for (int guard = 0; guard < 20; ++guard) {
            COMPLETE_RELATION* entry = c.children ? CONCEPT::NextChild(c.start, &it, 0x10)
                                                  : CONCEPT::NextParent(c.start, &it, 0x10);
            if (!entry->relation)
                break;
            seen.push_back(entry->relation);
            // Rex hangs from Dog, but the walk began at Animal, so the view puts Animal in Dog's
            // place as the target. The truth is the product along the path, 1 * 0.5 = 0.5.
            if (entry->relation == rexIsDog && c.children) {
                const RELATION_DATA_t* view = it.GetCurrentView();
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(view->S, rex) << c.what << ": the grandchild";
                EXPECT_EQ(view->T, animal) << c.what << ": under the start";
                EXPECT_FLOAT_EQ(view->fTruth, 0.5f) << c.what;
            }
        }
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

// Rex <- Dog <- Animal, where Animal eats food.
TEST(RiterSupport, CopyHistoryFollowsThePathNearestFirst)
{
    GRAPH g;
    CONCEPT* animal = g.Make("Animal", 2);
    CONCEPT* dog = g.Make("Dog", 3);
    CONCEPT* rex = g.Make("Rex", 4);
    RELATION* dogIsAnimal = g.Parent(dog, animal);
    RELATION* rexIsDog = g.Parent(rex, dog);
    RELATION* eats = CONCEPT::CreateRelation(animal, g.Make("eats", 0), g.Make("food", 0), nullptr, 1.0f, 0);
    RITER it(rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    COMPLETE_RELATION* entry = nullptr;
    for (int guard = 0; guard < 20; ++guard) {
        entry = CONCEPT::NextRelation(rex, &it);
        if (!entry->relation || entry->relation == eats)
            break;
    }
    // The loop also ends when the walk runs out or the guard does. The history is worth reading
    // only while the iterator stands on the relation of Animal.
    ASSERT_EQ(entry->relation, eats);
    FRAME_ARRAY<ITER_FILTER_t> path = FRAME_ARRAY<ITER_FILTER_t>::CreateReserved(4);
    it.CopyHistory(path);
    // Two steps led here, and each element is paired with the entry that reached it: Animal
    // through <Dog, Animal>, then Dog through <Rex, Dog>. The start element and the relation being
    // shown are not part of the path.
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(path[0].element, animal);
    EXPECT_EQ(path[0].entry->relation, dogIsAnimal);
    EXPECT_EQ(path[1].element, dog);
    EXPECT_EQ(path[1].entry->relation, rexIsDog);
    FRAME_ARRAY<COMPLETE_RELATION*> entries = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(4);
    it.CollectEntries(entries);
    // One more than CopyHistory gives, because the entry the walk stands on comes first, followed
    // by the two that led to it.
    ASSERT_EQ(entries.Count(), 3);
    EXPECT_EQ(entries[0]->relation, eats);
    EXPECT_EQ(entries[2]->relation, rexIsDog);
}

} // namespace
