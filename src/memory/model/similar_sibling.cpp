// The most similar sibling of a concept (`CONCEPT::FindSimilarSibling`): the
// other children of its main parent scored by the deep similarity, the rule
// that lets marked (pending) children alone count once one is met, and the
// move of a doubled concept's marker handle onto the one best sibling.
//
// Index of this file:
// [SECTION] Candidates and scores
// [SECTION] Marker handle
// [SECTION] FindSimilarSibling
//
// Callers hold the memory lock.
#include "memory/model/concept.h"

#include "memory/model/core_types.h"
#include "memory/model/riter.h"
#include "memory/model/similarity.h"
#include "memory/model/static_types.h"

namespace {

//-------------------------------------------------------------------------
// [SECTION] Candidates and scores
//-------------------------------------------------------------------------

// A child whose cluster waits in the memory's pending list (cluster flag 2).
// The cluster is read, never made: asking for one would create it.
bool IsMarkedChild(const CONCEPT* child)
{
    return child->cluster && (child->cluster->flags & kClusterPending);
}

DOUBLOON_t* DuplicateMarkerOf(CONCEPT* node)
{
    return static_cast<DOUBLOON_t*>(INTERFACEABLE::GetInterface(node, StaticType(ST_DOUBLOON_t)));
}

// The children with the highest score so far; a higher score starts the
// list again, an equal one joins it.
struct BEST_CHILDREN {
    DYN_ARRAY<CONCEPT*> children;
    float score = 0.0f;

    void Restart()
    {
        children.count = 0;
        score = 0.0f;
    }

    void Offer(CONCEPT* child, float childScore)
    {
        // A score of 0 shares nothing with the concept: no sibling is similar
        // through it, and ties at 0 would only turn an empty answer into "several".
        if (childScore <= 0.0f || childScore < score)
            return;
        if (childScore > score) {
            children.count = 0;
            score = childScore;
        } else if (children.IndexOf(child) >= 0) {
            // The walk may present one child through two records: it is one
            // sibling, not a tie with itself.
            return;
        }
        *children.Push() = child;
    }
};

//-------------------------------------------------------------------------
// [SECTION] Marker handle
//-------------------------------------------------------------------------

// The marker's handle leaves the cluster of the concept it designated and
// joins the best's cluster. It leaves alone: taking the designated concept out
// of its own cluster instead (and then attaching the handle, which merges the
// handle's whole cluster into the best's) would strip that concept of its
// name and attachments and fold them into the best.
void MoveMarkerHandle(DOUBLOON_t* marker, CONCEPT* best)
{
    ACCESS_STRUCT_t* handle = &marker->handle;
    INTERFACEABLE::CLUSTER* held = handle->cluster;
    INTERFACEABLE::CLUSTER* target = INTERFACEABLE::GetCluster(best);
    if (!target)
        return;
    if (held && held != target)
        INTERFACEABLE::CLUSTER::Remove(held, handle, 1, 0);
    INTERFACEABLE::Attach(best, handle, 1);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] FindSimilarSibling
//-------------------------------------------------------------------------

CONCEPT* CONCEPT::FindSimilarSibling(CONCEPT* node, DYN_ARRAY<CONCEPT*>* out, int onlyMarked)
{
    if (!node)
        return nullptr;
    CONCEPT* parent = GetMainParent(node).parent;
    if (!parent || parent == node)
        return nullptr;
    DOUBLOON_t* marker = DuplicateMarkerOf(node);
    // The concept's own marker is hidden while the siblings are scored, and
    // its bit restored on every way out.
    ELEMENT_FLAG_GUARD hideMarker(marker);

    BEST_CHILDREN best;
    bool marked = onlyMarked != 0;
    {
        RITER it(parent, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (COMPLETE_RELATION* entry = NextChild(parent, &it, 0); entry && entry->relation;
             entry = NextChild(parent, &it, 0)) {
            // The filtered walk yields inheritance records of any truth: a
            // record that denies the inheritance makes no sibling.
            const RELATION_DATA_t* view = it.GetCurrentView();
            if (!view || view->fTruth <= 0.0f)
                continue;
            CONCEPT* child = CONCEPT::Cast(entry->relation->data.S);
            // The walk runs through the parent's ancestors: it can present
            // the concept itself or the parent as a "child".
            if (!child || child == node || child == parent || DuplicateMarkerOf(child))
                continue;
            if (IsMarkedChild(child)) {
                // From the first marked child on only marked children count,
                // and so do the ones before: an unmarked best found earlier
                // must not outrank them.
                if (!marked)
                    best.Restart();
                marked = true;
            } else if (marked) {
                continue;
            }
            SIMILARITY_t similarity(child, node, kSimilarityDeep);
            best.Offer(child, similarity.result);
        }
    }

    if (out)
        for (CONCEPT* child : best.children)
            *out->Push() = child;
    if (best.children.count != 1)
        return nullptr;
    CONCEPT* found = best.children[0];
    if (!marker)
        return parent;
    MoveMarkerHandle(marker, found);
    return found;
}
