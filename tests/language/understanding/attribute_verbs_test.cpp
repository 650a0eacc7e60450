// Tests of the form the attribute's verb shares with another verb ("suis",
// \xEAtre's and suivre's): which verb the words after it ask for.
#include "base_memory.h"

#include "language/understanding/attribute_verbs.h"
#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kTypedSentenceFlags = WORD_ANALYSIS_t::kNoConjugatedForm;

const WORD_ANALYSIS_t* SuisOf(const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed)
{
    for (int32_t i = 0; i < analysed.Count(); ++i)
        if (std::strcmp(analysed[i].szText, "suis") == 0)
            return &analysed[i];
    return nullptr;
}

} // namespace

// Each sentence's "suis" read as \xEAtre or as suivre, as a French reader
// reads it.
TEST(AttributeVerbs, TheWordsAfterTheFormChooseTheVerb)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("AttributeVerbs");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* sentence;
        bool attribute; // read as \xEAtre
    } cases[] = {
        // An adjective, adverbs between or not.
        {"je suis grand", true},
        {"je suis heureuse", true},
        {"je suis tr\xE8s grand", true},
        {"je ne suis pas grand", true},
        {"je suis petit et gentil", true},
        // An adjective written like another verb's present (ils content).
        {"je suis content", true},
        {"je ne suis pas content", true},
        // A place.
        {"je suis \xE0 la maison", true},
        {"je suis dans la cuisine", true},
        {"je ne suis pas \xE0 la maison", true},
        {"je suis ici", true},
        // A noun without a determiner: the subject's trade.
        {"je suis m\xE9" "decin", true},
        // An indefinite article: one of a kind, as the trade without one.
        {"je suis un gar\xE7on", true},
        {"je suis une fille", true},
        {"je suis un m\xE9" "decin", true},
        {"je ne suis pas un m\xE9" "decin", true},
        // A definite article: the one followed, as French readers take it
        // first.
        {"je suis le chien", false},
        {"je suis la fille", false},
        {"je ne suis pas les enfants", false},
        // A past participle: the compound tense's auxiliary.
        {"je suis all\xE9 au march\xE9", true},
        // A name with its place, an object pronoun before the form.
        {"je suis marie dans la rue", false},
        {"je te suis", false},
        {"je ne te suis pas", false},
        {"tu me suis", false},
    };
    for (const auto& c : cases) {
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        TAL::SplitWords(memory.get(), c.sentence, &analysed, kTypedSentenceFlags);
        TAL::ReadAuxiliariesBeforeParticiples(memory.get(), &analysed);
        TAL::ReadAttributeVerbsBeforeAttributes(memory.get(), &analysed);
        const WORD_ANALYSIS_t* word = SuisOf(analysed);
        ASSERT_NE(word, nullptr) << c.sentence;
        ASSERT_NE(word->pForm, nullptr) << c.sentence;
        EXPECT_TRUE(word->Type.Shares(bVerb)) << c.sentence;
        EXPECT_EQ(TAL::IsCompoundAuxiliary(memory.get(), word->pForm), c.attribute) << c.sentence;
    }
}
