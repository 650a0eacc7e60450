// Reading a concept's own relations: the dialog and generation look-ups
// follow links that are relations of the very concept they start from, so
// they read its relation-end array instead of the inherited search.
#pragma once

#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/subject_index.h"

#include <cstdint>

// The concept at the slot (0 S, 1 L, 2 T, 3 P) of the relation; null for none.
inline CONCEPT* EndConcept(const RELATION* relation, int32_t slot)
{
    return relation ? CONCEPT::Cast(relation->data.End(slot)) : nullptr;
}

// The link is cls or a kind of it; an inheritance link is no kind of
// another link.
inline bool IsLinkKind(CONCEPT* link, CONCEPT* cls)
{
    if (!link || !cls)
        return false;
    if (link == cls)
        return true;
    if ((link->conceptFlags & kConceptInheritanceLink) && !(cls->conceptFlags & kConceptInheritanceLink))
        return false;
    return CONCEPT::IsA(link, cls) != 0;
}

// The relation's link is cls or a kind of it (see IsLinkKind).
inline bool LinkIsA(const RELATION* relation, CONCEPT* cls)
{
    return IsLinkKind(EndConcept(relation, 1), cls);
}

// LinkIsA for one class over one walk of a concept's relations. The
// relations of a concept share a few links, or have links of their own made
// as instances of a few classes (a meaning's face): the answer for each link
// and for each parent of a link is kept, and a link that the shortcut test
// leaves open is a kind of the class when one of its plain parents is, as
// the walk up finds it. What is kept is dropped when a relation of the
// memory changes.
class LINK_KIND {
public:
    explicit LINK_KIND(CONCEPT* cls) : cls_(cls), generation_(RelationGeneration()) {}
    bool operator()(const RELATION* relation) { return Link(EndConcept(relation, 1)); }
    // The same for any relation whose link is the concept.
    bool Link(CONCEPT* link)
    {
        if (!link || !cls_)
            return false;
        if (link == cls_)
            return true;
        if ((link->conceptFlags & kConceptInheritanceLink) && !(cls_->conceptFlags & kConceptInheritanceLink))
            return false;
        if (generation_ != RelationGeneration()) {
            generation_ = RelationGeneration();
            count_ = 0;
        }
        return IsKind(link, true);
    }

private:
    bool IsKind(CONCEPT* node, bool throughParents)
    {
        const IS_A_SHORTCUT shortcut = IsAShortcut(node, cls_);
        if (shortcut != IS_A_OPEN)
            return shortcut == IS_A_YES;
        // The memory keeps the answers it can; this one keeps the others.
        if (const int32_t kept = KeptIsA(node, cls_); kept >= 0)
            return kept != 0;
        for (int32_t i = 0; i < count_; ++i)
            if (nodes_[i] == node)
                return answers_[i];
        bool answer = false;
        if (throughParents && node->RelationEndCount() <= kFewRecords) {
            int32_t next = 0;
            // As the is-a test keeps it: not through a parent without its
            // concept, nor through a parent whose own answer the is-a test
            // would not keep (a parent without its concept further up).
            bool keep = true;
            while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next)) {
                if (!IsPlainParentEntry(node, entry))
                    continue;
                CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
                if (!parent) {
                    keep = false;
                    continue;
                }
                const bool kind = IsKind(parent, false);
                keep = keep && (IsAShortcut(parent, cls_) != IS_A_OPEN || KeptIsA(parent, cls_) >= 0);
                if (kind) {
                    answer = true;
                    break;
                }
            }
            if (keep)
                KeepIsA(node, cls_, answer);
        } else {
            answer = CONCEPT::IsA(node, cls_) != 0;
        }
        // A link of its own is kept only while room is left for parents.
        if (count_ < (throughParents ? kKept - kKeptForParents : kKept)) {
            nodes_[count_] = node;
            answers_[count_++] = answer;
        }
        return answer;
    }

    // A link of its own has few records; a class's parents are found by
    // the walk up, which keeps its own last answer.
    static constexpr int32_t kFewRecords = 16;
    static constexpr int32_t kKept = 64;
    static constexpr int32_t kKeptForParents = 16;
    CONCEPT* cls_;
    uint32_t generation_;
    CONCEPT* nodes_[kKept] = {};
    bool answers_[kKept] = {};
    int32_t count_ = 0;
};

// An individual: instance level 0 and no child.
inline bool IsIndividual(CONCEPT* node)
{
    return node && INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node);
}

// One instance of its class, not a class of its own: an individual, or
// the face of a relation without children. A relation's face takes the
// relation's instance level, which rises as the memory weighs the relation
// again; it stays one happening all the same.
inline bool IsSaidInstance(CONCEPT* node)
{
    return IsIndividual(node) || (node && RELATION::GetInterface(node) && !CONCEPT::HasChild(node));
}

// Bound of the walk past a class's question placeholders.
constexpr int32_t kPlaceholderChildLimit = 256;

// The concept has a child, other than a question placeholder made under it
// ("\xE0 quelle gare ?"), for which counts(child) answers true. Past the
// walk's bound the class counts as having one.
template <typename COUNTS>
bool HasChildThat(CONCEPT* node, COUNTS counts)
{
    if (!node || !CONCEPT::HasChild(node))
        return false;
    RITER children(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kPlaceholderChildLimit; ++step) {
        CONCEPT* child = CONCEPT::NextChildConcept(node, &children);
        if (!child)
            return false;
        if (!(child->conceptFlags & kConceptWhWord) && counts(child))
            return true;
    }
    return true;
}

// The concept has a child that is a thing of its kind. A question
// placeholder is none: the class of no other child is still said in the
// singular ("\xE0 la gare").
inline bool HasInstanceChild(CONCEPT* node)
{
    return HasChildThat(node, [](CONCEPT*) { return true; });
}

// Said in the singular: a concept without children, an individual or an
// instance (instance level 1: Pierre, made as an instance of person, is
// one person, "Pierre mange", though not at level 0).
inline bool IsSaidSingular(CONCEPT* node)
{
    return node && !HasInstanceChild(node);
}

// The first of the concept's own relations for which visit(relation, slot
// of the concept in it) answers true, in the order of its relation ends;
// null when none does.
template <typename VISIT>
RELATION* FindOwnRelation(CONCEPT* node, VISIT visit)
{
    if (!node)
        return nullptr;
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        RELATION* relation = entry ? entry->relation.Get() : nullptr;
        if (relation && !IsDestroyedElement(relation) && visit(relation, entry->EndIndex()))
            return relation;
    }
    return nullptr;
}

// The same, asked only of the records at the slots of the mask (bit k for
// slot k): the others are passed over before their relation is read.
template <typename VISIT>
RELATION* FindOwnRelationAt(CONCEPT* node, uint32_t slots, VISIT visit)
{
    if (!node)
        return nullptr;
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        if (!entry || !(slots & (1u << entry->EndIndex())))
            continue;
        RELATION* relation = entry->relation.Get();
        if (relation && !IsDestroyedElement(relation) && visit(relation, entry->EndIndex()))
            return relation;
    }
    return nullptr;
}

// Records read in a link's group of a concept's index before its link is
// asked all the same.
constexpr int32_t kOwnLinkRecords = 4;

// The first of the concept's own relations in which it is the subject or
// the link, in the order of its relation ends, whose link passes(link)
// takes and for which visit(relation, slot) answers true; null when none
// does. A word or a person said in a long dialog is an end of a record for
// every sentence, through links of their own: a concept that keeps an index
// of its records by link is asked through it, passes asked once per link of
// its subject records, unless it passes itself (then its link records may
// count, and the whole array is read).
template <typename PASSES, typename VISIT>
RELATION* FindOwnRelationThrough(CONCEPT* node, PASSES passes, VISIT visit)
{
    if (!node)
        return nullptr;
    if (node->subjectIndexed && !passes(node)) {
        FRAME_ARRAY<COMPLETE_RELATION*> found = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
        // The index holds the records where the concept is the target too,
        // through links of their own (a record or two each, asked only when
        // one is a subject record) or through a few shared links (thousands
        // of records each, asked at once rather than read through).
        const auto subjectPasses = [&](const LINK_GROUP& group) {
            int32_t read = 0;
            for (const COMPLETE_RELATION* entry : group.records)
                if (entry->EndIndex() == 0 || ++read == kOwnLinkRecords)
                    return passes(CONCEPT::Cast(group.link));
            return false;
        };
        const bool sound = GatherIndexedEndsByLink(node, found, subjectPasses, [](const COMPLETE_RELATION* entry) {
            return entry->EndIndex() == 0;
        });
        if (sound) {
            for (COMPLETE_RELATION* entry : found) {
                RELATION* relation = entry->relation.Get();
                if (relation && !IsDestroyedElement(relation) && visit(relation, 0))
                    return relation;
            }
            return nullptr;
        }
    }
    return FindOwnRelationAt(node, 0x3, [&](RELATION* r, int32_t slot) { return passes(EndConcept(r, 1)) && visit(r, slot); });
}

// Whether visit(relation) answers true for one of the concept's own
// relations in which it is the subject, in no particular order. A concept
// with many relations keeps an index of the records it is the subject of
// beside those of its children and its links: a class named by thousands
// of relations is asked through that index, and through the whole array
// when the index does not match it.
template <typename VISIT>
bool AnyOwnSubjectRelation(CONCEPT* node, VISIT visit)
{
    if (!node)
        return false;
    if (node->subjectIndexed) {
        bool sound = true;
        for (COMPLETE_RELATION* entry : *node->subjectEnds) {
            if (IndexedEndPosition(node, entry) < 0) {
                sound = false;
                break;
            }
            RELATION* relation = entry->relation;
            if (entry->EndIndex() == 0 && relation && !IsDestroyedElement(relation) && visit(relation))
                return true;
        }
        if (sound)
            return false;
    }
    return FindOwnRelationAt(node, 0x1, [&](RELATION* r, int32_t) { return visit(r); }) != nullptr;
}

// The first of the concept's own relations, in the order of its relation
// ends, for which visit(relation, slot of the concept in it) answers true,
// asked only of the records other than its children's parent relations and
// the relations it is the link of (visit must refuse those): for a concept
// that keeps an index of them, through the index, visit asked only of the
// records before the best one found so far.
template <typename VISIT>
RELATION* FindOwnNonChildRelation(CONCEPT* node, VISIT visit)
{
    if (!node)
        return nullptr;
    if (node->subjectIndexed) {
        bool sound = true;
        RELATION* best = nullptr;
        int32_t bestPosition = node->relationEnds.count;
        for (COMPLETE_RELATION* entry : *node->subjectEnds) {
            const int32_t position = IndexedEndPosition(node, entry);
            if (position < 0) {
                sound = false;
                break;
            }
            RELATION* relation = entry->relation;
            if (position < bestPosition && relation && !IsDestroyedElement(relation) &&
                visit(relation, entry->EndIndex())) {
                best = relation;
                bestPosition = position;
            }
        }
        if (sound)
            return best;
    }
    return FindOwnRelation(node, visit);
}

// node is cls or a kind of it; a parent named by one of node's own
// inheritance relations answers without the relation search (the chain's
// walks ask this of every utterance).
inline bool IsKindOf(CONCEPT* node, CONCEPT* cls)
{
    if (!node || !cls)
        return false;
    if (node == cls || AnyOwnSubjectRelation(node, [cls](RELATION* r) {
            CONCEPT* link = EndConcept(r, 1);
            return link && (link->conceptFlags & kConceptInheritanceLink) && r->data.fTruth > 0.0f &&
                   EndConcept(r, 2) == cls;
        }))
        return true;
    return CONCEPT::IsA(node, cls) != 0;
}

// <kind, situationAction, link> exists among the kind's own relations. A
// sentence kind is the parent of every utterance said of it: its children's
// records are passed over through its index.
inline bool IsSituationOf(CONCEPT* kind, CONCEPT* link, CONCEPT* situation)
{
    return FindOwnNonChildRelation(kind, [&](RELATION* r, int32_t slot) {
               return slot == 0 && LinkIsA(r, situation) && EndConcept(r, 2) == link;
           }) != nullptr;
}
