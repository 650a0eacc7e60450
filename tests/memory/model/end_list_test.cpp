// A concept's list of its end records holds their compact references: over a
// random graph of relations of two to four ends made and deleted, with ends
// replaced, every list must decode to exactly the records of the live
// relations that have the concept at some end, each at the end index where
// the concept stands, once; and a reference must read back the record it was
// given, whichever chunk of the record pool the record lies in.
#include "graph_fixture.h"

#include "memory/model/end_record_ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using END_KEY = std::pair<RELATION*, int32_t>;

std::vector<END_KEY> Decoded(const CONCEPT* node)
{
    std::vector<END_KEY> out;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        out.emplace_back(entry->relation.Get(), entry->EndIndex());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What the live relations say the concept's list must hold.
std::vector<END_KEY> Expected(const CONCEPT* node, const std::vector<RELATION*>& live)
{
    std::vector<END_KEY> out;
    for (RELATION* r : live)
        for (int32_t i = 0; i < 4; ++i)
            if (r->data.End(i) == node)
                out.emplace_back(r, i);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(EndLists, EveryListDecodesToTheLiveRecordsOfItsConcept)
{
    GRAPH g;
    std::vector<CONCEPT*> nodes;
    for (int32_t k = 0; k < 24; ++k)
        nodes.push_back(g.Make(("node" + std::to_string(k)).c_str(), 1));
    std::vector<CONCEPT*> links;
    for (int32_t k = 0; k < 4; ++k)
        links.push_back(g.Make(("link" + std::to_string(k)).c_str(), 0, 0x20));

    uint32_t seed = 20261216u;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::vector<RELATION*> live;
    for (int32_t step = 0; step < 1500; ++step) {
        const uint32_t what = next(10);
        if (what < 6 || live.empty()) {
            CONCEPT* s = nodes[next(24)];
            CONCEPT* t = next(5) ? nodes[next(24)] : nullptr;
            CONCEPT* p = t && next(3) == 0 ? nodes[next(24)] : nullptr;
            RELATION_DATA_t record(s, links[next(4)], t, p, 1.0f, 0);
            if (RELATION* r = g.memory.NewRelation(record, 0x80))
                live.push_back(r);
        } else if (what < 9) {
            const size_t i = next(static_cast<uint32_t>(live.size()));
            RELATION* r = live[i];
            live[i] = live.back();
            live.pop_back();
            g.memory.DeleteRelation(r);
        } else {
            RELATION* r = live[next(static_cast<uint32_t>(live.size()))];
            const int32_t end = r->data.T ? 2 : 0;
            if (r->data.SetEnd(end, nodes[next(24)]) < 0)
                live.erase(std::find(live.begin(), live.end(), r));
        }
        if (step % 50 != 49)
            continue;
        for (CONCEPT* c : nodes)
            ASSERT_EQ(Decoded(c), Expected(c, live)) << "step " << step << ", " << CONCEPT::GetName(c);
    }
    EXPECT_GT(live.size(), 200u);
}

TEST(EndLists, AReferenceReadsBackItsRecordAcrossThePoolsChunks)
{
    GRAPH g;
    CONCEPT* a = g.Make("a", 1);
    CONCEPT* b = g.Make("b", 1);
    CONCEPT* link = g.Make("link", 0, 0x20);
    // Far more records than one chunk of the pool holds.
    std::vector<RELATION*> made;
    for (int32_t k = 0; k < 5000; ++k)
        made.push_back(g.Raw(k % 2 ? a : b, link, k % 2 ? b : a));
    for (CONCEPT* c : {a, b}) {
        ASSERT_GE(c->relationEnds.count, 5000);
        for (int32_t k = 0; k < c->relationEnds.count; ++k) {
            COMPLETE_RELATION* entry = c->relationEnds[k];
            if (!entry)
                break;
            const END_RECORD_REF ref(entry);
            EXPECT_NE(ref.compact, 0u);
            EXPECT_EQ(ref.Get(), entry);
            EXPECT_TRUE(ref == entry);
        }
    }
    END_RECORD_REF none(nullptr);
    EXPECT_EQ(none.compact, 0u);
    EXPECT_EQ(none.Get(), nullptr);
}
