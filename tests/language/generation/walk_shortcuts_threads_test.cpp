// The generation's reads through the concepts' indexes (whether a link is
// one of a sentence kind's model links, where the kind's model starts,
// where a thing is placed among a relation's ends) answer as the plain
// walks when one thread changes the facts they read and another asks: the
// two take turns under the memory's lock, the writer saying further rows
// (each a child more of its sentence kind) and making, renaming, denying
// and destroying a model link, a model step and a placing; the reader
// compares after each change. Every hand-over waits on the other's turn,
// bounded.
#include "everyday_table.h"
#include "memory_turns.h"
#include "used_memory_walks.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace memory_turns;

struct ASKED {
    std::vector<CONCEPT*> kinds; // sentence kinds with a model
    std::vector<CONCEPT*> places;
    RELATION* relation = nullptr; // where the places are sought
    CONCEPT* extraLink = nullptr; // the writer's model link, while it lives
    CONCEPT* extraNext = nullptr; // where its step goes
};

// The kinds whose own records name a model through a situation record.
std::vector<CONCEPT*> SentenceKinds(DIALOG_MEMORY& m, CONCEPT* situation)
{
    std::set<CONCEPT*> kinds;
    TYPE_TABLE* table = m.memory->GetTableFor(StaticType(ST_RELATION));
    if (!table)
        return {};
    for (void* element : table->elements) {
        RELATION* r = static_cast<RELATION*>(element);
        if (r && !IsDestroyedElement(r) && LinkIsA(r, situation) && RELATION::Cast(EndConcept(r, 2)) &&
            EndConcept(r, 0))
            kinds.insert(EndConcept(r, 0));
    }
    return {kinds.begin(), kinds.end()};
}

// One reader's round; the number of answers compared.
int CompareRound(DIALOG_MEMORY& m, GENERATED_SENTENCE* said, const ASKED& asked, const std::string& step)
{
    CONCEPT* situation = m.memory->GetAccessConcept(AX_situationAction);
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    LINK_KIND placing(m.memory->GetAccessConcept(AX_geoPosAction));
    int compared = 0;
    for (CONCEPT* kind : asked.kinds) {
        std::set<CONCEPT*> links = {follow};
        if (asked.extraLink)
            links.insert(asked.extraLink);
        FirstRelationByWalk(kind, 0x1, [&](RELATION* r) {
            if (LinkIsA(r, situation) && EndConcept(r, 2))
                links.insert(EndConcept(r, 2));
            return false;
        });
        for (CONCEPT* link : links) {
            ++compared;
            EXPECT_EQ(IsSituationOf(kind, link, situation), IsSituationByWalk(kind, link, situation))
                << step << ": " << NameOf(kind) << " situates " << NameOf(link);
        }
        ++compared;
        EXPECT_EQ(said->FindModelStart(kind), ModelStartByWalk(kind, situation, follow, 256))
            << step << ": the model of " << NameOf(kind);
    }
    for (CONCEPT* place : asked.places) {
        ++compared;
        EXPECT_EQ(said->FindPlaceEndIndex(place, asked.relation), PlaceEndByWalk(said, place, asked.relation, placing))
            << step << ": " << NameOf(place);
    }
    return compared;
}

} // namespace

TEST(UsedMemoryWalks, ShortcutsAnswerAsTheWalksWhileAnotherThreadChangesWhatTheyRead)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_FALSE(rows.empty()) << error;
    DIALOG_MEMORY m("WalkShortcutsThreads");
    CONCEPT* situation = m.memory->GetAccessConcept(AX_situationAction);
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    CONCEPT* geoPos = m.memory->GetAccessConcept(AX_geoPosAction);

    // Rows enough that the kind said most keeps an index of its records.
    constexpr size_t kFirstRows = 2 * kSubjectIndexThreshold;
    GENERATED_SENTENCE* said = nullptr;
    ASKED asked;
    CONCEPT* kind = nullptr;
    CONCEPT* thing = nullptr;
    CONCEPT* face = nullptr;
    {
        MEMORY_LOCK lock(m.memory);
        for (size_t i = 0; i < kFirstRows && i < rows.size(); ++i) {
            RELATION* relation = BuildEverydayRelation(m, rows[i], nullptr);
            if (GENERATED_SENTENCE* s = SayEverydayRow(m, rows[i], relation)) {
                said = s;
                if (!asked.relation && EndConcept(relation, 0) && EndConcept(relation, 2))
                    asked.relation = relation; // a subject and a target to place
            }
        }
        ASSERT_NE(said, nullptr);
        ASSERT_NE(asked.relation, nullptr);
        asked.kinds = SentenceKinds(m, situation);
        ASSERT_FALSE(asked.kinds.empty());
        for (CONCEPT* k : asked.kinds)
            if (!kind || k->RelationEndCount() > kind->RelationEndCount())
                kind = k;
        EXPECT_TRUE(kind->subjectIndexed) << NameOf(kind) << ", the kind said most";
        thing = m.memory->CreateConcept(nullptr, "walkThreadsThing", 0, 1.0f);
        face = m.memory->CreateConcept(nullptr, "walkThreadsFace", 0, 1.0f);
        CONCEPT::CreateRelation(thing, face, m.memory->CreateConcept(nullptr, nullptr, 0, 1.0f), nullptr, 1.0f, 0);
        asked.places = {thing, face};
        for (int32_t end = 0; end < 4; ++end)
            if (CONCEPT* c = EndConcept(asked.relation, end))
                asked.places.push_back(c);
    }

    // The writer's steps, each followed by a reader's round.
    struct MADE {
        RELATION* modelLink = nullptr;
        RELATION* modelStep = nullptr;
        RELATION* placing = nullptr;
        RELATION* selfPlacing = nullptr; // an end placed at another
    } made;
    const char* steps[] = {"a row said", "a model link and a placing made", "the link renamed, the placing denied",
                           "a row said", "the link, its step and the placing destroyed"};
    constexpr int kRounds = 3;
    int compared = 0;
    size_t next = kFirstRows;
    const auto write = [&](int round) {
        switch (round % std::size(steps)) {
        case 0:
        case 3: {
            const EVERYDAY_ROW& row = rows[next++ % rows.size()];
            SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr));
            break;
        }
        case 1: {
            // A step from where the kind's model ends through a link of
            // its own that the kind names: the model goes on.
            CONCEPT* end = ModelStartByWalk(kind, situation, follow, 256);
            CONCEPT* link = m.memory->CreateConcept(follow, "walkThreadsLink", 0, 1.0f);
            asked.extraLink = link;
            made.modelLink = CONCEPT::CreateRelation(kind, situation, link, nullptr, 1.0f, 0);
            asked.extraNext = m.memory->CreateConcept(nullptr, "walkThreadsNext", 0, 1.0f);
            if (end)
                made.modelStep = CONCEPT::CreateRelation(end, link, asked.extraNext, nullptr, 1.0f, 0);
            made.placing = CONCEPT::CreateRelation(face, geoPos, EndConcept(asked.relation, 0), nullptr, 1.0f, 0);
            made.selfPlacing = CONCEPT::CreateRelation(EndConcept(asked.relation, 2), geoPos,
                                                       EndConcept(asked.relation, 0), nullptr, 1.0f, 0);
            break;
        }
        case 2:
            INTERFACEABLE::SetName(asked.extraLink, "walkThreadsLinkRenamed");
            for (RELATION* r : {made.placing, made.selfPlacing})
                if (r)
                    r->data.fTruth = -1.0f;
            break;
        default:
            for (RELATION* r : {made.modelStep, made.modelLink, made.placing, made.selfPlacing})
                if (r)
                    INTERFACEABLE::Destroy(r);
            made = {};
            break;
        }
    };
    const auto read = [&](int round) {
        compared += CompareRound(m, said, asked, steps[round % std::size(steps)]);
        // What the made facts say, whichever way it is read.
        if (round % std::size(steps) == 1) {
            EXPECT_EQ(said->FindModelStart(kind), asked.extraNext) << "the model goes on";
            EXPECT_EQ(said->FindPlaceEndIndex(thing, asked.relation), 0) << "placed through its face";
            EXPECT_EQ(said->FindPlaceEndIndex(EndConcept(asked.relation, 2), asked.relation), 0)
                << "the target placed at the subject";
        }
    };
    ASSERT_TRUE(TakeTurns(m.memory, kRounds * static_cast<int>(std::size(steps)), write, read))
        << "a turn waited past its deadline";
    EXPECT_GT(compared, 0);
}
