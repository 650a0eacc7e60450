// The meanings of a concept read by NextWordMeaning (kept apart for a long
// array), and the look-ups that read them in one pass, against a plain walk
// over the concept's records, in a memory used by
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

bool KindOf(CONCEPT* node, CONCEPT* cls)
{
    return cls && (node == cls || CONCEPT::IsA(node, cls));
}

// The look-ups that read a concept's meanings in one pass, from the walk's
// meanings: a meaning other than the word groups and sentences generated
// names it; the first word group among them is its locution.
struct MEANING_ANSWERS {
    bool named = false;
    bool meant = false;
    CONCEPT* locution = nullptr;
    bool operator==(const MEANING_ANSWERS& o) const
    {
        return named == o.named && meant == o.meant && locution == o.locution;
    }
};

MEANING_ANSWERS PlainAnswers(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR);
    CONCEPT* verbal = memory->GetAccessConcept(AX_verbalGroupGR);
    CONCEPT* sentence = memory->GetAccessConcept(AX_sentence);
    MEANING_ANSWERS out;
    for (CONCEPT* w : PlainMeanings(node)) {
        out.meant = true;
        out.named = out.named || (!KindOf(w, nominal) && !KindOf(w, verbal) && !KindOf(w, sentence));
        if (!out.locution && CONCEPT::IsWordGroup(w))
            out.locution = w;
    }
    return out;
}

MEANING_ANSWERS ReadAnswers(CONCEPT* node)
{
    MEANING_ANSWERS out;
    out.named = IsNamedByWords(node);
    out.meant = IsMeantByWord(node);
    out.locution = FindMeaningLocution(node);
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
    int32_t unnamed_long = 0;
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
            const MEANING_ANSWERS plain = PlainAnswers(node);
            ASSERT_TRUE(ReadAnswers(node) == plain)
                << NameOf(node) << " after " << i + 1 << " sentences: named " << plain.named << ", meant "
                << plain.meant << ", locution " << (plain.locution ? NameOf(plain.locution) : "none");
            unnamed_long += node->subjectIndexed && plain.meant && !plain.named;
        }
    }
    EXPECT_GT(long_arrays, 0) << "no concept kept its meanings apart";
    EXPECT_GT(unnamed_long, 0) << "no concept of many meanings, none of them a word, was read through";
}

} // namespace
