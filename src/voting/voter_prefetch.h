// VOTER_PREFETCH: asks the processor for what the walks over the electorate
// read, a few voters ahead of the walk.
//
// A batch walks every voter of the electorate several times per simulation
// (regeneration, aggregated grades, the vote), and each voter's concept,
// relation array, records, relations and their clusters lie in as many
// places of a memory far larger than the caches: the walks wait on memory,
// not on arithmetic. Each step of the pipeline reads the pointers that the
// step before it brought in and asks for the next level, so that by the time
// the walk reaches a voter everything it reads is on its way. Prefetches are
// hints: nothing is written and nothing the walk computes depends on them.
#pragma once

#include "memory/model/concept.h"

#include <cstdint>

class VOTER_PREFETCH {
public:
    // Depth: also the clusters' member arrays (read by weight changes).
    VOTER_PREFETCH(CONCEPT* const* voters, int32_t count, bool members)
        : voters_(voters), count_(count), members_(members)
    {
    }

    // Called as the walk reaches voter i.
    void Ahead(int32_t i) const
    {
        Concept(i + 6);
        Array(i + 5);
        Records(i + 4);
        Relations(i + 3);
        Clusters(i + 2);
        if (members_)
            Members(i + 1);
    }

private:
    static void Lines(const void* object, int32_t bytes)
    {
        const char* at = static_cast<const char*>(object);
        for (int32_t offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(at + offset);
        __builtin_prefetch(at + bytes - 1);
    }
    const CONCEPT* At(int32_t i) const { return i < count_ ? voters_[i] : nullptr; }
    template <typename VISIT>
    void ForEachRecord(int32_t i, VISIT visit) const
    {
        const CONCEPT* voter = At(i);
        if (!voter)
            return;
        const END_LIST& ends = voter->relationEnds;
        for (int32_t k = 0; k < ends.count; ++k)
            if (const COMPLETE_RELATION* entry = ends.data[k])
                visit(entry);
    }

    void Concept(int32_t i) const
    {
        if (const CONCEPT* voter = At(i))
            Lines(voter, static_cast<int32_t>(sizeof(CONCEPT)));
    }
    void Array(int32_t i) const
    {
        if (const CONCEPT* voter = At(i); voter && voter->relationEnds.count > 0)
            Lines(voter->relationEnds.data, voter->relationEnds.count * static_cast<int32_t>(sizeof(END_RECORD_REF)));
    }
    void Records(int32_t i) const
    {
        ForEachRecord(i, [](const COMPLETE_RELATION* entry) { __builtin_prefetch(entry); });
    }
    void Relations(int32_t i) const
    {
        ForEachRecord(i, [](const COMPLETE_RELATION* entry) {
            if (entry->relation)
                Lines(entry->relation, static_cast<int32_t>(sizeof(RELATION)));
        });
    }
    void Clusters(int32_t i) const
    {
        ForEachRecord(i, [](const COMPLETE_RELATION* entry) {
            if (entry->relation && entry->relation->cluster)
                Lines(entry->relation->cluster, static_cast<int32_t>(sizeof(INTERFACEABLE::CLUSTER)));
        });
    }
    void Members(int32_t i) const
    {
        ForEachRecord(i, [](const COMPLETE_RELATION* entry) {
            // A lone member is held in the cluster, whose lines are fetched already.
            if (entry->relation && entry->relation->cluster && !entry->relation->cluster->members.IsInline())
                __builtin_prefetch(entry->relation->cluster->members.data);
        });
    }

    CONCEPT* const* voters_;
    int32_t count_;
    bool members_;
};
