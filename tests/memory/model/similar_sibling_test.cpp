// Tests of the similar-sibling search: which children of the main parent
// compete and which win, the marked-only rule, and the move of a doubled
// concept's marker handle onto the one best sibling.
#include "graph_fixture.h"
#include "memory/model/core_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Names(const DYN_ARRAY<CONCEPT*>& list)
{
    std::string text;
    for (CONCEPT* c : list)
        text += (text.empty() ? "" : ",") + NameOf(c);
    return text;
}

bool Has(const char* digits, char digit)
{
    return digits && std::strchr(digits, digit) != nullptr;
}

// P <- N (the concept), and the siblings S1, S2, S3 under P in the order
// given; Q <- N and Q <- S1. The deep similarity to N is then 0.5 for S1
// (it shares Q too) and 0.25 for S2 and S3 alike.
struct SIMILAR_SIBLINGS : GRAPH {
    CONCEPT* p = Make("P", 1);
    CONCEPT* q = Make("Q", 1);
    CONCEPT* n = Make("N", 2);
    CONCEPT* s[4] = {nullptr, Make("S1", 2), Make("S2", 2), Make("S3", 2)};

    // children: the siblings under P, in order ("21": S2 then S1);
    // denied: their inheritance from P has truth -1; twice: under P through
    // two records; doubled: they carry a duplicate marker; marked: their
    // cluster is pending.
    explicit SIMILAR_SIBLINGS(const char* children, const char* denied = "", const char* twice = "",
                      const char* doubled = "", const char* marked = "")
    {
        Parent(n, p);
        Parent(n, q);
        Parent(s[1], q);
        for (const char* c = children; *c; ++c) {
            CONCEPT* sibling = Sibling(*c);
            if (Has(denied, *c)) {
                Raw(sibling, inherit, p, -1.0f);
                continue;
            }
            Parent(sibling, p);
            if (Has(twice, *c))
                Raw(sibling, inherit, p, 1.0f);
        }
        for (const char* c = doubled; *c; ++c)
            CONCEPT::AddDuplicateMarker(Sibling(*c));
        for (const char* c = marked; *c; ++c)
            INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(Sibling(*c)), 1);
    }

    CONCEPT* Sibling(char digit) { return s[digit - '0']; }
};

TEST(SimilarSibling, BestChildOfTheMainParent)
{
    struct {
        const char* children;
        const char* denied;
        const char* twice;
        const char* doubled;
        const char* answer;
        const char* out;
    } cases[] = {
        {"", "", "", "", "(null)", ""},       // N alone under P: the concept is no candidate
        {"12", "", "", "", "P", "S1"},        // one clear best: the main parent answers
        {"21", "", "", "", "P", "S1"},        // whatever the order
        {"123", "", "", "", "P", "S1"},       // a tie below the best does not matter
        {"23", "", "", "", "(null)", "S2,S3"}, // a tie: both listed, no answer
        {"12", "", "", "1", "P", "S2"},       // a doubled child is passed over
        {"23", "", "", "3", "P", "S2"},       // ... which breaks the tie
        {"23", "", "", "23", "(null)", ""},   // every child doubled
        {"12", "1", "", "", "P", "S2"},       // a denied inheritance makes no sibling
        {"2", "", "2", "", "P", "S2"},        // one child through two records is no tie
    };
    for (const auto& c : cases) {
        SIMILAR_SIBLINGS g(c.children, c.denied, c.twice, c.doubled);
        DYN_ARRAY<CONCEPT*> out;
        CONCEPT* answer = CONCEPT::FindSimilarSibling(g.n, &out, 0);
        EXPECT_EQ(NameOf(answer), c.answer) << "children " << c.children << " denied " << c.denied << " twice "
                                            << c.twice << " doubled " << c.doubled;
        EXPECT_EQ(Names(out), c.out) << "children " << c.children << " denied " << c.denied << " twice " << c.twice
                                     << " doubled " << c.doubled;
        EXPECT_EQ(NameOf(CONCEPT::FindSimilarSibling(g.n, nullptr, 0)), c.answer)
            << "without an out list, children " << c.children;
    }
}

TEST(SimilarSibling, OnlyMarkedChildrenCountOnceOneIsMet)
{
    struct {
        const char* children;
        const char* marked;
        int onlyMarked;
        const char* answer;
        const char* out;
    } cases[] = {
        {"12", "", 0, "P", "S1"},            // nothing marked: every child counts
        {"12", "", 1, "(null)", ""},         // marked only asked, none marked
        {"12", "2", 1, "P", "S2"},           // the better S1 is not marked
        {"12", "2", 0, "P", "S2"},           // S1, best before the marked S2, is dropped
        {"21", "2", 0, "P", "S2"},           // S1 after the marked S2 is passed over
        {"123", "1", 0, "P", "S1"},          // the marked child is also the best
        {"123", "23", 0, "(null)", "S2,S3"}, // a tie among the marked
    };
    for (const auto& c : cases) {
        SIMILAR_SIBLINGS g(c.children, "", "", "", c.marked);
        DYN_ARRAY<CONCEPT*> out;
        CONCEPT* answer = CONCEPT::FindSimilarSibling(g.n, &out, c.onlyMarked);
        EXPECT_EQ(NameOf(answer), c.answer) << "children " << c.children << " marked " << c.marked << " only "
                                            << c.onlyMarked;
        EXPECT_EQ(Names(out), c.out) << "children " << c.children << " marked " << c.marked << " only "
                                     << c.onlyMarked;
    }
}

TEST(SimilarSibling, MarkerHandleMovesToTheBest)
{
    struct {
        const char* children;
        char heldBy; // the sibling whose cluster holds the handle before, 0: none
        const char* answer;
        char heldAfter;
    } cases[] = {
        {"12", 0, "S1", '1'},       // a fresh handle joins the best
        {"12", '2', "S1", '1'},     // it leaves the sibling it designated
        {"12", '1', "S1", '1'},     // it already designates the best
        {"23", '2', "(null)", '2'}, // a tie: the handle stays
        {"", 0, "(null)", 0},       // no sibling: nothing moves
    };
    for (const auto& c : cases) {
        SIMILAR_SIBLINGS g(c.children);
        DOUBLOON_t* marker = CONCEPT::AddDuplicateMarker(g.n);
        ASSERT_NE(marker, nullptr);
        ACCESS_STRUCT_t* handle = &marker->handle;
        // Data of the designated sibling that must stay its own.
        CONCEPT* formerlyHeld = c.heldBy ? g.Sibling(c.heldBy) : nullptr;
        IFLOAT* value = nullptr;
        if (formerlyHeld) {
            value = IFLOAT::Create(&g.memory, 2.5f);
            ASSERT_NE(value, nullptr);
            INTERFACEABLE::Attach(formerlyHeld, value, 1);
            INTERFACEABLE::Attach(formerlyHeld, handle, 1);
        }
        const uint32_t flagsBefore = marker->flags;

        DYN_ARRAY<CONCEPT*> out;
        CONCEPT* answer = CONCEPT::FindSimilarSibling(g.n, &out, 0);

        const std::string label = std::string("children ") + c.children + " held by " + (c.heldBy ? c.heldBy : '-');
        EXPECT_EQ(NameOf(answer), c.answer) << label;
        CONCEPT* heldAfter = c.heldAfter ? g.Sibling(c.heldAfter) : nullptr;
        if (heldAfter) {
            EXPECT_EQ(handle->cluster, heldAfter->cluster) << label;
            EXPECT_GE(heldAfter->cluster->members.IndexOf(handle), 0) << label;
            EXPECT_EQ(CONCEPT::GetInterface(handle), heldAfter) << label << ": the handle designates it";
        } else {
            EXPECT_EQ(handle->cluster, nullptr) << label;
        }
        EXPECT_EQ(marker->flags, flagsBefore) << label << ": the marker's flags are restored";
        EXPECT_EQ(INTERFACEABLE::GetInterface(g.n, StaticType(ST_DOUBLOON_t)), marker) << label;
        if (formerlyHeld) {
            // The sibling the handle left keeps its cluster, its name and its
            // attachment; nothing of it reaches the best.
            ASSERT_NE(formerlyHeld->cluster, nullptr) << label;
            EXPECT_GE(formerlyHeld->cluster->members.IndexOf(formerlyHeld), 0) << label;
            EXPECT_EQ(NameOf(formerlyHeld), "S" + std::string(1, c.heldBy)) << label;
            EXPECT_EQ(IFLOAT::GetInterface(formerlyHeld), value) << label;
            if (heldAfter && heldAfter != formerlyHeld) {
                EXPECT_EQ(IFLOAT::GetInterface(heldAfter), nullptr) << label;
            }
        }
    }
}

TEST(SimilarSibling, ConceptWithoutMainParent)
{
    struct {
        bool marker;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* p = g.Make("P", 1);
        CONCEPT* n = g.Make("N", 2);
        CONCEPT* s = g.Make("S", 2);
        g.Parent(s, p);
        g.Raw(n, g.inherit, p, -1.0f); // denied: no main parent
        DOUBLOON_t* marker = c.marker ? CONCEPT::AddDuplicateMarker(n) : nullptr;
        const uint32_t flagsBefore = marker ? marker->flags : 0;
        DYN_ARRAY<CONCEPT*> out;
        *out.Push() = p;
        EXPECT_EQ(CONCEPT::FindSimilarSibling(n, &out, 0), nullptr) << "marker " << c.marker;
        EXPECT_EQ(Names(out), "P") << "marker " << c.marker << ": the list is left as it was";
        if (marker) {
            EXPECT_EQ(marker->flags, flagsBefore) << "the early way out restores the marker";
            EXPECT_EQ(marker->handle.cluster, nullptr);
        }
    }
    EXPECT_EQ(CONCEPT::FindSimilarSibling(nullptr, nullptr, 0), nullptr);
}

TEST(SimilarSibling, OutListKeepsItsEntries)
{
    SIMILAR_SIBLINGS g("23");
    DYN_ARRAY<CONCEPT*> out;
    *out.Push() = g.q;
    EXPECT_EQ(CONCEPT::FindSimilarSibling(g.n, &out, 0), nullptr);
    EXPECT_EQ(Names(out), "Q,S2,S3") << "the tie is appended after what the list held";
}

TEST(SimilarSibling, SiblingsThatShareNothing)
{
    struct {
        const char* children;
        const char* weightless;
        const char* answer;
        const char* out;
    } cases[] = {
        {"2", "2", "(null)", ""},   // a score of 0 is no similarity
        {"23", "23", "(null)", ""}, // and two of them are no tie
        {"23", "3", "P", "S2"},     // a sibling that shares something wins
    };
    for (const auto& c : cases) {
        SIMILAR_SIBLINGS g(c.children);
        for (const char* d = c.weightless; *d; ++d) {
            CONCEPT* sibling = g.Sibling(*d);
            for (COMPLETE_RELATION* e : sibling->relationEnds)
                if (e && e->relation)
                    e->relation->fPower = 0.0f;
            sibling->inheritanceEnergy = 0.0f;
        }
        DYN_ARRAY<CONCEPT*> out;
        EXPECT_EQ(NameOf(CONCEPT::FindSimilarSibling(g.n, &out, 0)), c.answer)
            << "children " << c.children << " weightless " << c.weightless;
        EXPECT_EQ(Names(out), c.out) << "children " << c.children << " weightless " << c.weightless;
    }
}

} // namespace
