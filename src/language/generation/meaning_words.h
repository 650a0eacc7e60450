// The words that mean a concept, read in one pass: the W of its records
// <W, meanAction, concept>, in the order of its relation ends, up to the
// first that a test takes.
#pragma once

#include "language/generation/own_relations.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/kind_records.h"

#include <cstdint>
#include <optional>

// The first W of the <W, meanAction, node> at or after the relation end index
// *at for which test(W) answers true, in the order of the node's relation
// ends; *at moves past its record (to the array's end when none). test must
// leave the memory as it is: the node's kept meaning records are read in one
// pass.
// A concept said in a long dialog is the target of a meaning record for
// each of its sentences' word groups, beside thousands of other records:
// its meaning records are kept apart (kind_records.h) and read from there.
template <typename TEST>
CONCEPT* FindMeaningWordFrom(CONCEPT* node, int32_t* at, TEST test)
{
    CONCEPT* mean = Handle(node, AX_meanAction);
    if (!node || !mean)
        return nullptr;
    // Asked of the links only when records are read from the array.
    std::optional<LINK_KIND> meaning;
    const auto isMeaning = [&](CONCEPT* link) {
        if (!meaning)
            meaning.emplace(mean);
        return meaning->Link(link);
    };
    if (KIND_RECORDS* kept = KindRecordsOf(node, mean, 2, isMeaning)) {
        size_t k = FirstKindRecordFrom(*kept, *at);
        for (; k < kept->records.size() && KindRecordStands(node, *kept, k); ++k) {
            RELATION* r = kept->records[k]->relation.Get();
            CONCEPT* w = r && !IsDestroyedElement(r) ? EndConcept(r, 0) : nullptr;
            if (!w)
                continue;
            *at = kept->positions[k] + 1;
            if (test(w))
                return w;
        }
        if (k == kept->records.size()) {
            *at = node->RelationEndCount();
            return nullptr;
        }
        // A record moved under what was kept: the array is walked.
    }
    for (; *at < node->RelationEndCount(); ++*at) {
        COMPLETE_RELATION* entry = node->relationEnds[*at];
        // The record's own slot first: a concept said in a long dialog is
        // the subject of as many records as the dialog has sentences, and
        // their relations are not read.
        if (!entry || entry->EndIndex() != 2)
            continue;
        RELATION* r = entry->relation.Get();
        if (r && !IsDestroyedElement(r) && isMeaning(EndConcept(r, 1)))
            if (CONCEPT* w = EndConcept(r, 0)) {
                ++*at;
                if (test(w))
                    return w;
                --*at;
            }
    }
    return nullptr;
}

// The first W meaning the node for which test(W) answers true; null when none.
template <typename TEST>
CONCEPT* FindMeaningWord(CONCEPT* node, TEST test)
{
    int32_t at = 0;
    return FindMeaningWordFrom(node, &at, test);
}
