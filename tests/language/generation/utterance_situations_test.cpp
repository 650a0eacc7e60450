// Whether an utterance holds a face as a situation, read from the
// utterance's own records, answers as the question asked of the face's
// records does, in a memory the everyday rows were said in, while another
// thread changes what it reads: it says further rows (each utterance a
// situation of more faces), makes an utterance the situation of a face's
// class and of a face of its own, gives an utterance a child, renames the
// face, denies one record and makes another one that does not spread, then
// destroys what it made. The two take turns under the memory's lock; every
// hand-over is bounded.
#include "everyday_table.h"
#include "memory_turns.h"

#include "language/generation/own_relations.h"
#include "language/generation/utterance_meanings.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace memory_turns;

struct SITUATIONS_ASKED {
    std::vector<CONCEPT*> utterances;
    std::vector<CONCEPT*> ends; // the concepts whose faces are asked
};

// The faces of the concept's word-group meanings, as a saying reads them.
std::vector<CONCEPT*> MeaningFaces(MEMORY* memory, CONCEPT* node)
{
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    std::vector<CONCEPT*> faces;
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        CONCEPT* face = EndConcept(r, 1);
        if (slot == 2 && LinkIsA(r, mean) && CONCEPT::IsA(EndConcept(r, 0), wordGroup) && face)
            faces.push_back(face);
        return false;
    });
    return faces;
}

struct SITUATION_COUNTS {
    int held = 0;
    int notHeld = 0;
};

// One reader's round: each utterance against each face of each end.
void CompareSituationsRound(MEMORY* memory, const SITUATIONS_ASKED& asked, const std::vector<CONCEPT*>& extraFaces,
                  const std::string& step, SITUATION_COUNTS* counts)
{
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    std::vector<CONCEPT*> faces = extraFaces;
    for (CONCEPT* end : asked.ends)
        for (CONCEPT* face : MeaningFaces(memory, end))
            faces.push_back(face);
    for (CONCEPT* utterance : asked.utterances) {
        const UTTERANCE_SITUATIONS situated(utterance, situation);
        for (CONCEPT* face : faces) {
            const bool question = QuerySubject(utterance, situation, face, nullptr, 1) != nullptr;
            EXPECT_EQ(situated.Holds(face), question) << step << ": " << NameOf(utterance) << ", " << NameOf(face);
            ++(question ? counts->held : counts->notHeld);
        }
    }
}

} // namespace

TEST(UtteranceSituations, TheUtterancesRecordsAnswerAsTheQuestionWhileAnotherThreadChangesThem)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_FALSE(rows.empty()) << error;
    DIALOG_MEMORY m("UtteranceSituations");
    MEMORY* memory = m.memory;
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    SITUATIONS_ASKED asked;
    const auto say = [&](size_t i) {
        const EVERYDAY_ROW& row = rows[i % rows.size()];
        RELATION* relation = BuildEverydayRelation(m, row, nullptr);
        if (GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation); s && s->pUtterance)
            asked.utterances.push_back(s->pUtterance);
    };
    // Rows enough that the user and the agent are meant by a face per
    // sentence, each face a situation of the later utterances that say them.
    constexpr size_t kFirstRows = 24;
    {
        MEMORY_LOCK lock(memory);
        for (size_t i = 0; i < kFirstRows; ++i)
            say(i);
        ASSERT_GE(asked.utterances.size(), 2u);
        asked.ends = {m.user, m.agent};
    }

    struct MADE {
        CONCEPT* face = nullptr; // a face of the agent's, renamed
        CONCEPT* ownFace = nullptr;
        RELATION* toClass = nullptr; // <utterance, situation, the face's class>
        RELATION* toOwn = nullptr;   // <utterance, situation, a face of its own>
        RELATION* quiet = nullptr;   // another, made not to spread
        RELATION* child = nullptr;   // a child of another utterance
    } made;
    const char* steps[] = {"a row said", "situations of a class and of a face made, a child given",
                           "the face renamed, one record denied, one that does not spread", "a row said",
                           "what was made destroyed"};
    constexpr int kRounds = 2;
    SITUATION_COUNTS counts;
    size_t next = kFirstRows;
    const auto write = [&](int round) {
        CONCEPT* first = asked.utterances.front();
        CONCEPT* last = asked.utterances.back();
        switch (round % std::size(steps)) {
        case 0:
        case 3:
            say(next++);
            break;
        case 1: {
            const std::vector<CONCEPT*> faces = MeaningFaces(memory, m.agent);
            made.face = faces.empty() ? nullptr : faces.front();
            CONCEPT* cls = made.face ? CONCEPT::GetMainParent(made.face).parent : nullptr;
            if (cls)
                made.toClass = CONCEPT::CreateRelation(last, situation, cls, nullptr, 1.0f, 0);
            made.ownFace = memory->CreateConcept(nullptr, "utteranceSituationsFace", 0, 1.0f);
            made.toOwn = AddSituation(first, made.ownFace, 1.0f, 0);
            made.quiet = AddSituation(last, made.ownFace, 1.0f, 0);
            made.child = CONCEPT::AddParent(memory->CreateConcept(nullptr, nullptr, 0, 1.0f),
                                            asked.utterances[asked.utterances.size() / 2], 1.0f, 0);
            break;
        }
        case 2:
            if (made.face)
                INTERFACEABLE::SetName(made.face, "utteranceSituationsRenamed");
            if (made.toOwn)
                made.toOwn->data.fTruth = -1.0f;
            if (made.quiet)
                made.quiet->data.flags |= kRelationNoExpand;
            break;
        default:
            for (RELATION* r : {made.toClass, made.toOwn, made.quiet, made.child})
                if (r)
                    INTERFACEABLE::Destroy(r);
            made = {};
            break;
        }
    };
    const auto read = [&](int round) {
        std::vector<CONCEPT*> extra;
        if (made.ownFace)
            extra.push_back(made.ownFace);
        CompareSituationsRound(memory, asked, extra, steps[round % std::size(steps)], &counts);
    };
    ASSERT_TRUE(TakeTurns(memory, kRounds * static_cast<int>(std::size(steps)), write, read))
        << "a turn waited past its deadline";
    // Both answers were compared, not only one.
    EXPECT_GT(counts.held, 0);
    EXPECT_GT(counts.notHeld, 0);
}
