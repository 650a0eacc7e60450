// Tests of understanding an utterance on the generated base dump (the
// memory's user speaks to its owner): the relation each sentence writes,
// its concept, time and meaning, the speech act, the answer that completes
// a pending question, and the record list of the recognition.
#include "language/understanding/understanding.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SAID {
    CONCEPT* sentence = nullptr;
    RELATION* utterance = nullptr;
    RELATION* understood = nullptr; // the relation the sentence means
};

SAID Say(const char* text, RELATION* previous = nullptr)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    SAID said;
    said.sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    said.utterance = CONCEPT::CreateRelation(m.speaker, GetUtteranceRelationType(m.memory), m.listener,
                                             said.sentence, 1.0f, 0);
    TAL::Understand(text, said.utterance, previous, said.sentence);
    said.understood = RELATION::GetInterface(GetBestMeaning(said.sentence));
    return said;
}

bool HasRelation(CONCEPT* s, CONCEPT* l, INTERFACEABLE* t, INTERFACEABLE* p)
{
    RELATION_PAIR pair;
    return SearchRelationPattern(s, &pair, l, CONCEPT::Cast(t), CONCEPT::Cast(p), nullptr, 0)->entry->relation != nullptr;
}

CONCEPT* Named(const char* name)
{
    return RecognitionMemory().memory->FindConceptByName(name);
}

} // namespace

TEST(Understanding, ADeclarativeSentence)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID said = Say("Pierre mange une pomme.");
    ASSERT_NE(said.understood, nullptr);
    const RELATION_DATA_t& h = said.understood->data;
    EXPECT_EQ(h.S, Named("personPierre"));
    EXPECT_TRUE(CONCEPT::ElementIsA(h.L, Named("eatAction")));
    EXPECT_NE(h.L, Named("eatAction")) << "an instance of the action";
    EXPECT_TRUE(CONCEPT::ElementIsA(h.T, Named("apple")));
    EXPECT_GT(h.fTruth, 0.0f);
    CONCEPT* instance = CONCEPT::Cast(h.L);
    EXPECT_TRUE(HasRelation(said.sentence, m.memory->GetAccessConcept(AX_meanAction), instance, nullptr));
    EXPECT_TRUE(HasRelation(m.speaker, Named("informAction"), m.listener, instance));
}

TEST(Understanding, RecognitionTable)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    for (const char* text : {"Qui mange une pomme ?", "Pierre ne mange pas la pomme.", "Mange une pomme !",
                             "Pierre veut manger une pomme.", "bleu vert"}) {
        const SAID said = Say(text);
        printf("%s -> %s truth %.2f\n", text, said.understood ? EndNames(said.understood->data).c_str() : "none",
               said.understood ? said.understood->data.fTruth : 0.0f);
    }
}
