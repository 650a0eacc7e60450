// The meanings of a concept read by NextWordMeaning (kept apart for a long
// array) against a plain walk over the concept's records, in a memory used by
// a dialog: the speaker, the listener and the concepts their records name,
// whose arrays grow with every sentence said.
#include "everyday_table.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The W of every <W, meanAction, node> in array order, by a walk over the array.
std::vector<CONCEPT*> PlainMeanings(CONCEPT* node)
{
    std::vector<CONCEPT*> out;
    CONCEPT* mean = Handle(node, AX_meanAction);
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* r = entry->relation.Get();
        if (entry->EndIndex() == 2 && r && !IsDestroyedElement(r) && LinkIsA(r, mean) && EndConcept(r, 0))
            out.push_back(EndConcept(r, 0));
    }
    return out;
}

std::vector<CONCEPT*> ReadMeanings(CONCEPT* node)
{
    std::vector<CONCEPT*> out;
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(node, &at))
        out.push_back(w);
    return out;
}

TEST(MeaningRecords, TheMeaningsReadAreThoseOfTheWalkAsTheDialogGoesOn)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_FALSE(rows.empty()) << error;
    DIALOG_MEMORY m("MeaningRecords");
    MEMORY_LOCK lock(m.memory);
    int32_t long_arrays = 0;
    for (size_t i = 0; i < 400; ++i) {
        const EVERYDAY_ROW& row = rows[i % rows.size()];
        SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr));
        if (i % 50 != 49)
            continue;
        // The speaker, the listener and the other ends of their records.
        std::set<CONCEPT*> asked{m.user, m.agent};
        for (CONCEPT* person : {m.user, m.agent})
            for (COMPLETE_RELATION* entry : person->relationEnds) {
                if (!entry)
                    break;
                for (int32_t slot = 0; slot < 4; ++slot)
                    if (CONCEPT* end = EndConcept(entry->relation.Get(), slot))
                        asked.insert(end);
            }
        for (CONCEPT* node : asked) {
            long_arrays += node->subjectIndexed != 0;
            ASSERT_EQ(ReadMeanings(node), PlainMeanings(node)) << NameOf(node) << " after " << i + 1 << " sentences";
        }
    }
    EXPECT_GT(long_arrays, 0) << "no concept kept its meanings apart";
}

} // namespace
