// The index of long relation arrays against the arrays themselves: over a
// random graph with classes of many children, changed by every operation
// that touches the arrays (records made and removed, end replacements,
// reactivation moves, in-place reorders, scoped relations, links replaced
// under their records), the indexed
// walks (subject ends; every record but the children's and the link's; a
// link's records but those of the relations made with it) must
// meet the records a plain walk over the array meets, and the is-a walks
// built on it must answer as plain walks do; the link the concept names for
// its children's parent relations must be theirs; the index's records read
// by their link's group must be those of the array whose link passes the
// reader's test.
#include "graph_fixture.h"
#include "plain_walk_up.h"

#include "memory/model/kept_is_a.h"
#include "memory/model/subject_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The subject-end records of a plain walk over the array.
std::vector<COMPLETE_RELATION*> PlainSubjectEnds(const CONCEPT* node)
{
    std::vector<COMPLETE_RELATION*> out;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() == 0)
            out.push_back(entry);
    }
    return out;
}

// The records of a plain walk over the array but the children's parent
// relations and the link records: what a walk that climbed to the concept
// reads.
std::vector<COMPLETE_RELATION*> PlainNonChildEnds(const CONCEPT* node)
{
    std::vector<COMPLETE_RELATION*> out;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() != 1 && !(entry->EndIndex() == 2 && entry->IsInheritanceEnd()))
            out.push_back(entry);
    }
    return out;
}

// The records of a plain walk over the array but the link records that
// override nothing: what a walk over the concept's own records that takes no
// link record reads.
std::vector<COMPLETE_RELATION*> PlainNonLinkEnds(const CONCEPT* node)
{
    std::vector<COMPLETE_RELATION*> out;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() != 1 || entry->Overrides().count > 0 || entry->OverriddenBy().count > 0)
            out.push_back(entry);
    }
    return out;
}

// The main parent by a plain walk over the array: of the plain parent
// relations, in array order, the first of the greatest power whose parent
// is not a more general one of a parent kept before; an action keeps only
// action parents.
CONCEPT::MAIN_PARENT PlainMainParent(CONCEPT* node)
{
    const auto isAction = [](const CONCEPT* c) { return (c->conceptFlags & kConceptAction) != 0; };
    CONCEPT::MAIN_PARENT kept = {nullptr, nullptr};
    float keptPower = 0.0f;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (!IsPlainParentEntry(node, entry))
            continue;
        CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
        if (!parent || (isAction(node) && !isAction(parent)))
            continue;
        if (entry->relation->fPower > keptPower && !(kept.parent && CONCEPT::IsA(kept.parent, parent))) {
            kept = {entry, parent};
            keptPower = entry->relation->fPower;
        }
    }
    return kept;
}

// The records one of the concept's indexed readers gives, from the start.
std::vector<COMPLETE_RELATION*> Indexed(CONCEPT* node, COMPLETE_RELATION* (*next)(CONCEPT*, int32_t*))
{
    std::vector<COMPLETE_RELATION*> out;
    int32_t position = 0;
    while (COMPLETE_RELATION* entry = next(node, &position))
        out.push_back(entry);
    return out;
}

// Classes with hundreds of children (their arrays are indexed), members
// below them, and random relations between everything.
struct RANDOM_GRAPH : GRAPH {
    static constexpr int32_t kClasses = 6;
    static constexpr int32_t kMembers = 300;
    CONCEPT* has = Make("has", 0);
    CONCEPT* inheritKind = Make("inheritKind", 0, kConceptInheritanceLink);
    std::vector<CONCEPT*> classes;
    std::vector<CONCEPT*> members;
    std::vector<RELATION*> made;
    uint32_t seed;

    explicit RANDOM_GRAPH(uint32_t start) : seed(start)
    {
        for (int32_t i = 0; i < kClasses; ++i)
            classes.push_back(Make(("class" + std::to_string(i)).c_str(), static_cast<uint16_t>(1 + i / 2)));
        // Classes above classes, so that walks climb more than one step.
        for (int32_t i = 2; i < kClasses; ++i)
            Keep(Raw(classes[static_cast<size_t>(i)], inherit, classes[static_cast<size_t>(Next(i))], 1.0f));
        for (int32_t i = 0; i < kMembers; ++i)
            members.push_back(Make(("member" + std::to_string(i)).c_str(), static_cast<uint16_t>(4 + Next(3))));
        for (int32_t i = 0; i < 3000; ++i)
            AddRandomRelation();
    }

    uint32_t Next(uint32_t bound)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    }
    CONCEPT* AnyConcept()
    {
        const uint32_t k = Next(10);
        return k < 3 ? classes[Next(kClasses)] : members[Next(kMembers)];
    }
    void Keep(RELATION* r)
    {
        if (r)
            made.push_back(r);
    }
    void AddRandomRelation()
    {
        static const float kTruths[] = {1.0f, 0.5f, -1.0f, 0.0f, 0.8f};
        // Classes are seldom subjects: their few subject ends among many
        // other ends are what the index is for.
        // Towards a class, a relation other than inheritance is as seldom:
        // the index also holds those.
        const uint32_t kind = Next(100);
        CONCEPT* s = kind < 1 ? classes[Next(kClasses)] : members[Next(kMembers)];
        const bool toClass = kind < 60;
        CONCEPT* t = toClass ? classes[Next(kClasses)] : members[Next(kMembers)];
        CONCEPT* link = (toClass ? Next(80) != 0 : Next(10) < 8) ? inherit : has;
        // Some inheritances do not expand (relation flag 0x20, given when
        // the relation is made).
        const float truth = kTruths[Next(5)];
        Keep(Raw(s, link, t, truth, Next(7) == 0 ? kRelationNoExpand : 0u));
    }
    void RemoveRandomRelation()
    {
        if (made.empty())
            return;
        const size_t i = Next(static_cast<uint32_t>(made.size()));
        RELATION* r = made[i];
        made[i] = made.back();
        made.pop_back();
        memory.DeleteRelation(r);
    }
    // Another member takes the subject end: the record moves between arrays.
    void ReplaceRandomSubject()
    {
        if (made.empty())
            return;
        RELATION* r = made[Next(static_cast<uint32_t>(made.size()))];
        if (r->data.SetEnd(0, members[Next(kMembers)]) < 0)
            made.erase(std::find(made.begin(), made.end(), r));
    }
    // The workbench's show-order shuffle: the array reordered in place, with
    // the position words written after it.
    void ShuffleArray(CONCEPT* node)
    {
        const int32_t n = node->RelationEndCount();
        for (int32_t k = n - 1; k > 0; --k) {
            const int32_t j = static_cast<int32_t>(Next(static_cast<uint32_t>(k + 1)));
            std::swap(node->relationEnds[k], node->relationEnds[j]);
        }
        for (int32_t k = 0; k < n; ++k)
            node->relationEnds[k]->SetPosition(k);
    }
    // Another link takes the link end (the records at the main ends stay):
    // the inheritance link, its second kind or the plain link.
    void ReplaceRandomLink()
    {
        if (made.empty())
            return;
        RELATION* r = made[Next(static_cast<uint32_t>(made.size()))];
        CONCEPT* links[] = {inherit, inheritKind, has};
        if (r->data.SetEnd(1, links[Next(3)], 1) < 0)
            made.erase(std::find(made.begin(), made.end(), r));
    }
    // A concept's relations go to another (its array emptied), and the
    // duplicates they make fold: the relations kept are read again from the
    // arrays.
    void MergeRandomMembers()
    {
        CONCEPT* into = members[Next(kMembers)];
        CONCEPT* from = members[Next(kMembers)];
        if (into == from)
            return;
        into->MergeFrom(from);
        made.clear();
        std::unordered_set<RELATION*> seen;
        for (CONCEPT* c : all)
            for (COMPLETE_RELATION* entry : c->relationEnds)
                if (entry && entry->EndIndex() == 0 && seen.insert(entry->relation).second)
                    made.push_back(entry->relation);
    }
    void ChangeRandomTruth()
    {
        static const float kTruths[] = {1.0f, -1.0f, 0.0f, 0.3f};
        if (!made.empty())
            made[Next(static_cast<uint32_t>(made.size()))]->data.SetTruth(kTruths[Next(4)], 1);
    }
    // A reorder that leaves the position words stale: the index must notice.
    void SwapWithoutPositions(CONCEPT* node)
    {
        const int32_t n = node->RelationEndCount();
        if (n > 1)
            std::swap(node->relationEnds[0], node->relationEnds[n - 1]);
    }
};

// What the concept tells of its children's parent relations against its
// array: when it names one link, every child's parent relation recorded
// there goes through it (none at all when it names none).
void ExpectKnownChildParentLink(CONCEPT* c, const std::string& step)
{
    INTERFACEABLE* link = nullptr;
    if (!CONCEPT::SingleChildParentLink(c, &link))
        return;
    for (COMPLETE_RELATION* entry : c->relationEnds) {
        if (!entry)
            break;
        if (entry->EndIndex() == 2 && entry->IsInheritanceEnd()) {
            ASSERT_EQ(entry->relation->data.L, link)
                << step << ": " << INTERFACEABLE::GetName(c) << ", relation " << entry->relation->id;
        }
    }
}

// The index's groups against its records: each record of the index in
// exactly one group, the group of its relation's present link; a group's
// records ascend by address (a record that leaves is looked for by it).
void ExpectGroupsOfPresentLinks(CONCEPT* c, const std::string& step)
{
    if (!c->subjectIndexed)
        return;
    std::vector<COMPLETE_RELATION*> grouped;
    for (const LINK_GROUP& group : c->subjectEnds->byLink) {
        ASSERT_FALSE(group.records.empty()) << step << ": " << INTERFACEABLE::GetName(c);
        ASSERT_TRUE(std::is_sorted(group.records.begin(), group.records.end(), std::less<const COMPLETE_RELATION*>()))
            << step << ": " << INTERFACEABLE::GetName(c);
        for (COMPLETE_RELATION* entry : group.records) {
            ASSERT_EQ(entry->relation->data.L, group.link)
                << step << ": " << INTERFACEABLE::GetName(c) << ", relation " << entry->relation->id;
            grouped.push_back(entry);
        }
    }
    std::vector<COMPLETE_RELATION*> records(c->subjectEnds->begin(), c->subjectEnds->end());
    std::sort(grouped.begin(), grouped.end());
    std::sort(records.begin(), records.end());
    ASSERT_EQ(grouped, records) << step << ": " << INTERFACEABLE::GetName(c);
}

// The records read by their link's group against a plain walk over the
// array, for link tests of each kind: a gathering that succeeds gives, in
// array order, the records of the index whose link passes; it may refuse only
// when the index no longer matches the array.
void ExpectGroupedReadsMatchPlain(RANDOM_GRAPH& g, const std::string& step)
{
    struct {
        const char* test;
        std::function<bool(INTERFACEABLE*)> passes;
    } tests[] = {
        {"an inheritance link", [](INTERFACEABLE* link) { return (ConceptFlagsOf(link) & kConceptInheritanceLink) != 0; }},
        {"the plain link", [&g](INTERFACEABLE* link) { return link == g.has; }},
        {"the second inheritance link", [&g](INTERFACEABLE* link) { return link == g.inheritKind; }},
        {"any link", [](INTERFACEABLE*) { return true; }},
    };
    for (CONCEPT* c : g.all) {
        ExpectGroupsOfPresentLinks(c, step);
        bool sound = true;
        for (int32_t k = 0; c->subjectIndexed && k < c->subjectEnds->count; ++k)
            sound = sound && IndexedEndPosition(c, (*c->subjectEnds)[k]) >= 0;
        for (const auto& t : tests) {
            std::vector<COMPLETE_RELATION*> plain;
            for (COMPLETE_RELATION* entry : PlainNonChildEnds(c))
                if (t.passes(entry->relation->data.L))
                    plain.push_back(entry);
            FRAME_ARRAY<COMPLETE_RELATION*> found = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(8);
            const bool read = GatherIndexedEndsByLink(
                c, found, [&t](const LINK_GROUP& group) { return t.passes(group.link); },
                [](const COMPLETE_RELATION*) { return true; });
            const std::string what = step + ": " + INTERFACEABLE::GetName(c) + ", " + t.test;
            if (!c->subjectIndexed) {
                ASSERT_FALSE(read) << what << ": a concept without an index is read along its array";
            } else if (sound) {
                ASSERT_TRUE(read) << what << ": an index that matches its array is read";
            }
            if (read) {
                ASSERT_EQ(std::vector<COMPLETE_RELATION*>(found.begin(), found.end()), plain) << what;
            }
        }
    }
}

void ExpectSameSubjectEnds(RANDOM_GRAPH& g, const std::string& step)
{
    for (CONCEPT* c : g.all) {
        ExpectKnownChildParentLink(c, step);
        ASSERT_EQ(Indexed(c, CONCEPT::NextSubjectEnd), PlainSubjectEnds(c))
            << step << ": " << INTERFACEABLE::GetName(c);
        ASSERT_EQ(Indexed(c, CONCEPT::NextNonChildEnd), PlainNonChildEnds(c))
            << step << ": " << INTERFACEABLE::GetName(c);
        ASSERT_EQ(Indexed(c, CONCEPT::NextNonLinkEnd), PlainNonLinkEnds(c))
            << step << ": " << INTERFACEABLE::GetName(c);
        // The parents read through the index, against an iterator's walk
        // over the whole array.
        std::vector<CONCEPT*> walked;
        RITER parents(c, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* parent = CONCEPT::NextParentConcept(c, &parents))
            walked.push_back(parent);
        std::vector<CONCEPT*> read;
        int32_t next = 0;
        while (CONCEPT* parent = CONCEPT::NextPlainParentConcept(c, &next))
            read.push_back(parent);
        ASSERT_EQ(read, walked) << step << ": the parents of " << INTERFACEABLE::GetName(c);
        const CONCEPT::MAIN_PARENT main = CONCEPT::GetMainParent(c);
        const CONCEPT::MAIN_PARENT plain = PlainMainParent(c);
        ASSERT_EQ(main.parent, plain.parent) << step << ": the main parent of " << INTERFACEABLE::GetName(c);
        if (plain.entry) {
            ASSERT_EQ(main.entry, plain.entry) << step << ": the main parent relation of " << INTERFACEABLE::GetName(c);
        }
    }
}

// What a relation knows of its end records against a plain search of its
// ends' arrays: a known record is one of the relation's own there, the
// relation counts as recorded at an end exactly when the search finds a
// record, and the record it finds is the search's first.
void ExpectKnownEndRecords(RANDOM_GRAPH& g, const std::string& step)
{
    for (RELATION* r : g.made) {
        for (int32_t i = 0; i < 4; ++i) {
            CONCEPT* end = CONCEPT::Cast(r->data.End(i));
            std::vector<COMPLETE_RELATION*> plain;
            for (int32_t k = 0; end && k < end->relationEnds.count; ++k) {
                COMPLETE_RELATION* entry = end->relationEnds[k];
                if (!entry)
                    break;
                if (entry->relation == r && entry->EndIndex() == i)
                    plain.push_back(entry);
            }
            const std::string what = step + ": relation " + std::to_string(r->id) + ", end " + std::to_string(i);
            if (COMPLETE_RELATION* known = r->KnownEndEntry(i)) {
                ASSERT_NE(std::find(plain.begin(), plain.end(), known), plain.end()) << what;
            }
            ASSERT_EQ(r->IsRecordedAt(i), !plain.empty()) << what;
            COMPLETE_RELATION* found = r->FindEndEntry(i);
            if (plain.empty())
                ASSERT_EQ(found->relation, nullptr) << what;
            else
                ASSERT_NE(std::find(plain.begin(), plain.end(), found), plain.end()) << what;
            if (plain.size() == 1) {
                ASSERT_EQ(found, plain[0]) << what;
                ASSERT_EQ(r->KnownEndEntry(i), plain[0]) << what << ": the search notes where it found the record";
            }
        }
    }
}

void ExpectSameIsA(RANDOM_GRAPH& g, const std::string& step)
{
    for (int32_t k = 0; k < 800; ++k) {
        CONCEPT* child = g.AnyConcept();
        CONCEPT* parent = g.AnyConcept();
        const PLAIN_ANSWER plain = PlainWalkUp(child, parent);
        const std::string what = step + ": " + INTERFACEABLE::GetName(child) + " is a " + INTERFACEABLE::GetName(parent);
        const int32_t expected = IsAShortcut(child, parent) == IS_A_OPEN ? (plain.strength != 0.0f)
                                                                          : IsAShortcut(child, parent) == IS_A_YES;
        ASSERT_EQ(CONCEPT::IsA(child, parent), expected) << what;
        if (IsAShortcut(child, parent) == IS_A_YES || child->level < parent->level)
            continue;
        CONCEPT::IS_A_STRENGTH strength;
        CONCEPT::IsAWithStrength(child, &strength, parent);
        ASSERT_EQ(strength.strength, plain.strength) << what;
        if (plain.strength != 0.0f) {
            ASSERT_EQ(strength.entry, plain.first) << what;
        }
    }
}

TEST(SubjectEnds, IndexedWalksMatchPlainWalksOverARandomGraph)
{
    const int32_t pruning = IsAPruning();
    for (uint32_t seed : {1u, 2024u}) {
        RANDOM_GRAPH g(seed);
        // The links hold records of their own among the relations made with
        // them: a parent of one, a relation towards the other.
        g.Keep(g.Raw(g.has, g.inherit, g.classes[0], 1.0f));
        g.Keep(g.Raw(g.members[0], g.has, g.has, 1.0f));
        for (int32_t i = 0; i < 50; ++i)
            g.AddRandomRelation();
        for (CONCEPT* c : g.classes) {
            ASSERT_TRUE(c->subjectIndexed) << "class arrays are long enough to be indexed (seed " << seed << ")";
            ASSERT_LT(c->subjectEnds->count * c->subjectEnds->count, c->relationEnds.count)
                << "the walks read the index (seed " << seed << ")";
        }
        for (CONCEPT* c : g.classes) {
            INTERFACEABLE* link = nullptr;
            ASSERT_TRUE(CONCEPT::SingleChildParentLink(c, &link) && link == g.inherit)
                << "a class whose children all came through one link names it (seed " << seed << ")";
        }
        for (CONCEPT* link : {g.inherit, g.has}) {
            ASSERT_NE(link->nonLinkEnds, nullptr) << "a link of many relations keeps its other records (seed " << seed << ")";
            ASSERT_LT(link->nonLinkEnds->count * link->nonLinkEnds->count, link->relationEnds.count)
                << "the walks over a link's own records read the index (seed " << seed << ")";
        }
        for (int32_t on : {1, 0}) {
            SetIsAPruning(on);
            const std::string where = "seed " + std::to_string(seed) + (on ? ", pruned" : ", unpruned");
            ExpectSameSubjectEnds(g, where + ", as built");
            ExpectGroupedReadsMatchPlain(g, where + ", as built");
            ExpectSameIsA(g, where + ", as built");
            ExpectKnownEndRecords(g, where + ", as built");
        }
        SetIsAPruning(pruning);

        struct {
            const char* what;
            void (*change)(RANDOM_GRAPH& g);
        } changes[] = {
            {"records removed", [](RANDOM_GRAPH& g) { for (int i = 0; i < 400; ++i) g.RemoveRandomRelation(); }},
            {"records added", [](RANDOM_GRAPH& g) { for (int i = 0; i < 400; ++i) g.AddRandomRelation(); }},
            {"subjects replaced", [](RANDOM_GRAPH& g) { for (int i = 0; i < 200; ++i) g.ReplaceRandomSubject(); }},
            {"links replaced", [](RANDOM_GRAPH& g) { for (int i = 0; i < 200; ++i) g.ReplaceRandomLink(); }},
            {"truths changed", [](RANDOM_GRAPH& g) { for (int i = 0; i < 200; ++i) g.ChangeRandomTruth(); }},
            {"concepts merged", [](RANDOM_GRAPH& g) { for (int i = 0; i < 10; ++i) g.MergeRandomMembers(); }},
            {"the plain link made an inheritance link by a direct write",
             [](RANDOM_GRAPH& g) { g.has->conceptFlags |= kConceptInheritanceLink; }},
            {"records added through it", [](RANDOM_GRAPH& g) { for (int i = 0; i < 100; ++i) g.AddRandomRelation(); }},
            {"links replaced again", [](RANDOM_GRAPH& g) { for (int i = 0; i < 100; ++i) g.ReplaceRandomLink(); }},
            {"its inheritance bit cleared by a direct write",
             [](RANDOM_GRAPH& g) { g.has->conceptFlags &= ~kConceptInheritanceLink; }},
            {"indexes made again", [](RANDOM_GRAPH& g) { for (CONCEPT* c : g.all) CONCEPT::RebuildEndIndex(c); }},
            {"parents added through the second inheritance link",
             [](RANDOM_GRAPH& g) {
                 for (int i = 0; i < 50; ++i)
                     g.Keep(g.Raw(g.members[g.Next(RANDOM_GRAPH::kMembers)], g.inheritKind,
                                  g.classes[g.Next(RANDOM_GRAPH::kClasses)], 1.0f));
             }},
            {"reactivation moves",
             [](RANDOM_GRAPH& g) {
                 for (CONCEPT* c : g.classes)
                     for (int32_t k = c->RelationEndCount() - 1; k > 0; k -= 7)
                         COMPLETE_RELATION::Reactivate(c->relationEnds[k], 1000000, 0);
             }},
            {"link records given overrides",
             [](RANDOM_GRAPH& g) {
                 // As a loaded file may give them: a link record overriding
                 // another record of its relation, or overridden by one.
                 for (size_t k = 0; k < g.made.size(); k += 37) {
                     COMPLETE_RELATION* link = g.made[k]->FindEndEntry(1);
                     COMPLETE_RELATION* subject = g.made[k]->FindEndEntry(0);
                     if (k % 2) {
                         *link->EditOverrideLists().overrides.Push() = subject;
                         *subject->EditOverrideLists().overriddenBy.Push() = link;
                     } else {
                         *subject->EditOverrideLists().overrides.Push() = link;
                         *link->EditOverrideLists().overriddenBy.Push() = subject;
                     }
                 }
             }},
            {"arrays shuffled in place", [](RANDOM_GRAPH& g) { for (CONCEPT* c : g.classes) g.ShuffleArray(c); }},
            {"stale position words", [](RANDOM_GRAPH& g) { for (CONCEPT* c : g.classes) g.SwapWithoutPositions(c); }},
            {"scoped relations",
             [](RANDOM_GRAPH& g) {
                 for (CONCEPT* c : g.classes) {
                     RELATION_SCOPE scope(g.members[0], g.inherit, c, nullptr, 1.0f);
                     ExpectSameSubjectEnds(g, "inside a scope");
                     ExpectGroupedReadsMatchPlain(g, "inside a scope");
                 }
             }},
        };
        for (const auto& c : changes) {
            c.change(g);
            const std::string where = "seed " + std::to_string(seed) + ", after " + c.what;
            ExpectKnownEndRecords(g, where);
            ExpectSameSubjectEnds(g, where);
            ExpectGroupedReadsMatchPlain(g, where);
            ExpectSameIsA(g, where);
        }
    }
    SetIsAPruning(pruning);
}

// The categories a concept takes from its parent relations, folded plainly
// along its array in order: a positive parent, or an action parent (0x20)
// of any truth, gives its low 16 bits, after which 0x2 takes 0x20 away and
// a plain action (0x20 without 0x40, 0x80 or 0x400) takes 0x40; a parent of
// truth <= 0 adds 0x8. For a concept of no built-in categories, neither
// frozen nor a root nor a relation's face.
uint32_t PlainFoldedCategories(const CONCEPT* node)
{
    uint32_t flags = 0;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* r = entry->relation;
        CONCEPT* link = r ? CONCEPT::Cast(r->data.L) : nullptr;
        CONCEPT* parent = r ? CONCEPT::Cast(r->data.T) : nullptr;
        if (entry->EndIndex() != 0 || !link || !(link->conceptFlags & 0x100) || !parent || parent == node)
            continue;
        const bool positive = r->data.fTruth > 0.0f;
        if (positive || (parent->conceptFlags & 0x20)) {
            flags |= parent->conceptFlags & 0xFFFF;
            if (flags & 0x2)
                flags &= ~0x20u;
            if ((flags & 0x20) && !(flags & (0x40 | 0x80 | 0x400)))
                flags |= 0x40;
        }
        if (!positive)
            flags |= 0x8;
    }
    return flags;
}

// A concept that is the subject of a relation for every sentence said,
// each with a link of its own, among which are its parent relations: its
// categories, folded over its index of subject records, match the plain
// fold along its array after every change that touches what the fold reads.
TEST(SubjectEnds, CategoriesFoldedOverTheIndexMatchAPlainFold)
{
    for (uint32_t seed : {7u, 4242u}) {
        RANDOM_GRAPH g(seed);
        // An id of no built-in categories.
        CONCEPT* speaker = CONCEPT::Create(&g.memory);
        g.memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(speaker, &speaker->id, 90001);
        speaker->level = 3;
        g.all.push_back(speaker);
        CONCEPT* alias = g.Make("alsoInherits", 0, 0x100);
        // Parents whose categories do not commute: an action and a
        // not-action give 0x40 only in one order.
        const uint32_t kParentFlags[] = {0x20, 0x2, 0x4, 0x1, 0x2000};
        std::vector<CONCEPT*> parents;
        for (uint32_t flags : kParentFlags)
            parents.push_back(g.Make(("category" + std::to_string(flags)).c_str(), 1, flags));
        std::vector<CONCEPT*> links;
        for (int32_t i = 0; i < 60; ++i)
            links.push_back(g.Make(("saying" + std::to_string(i)).c_str(), 0));
        std::vector<RELATION*> parentRelations;
        std::vector<RELATION*> others;
        const auto addParent = [&] {
            static const float kTruths[] = {1.0f, 0.5f, -1.0f, 0.0f};
            CONCEPT* link = g.Next(3) == 0 ? alias : g.inherit;
            RELATION* r = g.Raw(speaker, link, parents[g.Next(static_cast<uint32_t>(parents.size()))],
                                kTruths[g.Next(4)]);
            if (r)
                parentRelations.push_back(r);
        };
        const auto addOther = [&] {
            RELATION* r = g.Raw(speaker, links[g.Next(static_cast<uint32_t>(links.size()))],
                                g.members[g.Next(RANDOM_GRAPH::kMembers)], 1.0f);
            if (r)
                others.push_back(r);
            // A child record and a link record beside it, as an utterance leaves.
            g.Raw(g.members[g.Next(RANDOM_GRAPH::kMembers)], g.inherit, speaker, 1.0f);
            g.Raw(g.members[g.Next(RANDOM_GRAPH::kMembers)], speaker, g.members[g.Next(RANDOM_GRAPH::kMembers)], 1.0f);
        };
        for (int32_t i = 0; i < 120; ++i)
            g.Next(4) == 0 ? addParent() : addOther();
        ASSERT_TRUE(speaker->subjectIndexed) << "seed " << seed;
        const auto removeSome = [&](std::vector<RELATION*>& from, int32_t n) {
            for (int32_t k = 0; k < n && !from.empty(); ++k) {
                const size_t i = g.Next(static_cast<uint32_t>(from.size()));
                g.memory.DeleteRelation(from[i]);
                from[i] = from.back();
                from.pop_back();
            }
        };

        // kept: a change made through the memory, after which the
        // categories stand as a full recomputation gives them without one
        // being asked; the others write the fields directly.
        struct {
            const char* what;
            bool kept;
            std::function<void()> change;
        } changes[] = {
            {"as built", true, [] {}},
            {"parent relations removed", true, [&] { removeSome(parentRelations, 8); }},
            {"other relations removed", true, [&] { removeSome(others, 20); }},
            {"relations added", true, [&] { for (int32_t i = 0; i < 40; ++i) g.Next(4) == 0 ? addParent() : addOther(); }},
            {"truths changed", true,
             [&] {
                 static const float kTruths[] = {-1.0f, 1.0f, 0.0f, 0.5f};
                 for (size_t k = 0; k < parentRelations.size(); k += 3)
                     parentRelations[k]->data.SetTruth(kTruths[g.Next(4)], 1);
             }},
            {"parent relations reinforced", true,
             [&] {
                 for (size_t k = 0; k < parentRelations.size(); k += 2)
                     parentRelations[k]->Reinforce(1, 0.5f);
             }},
            {"a link made a kind of the inheritance link", true,
             [&] {
                 for (size_t k = 3; k < links.size(); k += 11)
                     g.Raw(links[k], g.inherit, g.inherit);
             }},
            {"a link made an inheritance link by a direct write", false,
             [&] {
                 for (size_t k = 0; k < links.size(); k += 7)
                     links[k]->conceptFlags |= 0x100;
             }},
            {"an inheritance link's bit cleared by a direct write", false, [&] { alias->conceptFlags &= ~0x100u; }},
            {"parents' categories written", false,
             [&] {
                 parents[0]->conceptFlags ^= 0x2;
                 parents[1]->conceptFlags ^= 0x20;
                 parents[3]->conceptFlags |= 0x10;
             }},
            {"links replaced", true,
             [&] {
                 for (size_t k = 0; k < others.size(); k += 5)
                     others[k]->data.SetEnd(1, g.inherit);
                 for (size_t k = 1; k < parentRelations.size(); k += 4)
                     parentRelations[k]->data.SetEnd(1, links[k % links.size()]);
             }},
            {"targets replaced", true,
             [&] {
                 for (size_t k = 2; k < parentRelations.size(); k += 4)
                     parentRelations[k]->data.SetEnd(2, parents[(k + 1) % parents.size()]);
             }},
            {"the array shuffled in place", false, [&] { g.ShuffleArray(speaker); }},
            {"stale position words", false, [&] { g.SwapWithoutPositions(speaker); }},
        };
        for (const auto& c : changes) {
            c.change();
            if (c.kept) {
                EXPECT_EQ(speaker->conceptFlags & 0xFFFF, PlainFoldedCategories(speaker))
                    << "seed " << seed << ", " << c.what << ", without a recomputation";
            }
            CONCEPT::RecomputeInheritedFlags(speaker);
            EXPECT_EQ(speaker->conceptFlags & 0xFFFF, PlainFoldedCategories(speaker))
                << "seed " << seed << ", " << c.what;
        }
    }
}

// A concept with a long array (40 leaves have it as their target) and a
// relation made with it as its target, not yet recorded at any end.
RELATION* LooseRelationAtALongArray(GRAPH& g, CONCEPT** hub)
{
    *hub = g.Make("hub", 1);
    CONCEPT* has = g.Make("has", 0);
    for (int32_t i = 0; i < 40; ++i)
        g.Raw(g.Make(("leaf" + std::to_string(i)).c_str(), 2), has, *hub, 1.0f);
    RELATION* loose = g.memory.ConstructRelation();
    loose->data.Set(g.Make("s", 2), has, *hub, nullptr, 1.0f);
    return loose;
}

// A relation not yet recorded at a long array's concept has no record to
// find there, and a relation recorded twice at one end is found at its first.
TEST(SubjectEnds, EndRecordsOfARelation)
{
    GRAPH g;
    CONCEPT* hub = nullptr;
    RELATION* loose = LooseRelationAtALongArray(g, &hub);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(loose->FindEndEntry(i)->relation, nullptr) << "unrecorded end " << i;

    CONCEPT::LinkRelationEnd(hub, loose, 2, 1);
    COMPLETE_RELATION* first = loose->FindEndEntry(2);
    EXPECT_EQ(first->relation, loose);
    CONCEPT::LinkRelationEnd(hub, loose, 2, 1); // a second record of the same end
    loose->ForgetEndEntry(2);                    // as a loaded dump may leave it
    EXPECT_EQ(loose->FindEndEntry(2), first) << "the first record in array order";
    EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, loose, 2), 1);
    EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, loose, 2), 1);
    EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, loose, 2), 0) << "both records are gone";
    EXPECT_EQ(loose->FindEndEntry(2)->relation, nullptr);
    EXPECT_EQ(hub->RelationEndCount(), 40);
}

// A relation counts its records at an end beside the place of one of them:
// each keeps its value when the other changes, the count stops at "many"
// and then the searches look, and a place too far for its bits is not kept.
TEST(SubjectEnds, RecordCountsAndPlacesShareTheirWords)
{
    GRAPH g;
    CONCEPT* hub = nullptr;
    RELATION* loose = LooseRelationAtALongArray(g, &hub);

    constexpr int32_t kRecords = 20; // past the sixteen values of four bits
    for (int32_t k = 1; k <= kRecords; ++k) {
        CONCEPT::LinkRelationEnd(hub, loose, 2, 1);
        const uint32_t expected = k < 15 ? static_cast<uint32_t>(k) : 15u;
        EXPECT_EQ(loose->EndRecordCount(2), expected) << "after record " << k;
        EXPECT_EQ(loose->EndRecordCount(0), 0u) << "another end's count, after record " << k;
        ASSERT_NE(loose->KnownEndEntry(2), nullptr) << "after record " << k;
        EXPECT_EQ(loose->KnownEndEntry(2)->relation, loose);
    }
    EXPECT_EQ(hub->RelationEndCount(), 40 + kRecords);

    // The places at the edge of the bits, and past it.
    struct PLACE_CASE {
        int32_t place;
        bool kept;
    };
    const PLACE_CASE cases[] = {
        {0, true}, {40, true}, {(1 << 28) - 2, true}, {(1 << 28) - 1, false}, {1 << 28, false}, {0x7FFFFFFF, false}};
    for (const PLACE_CASE& c : cases) {
        loose->NoteEndEntryPlace(2, c.place);
        EXPECT_EQ(loose->HasKnownEndEntry(2), c.kept) << "place " << c.place;
        EXPECT_EQ(loose->NotesEndEntryAt(2, c.place), c.kept) << "place " << c.place;
        EXPECT_EQ(loose->EndRecordCount(2), 15u) << "the count beside place " << c.place;
    }
    loose->ForgetEndEntry(2);
    EXPECT_FALSE(loose->HasKnownEndEntry(2));
    EXPECT_EQ(loose->EndRecordCount(2), 15u) << "the count outlives a forgotten place";

    COMPLETE_RELATION* found = loose->FindEndEntry(2);
    EXPECT_EQ(found->relation, loose) << "a saturated count searches";
    EXPECT_EQ(found, hub->relationEnds[40]) << "the first record in array order";
    for (int32_t k = 0; k < kRecords; ++k)
        EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, loose, 2), 1) << "removal " << k;
    EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, loose, 2), 0) << "every record is gone";
    EXPECT_EQ(loose->FindEndEntry(2)->relation, nullptr) << "the search finds none";
    EXPECT_EQ(hub->RelationEndCount(), 40);
}

// Records removed from a long array whose places, as their relations noted
// them, went stale as reactivations moved the records, a little or far, or
// were noted again: the array left is the one a search from the front and a
// swap with the last record leave.
TEST(SubjectEnds, RecordsRemovedFromStalePlaces)
{
    GRAPH g;
    CONCEPT* hub = g.Make("hub", 1);
    CONCEPT* has = g.Make("has", 0);
    std::vector<RELATION*> made;
    for (int32_t i = 0; i < 700; ++i)
        made.push_back(g.Raw(g.Make(("leaf" + std::to_string(i)).c_str(), 2), has, hub, 1.0f));
    std::vector<COMPLETE_RELATION*> plain(hub->relationEnds.begin(), hub->relationEnds.begin() + hub->RelationEndCount());
    // Each reactivation moves a record from the back to the front, the
    // records between one place further.
    const auto reactivateLast = [&](int32_t times) {
        for (int32_t k = 0; k < times; ++k) {
            COMPLETE_RELATION* last = plain.back();
            ASSERT_EQ(COMPLETE_RELATION::Reactivate(last, 1000000000, 0), static_cast<int32_t>(plain.size()) - 1);
            plain.pop_back();
            plain.insert(plain.begin() + IndexedEndPosition(hub, last), last);
        }
    };
    const auto removePlainly = [&](RELATION* r) {
        const auto at = std::find_if(plain.begin(), plain.end(), [r](COMPLETE_RELATION* e) { return e->relation == r; });
        ASSERT_NE(at, plain.end());
        *at = plain.back();
        plain.pop_back();
    };
    struct {
        const char* what;
        int32_t reactivations;
        bool found; // each record looked for, and its place noted, first
        std::vector<size_t> removed; // indexes into made
    } steps[] = {
        {"places a few records stale", 5, false, {0, 1, 350}},
        {"places hundreds of records stale", 400, false, {2, 3, 351, 600, 699}},
        {"places found again", 0, true, {4, 5}},
    };
    for (const auto& step : steps) {
        reactivateLast(step.reactivations);
        for (size_t m : step.removed) {
            if (step.found)
                made[m]->FindEndEntry(2);
            const auto record = std::find_if(plain.begin(), plain.end(),
                                             [&](COMPLETE_RELATION* e) { return e->relation == made[m]; });
            ASSERT_NE(record, plain.end());
            EXPECT_EQ(made[m]->NotesEndEntryAt(2, static_cast<int32_t>(record - plain.begin())),
                      step.found)
                << step.what << ", relation " << m << ": where its relation noted it";
            removePlainly(made[m]);
            EXPECT_EQ(CONCEPT::RemoveRelationEnd(hub, made[m], 2), 1) << step.what << ", relation " << m;
            const std::vector<COMPLETE_RELATION*> left(hub->relationEnds.begin(),
                                                       hub->relationEnds.begin() + hub->RelationEndCount());
            ASSERT_EQ(left, plain) << step.what << ", relation " << m;
        }
        for (size_t k = 0; k < plain.size(); ++k)
            ASSERT_EQ(IndexedEndPosition(hub, plain[k]), static_cast<int32_t>(k)) << step.what;
    }
}

// A concept that links the relation of every sentence said (its records
// are link records, beside a few of its own): its index of the records
// other than link records stays that of its array as link records leave it,
// by a link replaced with the relation's face or by the relation deleted,
// with override lists or without.
TEST(SubjectEnds, LinkRecordsLeaveALongLinkArray)
{
    GRAPH g;
    CONCEPT* speaker = g.Make("speaker", 3);
    CONCEPT* has = g.Make("has", 0);
    std::vector<RELATION*> said;
    for (int32_t i = 0; i < 60; ++i) {
        said.push_back(g.Raw(g.Make(("who" + std::to_string(i)).c_str(), 2), speaker,
                             g.Make(("what" + std::to_string(i)).c_str(), 2), 1.0f));
        if (i % 6 == 0)
            g.Raw(speaker, has, g.Make(("own" + std::to_string(i)).c_str(), 2), 1.0f);
    }
    ASSERT_NE(speaker->nonLinkEnds, nullptr) << "the index of a long array of link records";
    // As a loaded file may give them: some link records override another
    // record of their relation.
    for (size_t k = 0; k < said.size(); k += 4) {
        COMPLETE_RELATION* link = said[k]->FindEndEntry(1);
        COMPLETE_RELATION* subject = said[k]->FindEndEntry(0);
        *link->EditOverrideLists().overrides.Push() = subject;
        *subject->EditOverrideLists().overriddenBy.Push() = link;
    }
    const auto expectIndexOfArray = [&](const std::string& step) {
        EXPECT_EQ(Indexed(speaker, CONCEPT::NextNonLinkEnd), PlainNonLinkEnds(speaker)) << step;
        // The index itself, which a reader checks and passes over when it
        // no longer matches: no record that left stays in it.
        std::vector<COMPLETE_RELATION*> held(speaker->nonLinkEnds->begin(), speaker->nonLinkEnds->end());
        std::vector<COMPLETE_RELATION*> plain = PlainNonLinkEnds(speaker);
        std::sort(held.begin(), held.end());
        std::sort(plain.begin(), plain.end());
        EXPECT_EQ(held, plain) << step << ": the records the index holds";
    };
    expectIndexOfArray("as made");
    for (size_t k = 0; k < said.size(); k += 3) {
        CONCEPT* face = g.Make(("face" + std::to_string(k)).c_str(), 0);
        ASSERT_EQ(said[k]->data.SetEnd(1, face), 1);
        expectIndexOfArray("link of relation " + std::to_string(k) + " replaced by its face");
    }
    for (size_t k = 1; k < said.size(); k += 3) {
        g.memory.DeleteRelation(said[k]);
        expectIndexOfArray("relation " + std::to_string(k) + " deleted");
    }
}

} // namespace
