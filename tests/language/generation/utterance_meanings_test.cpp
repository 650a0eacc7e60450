// The word groups said in an utterance, found from the utterance's side,
// are those the whole walk of the said concept's records finds. Compared on
// one memory used by the everyday table's rows in turn, where the agent and
// the user hold a meaning record per sentence, for the utterance just made
// and for the earlier ones, while some old meaning records are removed (a
// removal moves the array's last record, the newest, into the freed place,
// so that a record of this utterance may stand before older ones).
#include "everyday_table.h"
#include "fresh_memories.h"

#include "language/generation/own_relations.h"
#include "language/generation/utterance_meanings.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole walk answers while it lives.
struct WHOLE_WALK {
    WHOLE_WALK() { SetUtteranceMeaningsShortWay(false); }
    ~WHOLE_WALK() { SetUtteranceMeaningsShortWay(true); }
    WHOLE_WALK(const WHOLE_WALK&) = delete;
    WHOLE_WALK& operator=(const WHOLE_WALK&) = delete;
};

struct SAID_END {
    int line;
    CONCEPT* end;
    int32_t index;
    CONCEPT* utterance;
};

// Removes one of the concept's meaning records (not among its first few,
// which the base dump made).
void RemoveOldMeaning(MEMORY* memory, CONCEPT* node)
{
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    const int32_t from = node->RelationEndCount() / 3;
    for (int32_t i = from; i < node->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (r && entry->EndIndex() == 2 && LinkIsA(r, mean)) {
            memory->DeleteRelation(r);
            return;
        }
    }
}

} // namespace

TEST(UtteranceMeanings, TheShortWayFindsWhatTheWholeWalkFinds)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_EQ(error, "");
    ASSERT_FALSE(rows.empty());
    DIALOG_MEMORY m("UtteranceMeanings");
    MEMORY_LOCK lock(m.memory);
    GENERATED_SENTENCE* last = nullptr;
    std::vector<SAID_END> said;
    int groups = 0;
    int meanings = 0;
    // Compares both ways for one end and one utterance.
    const auto compare = [&](const SAID_END& e) {
        for (int32_t mode : {0, -1}) {
            CONCEPT* shortWay = last->FindGroupConcept(e.end, e.utterance, e.index, mode);
            CONCEPT* whole;
            {
                WHOLE_WALK walk;
                whole = last->FindGroupConcept(e.end, e.utterance, e.index, mode);
            }
            EXPECT_EQ(shortWay, whole) << "line " << e.line << ", end " << e.index << ", mode " << mode;
            groups += shortWay != nullptr;
        }
        RELATION* shortWay = FindSaidGroupMeaning(e.end, e.utterance);
        RELATION* whole;
        {
            WHOLE_WALK walk;
            whole = FindSaidGroupMeaning(e.end, e.utterance);
        }
        EXPECT_EQ(shortWay, whole) << "line " << e.line << ", end " << e.index;
        meanings += shortWay != nullptr;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const EVERYDAY_ROW& row = rows[i];
        RELATION* relation = BuildEverydayRelation(m, row, nullptr);
        GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
        if (!s || !s->pUtterance)
            continue;
        last = s;
        for (int32_t e = 0; e < 4; ++e)
            if (CONCEPT* end = EndConcept(relation, e)) {
                said.push_back({row.line, end, e, s->pUtterance});
                compare(said.back());
            }
        if (i % 4 == 3) {
            RemoveOldMeaning(m.memory, m.user);
            RemoveOldMeaning(m.memory, m.agent);
        }
    }
    ASSERT_NE(last, nullptr);
    // The earlier utterances, after the rows said since and the removals.
    for (const SAID_END& e : said)
        compare(e);
    // Both searches found groups: the comparison is not one of nulls.
    EXPECT_GT(groups, static_cast<int>(said.size()));
    EXPECT_GT(meanings, static_cast<int>(said.size()));
}

TEST(UtteranceMeanings, TheFirstRecordOfTheConceptAnswersWhenTwoGroupsSayIt)
{
    // A concept said by two groups in one utterance, after forty sentences
    // that said it before: the answer is the group whose record stands
    // first in the concept's array, whatever the order of the utterance's
    // own relations. A removal moves the array's last record (the second
    // group's) into the freed place, before the first group's.
    const struct {
        const char* name;
        bool situatedInOrder;
        bool removeAnOldRecord;
        int expected; // which group's record stands first: 1 or 2
    } cases[] = {
        {"situated in order", true, false, 1},
        {"situated the other way", false, false, 1},
        {"second record moved first", true, true, 2},
        {"moved first, situated the other way", false, true, 2},
    };
    // What a case's copy gives back: each step made or not, then which
    // group ("1", "2", else "other") each search answers: the short way and
    // the whole walk for each mode, then the said meaning's by both.
    enum { kEnd, kFaces, kSentence, kFound, kFields = kFound + 6 };
    FRESH_MEMORIES fresh({"UtteranceMeaningsTwoGroups"});
    for (const auto& c : cases) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    MEMORY* memory = m.memory;
                    CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR);
                    CONCEPT* end = memory->CreateConcept(m.Find("person"), nullptr, 0, 1.0f);
                    out[kEnd] = end ? "made" : "none";
                    if (!end)
                        return out;
                    CONCEPT* before = memory->CreateConcept(nullptr, nullptr, 0, 1.0f);
                    RELATION* old = nullptr;
                    for (int i = 0; i < 40; ++i) {
                        CONCEPT* g = memory->CreateConcept(nominal, nullptr, 0, 1.0f);
                        RELATION* r = AddMeaning(g, end, 0);
                        AddSituation(before, GetOrCreateRelationConcept(r, nullptr), 1.0f, 0);
                        old = i == 20 ? r : old;
                    }
                    CONCEPT* utterance = memory->CreateConcept(nullptr, nullptr, 0, 1.0f);
                    CONCEPT* groups[3] = {};
                    CONCEPT* faces[3] = {};
                    for (int k = 1; k <= 2; ++k) {
                        groups[k] = memory->CreateConcept(nominal, nullptr, 0, 1.0f);
                        faces[k] = GetOrCreateRelationConcept(AddMeaning(groups[k], end, 0), nullptr);
                        if (!faces[k])
                            return out;
                    }
                    out[kFaces] = "made";
                    for (int k : {1, 2})
                        AddSituation(utterance, faces[c.situatedInOrder ? k : 3 - k], 1.0f, 0);
                    if (c.removeAnOldRecord)
                        memory->DeleteRelation(old);
                    GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(memory);
                    out[kSentence] = s ? "made" : "none";
                    if (!s)
                        return out;
                    const auto which = [&](CONCEPT* group) {
                        return group && group == groups[1] ? "1" : group && group == groups[2] ? "2" : "other";
                    };
                    int32_t at = kFound;
                    for (int32_t mode : {0, -1}) {
                        out[at++] = which(s->FindGroupConcept(end, utterance, 0, mode));
                        WHOLE_WALK walk;
                        out[at++] = which(s->FindGroupConcept(end, utterance, 0, mode));
                    }
                    out[at++] = which(EndConcept(FindSaidGroupMeaning(end, utterance), 0));
                    WHOLE_WALK walk;
                    out[at++] = which(EndConcept(FindSaidGroupMeaning(end, utterance), 0));
                    return out;
                },
                &f, c.name, kFields))
            continue;
        ASSERT_EQ(f[kEnd], "made") << c.name;
        ASSERT_EQ(f[kFaces], "made") << c.name;
        ASSERT_EQ(f[kSentence], "made");
        const std::string expected = std::to_string(c.expected);
        int32_t at = kFound;
        for (int32_t mode : {0, -1}) {
            EXPECT_EQ(f[at++], expected) << c.name << ", mode " << mode;
            EXPECT_EQ(f[at++], expected) << c.name << ", mode " << mode << ", whole walk";
        }
        EXPECT_EQ(f[at++], expected) << c.name;
        EXPECT_EQ(f[at++], expected) << c.name << ", whole walk";
    }
}
