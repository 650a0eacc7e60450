// Tests of the words a typed sentence keeps over the generated base
// lexicon, as the recogniser tokenises it (no conjugated form made): a
// conjugated verb whose stem another verb's root contains, and a past
// participle that agrees in gender or number, stay in the sequence as their
// verb; the groups of a real sentence are analysed through their words; a
// verb form that an auxiliary writes too is the auxiliary before a past
// participle only.
#include "language/understanding/compound_past_auxiliaries.h"
#include "language/understanding/element_analysis.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_flags.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// The recogniser's look-up: no new conjugated form.
constexpr uint32_t kRecognizerFlags = WORD_ANALYSIS_t::kNoConjugatedForm;

NAMES Sequence(MEMORY* memory, const char* text)
{
    TAL::WORD_SEQUENCE sequence;
    TAL::Tokenize(memory, text, &sequence, kRecognizerFlags);
    NAMES names;
    for (int32_t i = 0; i < sequence.Count(); ++i)
        names.push_back(ElementName(sequence.words[i]));
    return names;
}

} // namespace

TEST(SentenceWords, ConjugatedVerbsAndAgreedParticiplesStay)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct {
        const char* word;
        const char* form; // the stored form the analysis falls back to
        WORD_FLAGS_t bits;
    } words[] = {
        // boiter's root "boit" contains boire's "boi".
        {"boit", "boire", bPresentInd.Or(bPers3)},
        {"bois", "boire", bPresentInd},
        {"boite", "boiter", bPresentInd},
        {"mang\xE9" "e", "manger", bPastPart.Or(bGenderF).Or(bQtyOne)},
        {"mang\xE9" "s", "manger", bPastPart.Or(bGenderM).Or(bQtyMul)},
        {"mang\xE9" "es", "manger", bPastPart.Or(bGenderF).Or(bQtyMul)},
        {"bues", "bu", bPastPart.Or(bGenderF).Or(bQtyMul)},
        {"mangeons", "manger", bPresentInd.Or(bPers1P)},
        // Typed without the accent of its stem, a verb's form is still that
        // verb's (not \xE9crier's, the root's other verb).
        {"ecrit", "\xE9" "crire", bPresentInd.Or(bPers3)},
        {"Ecris", "\xE9" "crire", bPresentInd},
        {"ecoute", "\xE9" "couter", bPresentInd},
    };
    for (const auto& w : words) {
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        TAL::SplitWords(m.memory, w.word, &analysed, kRecognizerFlags);
        ASSERT_EQ(analysed.Count(), 1) << w.word;
        const WORD_ANALYSIS_t& a = analysed[0];
        ASSERT_NE(a.pForm, nullptr) << w.word;
        EXPECT_STREQ(a.pForm->szText, w.form) << w.word;
        EXPECT_TRUE(a.Type.HasAll(w.bits.Or(bVerb))) << w.word;
    }

    struct {
        const char* text;
        NAMES expected;
    } sentences[] = {
        // "et" before a noun phrase and a conjugated verb opens a clause.
        {"Pierre mange une pomme et Marie boit de l'eau.",
         {"pierre", "manger", "WG:une+pomme", "et", "marie", "boire", "WG:de+l+eau"}},
        {"Pierre mange une pomme et Marie.", {"pierre", "manger", "WG:WG:une+pomme+et+marie"}},
        // "par" after the passive brings the agent, no place.
        {"La pomme est mang\xE9" "e par Pierre.", {"WG:la+pomme", "WG:est+manger", "pierre"}},
        {"Marie boit.", {"marie", "boire"}},
        {"Paul boite.", {"paul", "boiter"}},
    };
    for (const auto& s : sentences)
        EXPECT_EQ(Sequence(m.memory, s.text), s.expected) << s.text;
}

TEST(SentenceWords, TheGroupsOfASentenceAreAnalysedThroughTheirWords)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct ELEMENT {
        const char* name;
        uint32_t flags;
        bool group;
    };
    struct {
        const char* text;
        std::vector<ELEMENT> expected;
    } sentences[] = {
        // The agent after the passive is a word of its own.
        {"La pomme est mang\xE9" "e par Pierre.",
         {{"WG:la+pomme", TAL::ELEM_HAS_NOUN, true},
          {"WG:est+manger", TAL::ELEM_ALL_ACTIONS | TAL::ELEM_AUXILIARY_B, true},
          {"pierre", 0, false}}},
        {"Pierre mange dans le jardin.",
         {{"pierre", 0, false}, {"manger", TAL::ELEM_ALL_ACTIONS, false}, {"WG:dans+WG:le+jardin", TAL::ELEM_HAS_PREPOSITION | TAL::ELEM_HAS_NOUN, true}}},
    };
    for (const auto& s : sentences) {
        TAL::WORD_SEQUENCE sequence;
        TAL::Tokenize(m.memory, s.text, &sequence, kRecognizerFlags);
        ASSERT_EQ(sequence.Count(), static_cast<int32_t>(s.expected.size())) << s.text;
        for (int32_t i = 0; i < sequence.Count(); ++i) {
            const ELEMENT& e = s.expected[static_cast<size_t>(i)];
            TAL::ELEMENT_INFO info{};
            TAL::AnalyseElement(&info, sequence.words[i], sequence.masks[i]);
            EXPECT_EQ(ElementName(sequence.words[i]), e.name) << s.text;
            EXPECT_EQ(info.flags, e.flags) << e.name;
            EXPECT_EQ(info.firstMemberWord != nullptr, e.group) << e.name;
        }
    }
}

// The compound past is one verbal group, its auxiliary and participle: the
// negation between them ("n'a pas mang\xE9") and the subject of an inversion
// ("es-tu all\xE9") stand after the group, as they do after a simple verb.
TEST(SentenceWords, TheNegationAndAnInvertedSubjectStayOutOfTheCompoundPast)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct {
        const char* text;
        NAMES expected;
    } sentences[] = {
        {"Pierre n'a pas mang\xE9.", {"pierre", "n", "WG:a+manger", "pas"}},
        {"Tu n'es pas venu.", {"tu", "n", "WG:\xEAtre+venu", "pas"}},
        {"Je ne me suis pas lav\xE9.", {"je", "ne", "se", "WG:\xEAtre+laver", "pas"}},
        {"Es-tu all\xE9 au march\xE9 ?", {"WG:\xEAtre+aller", "tu", "WG:au+march\xE9"}},
        {"Je suis all\xE9 au march\xE9.", {"je", "WG:\xEAtre+aller", "WG:au+march\xE9"}},
    };
    for (const auto& s : sentences)
        EXPECT_EQ(Sequence(m.memory, s.text), s.expected) << s.text;
}

// "suis" is suivre's form and \xEAtre's: before a past participle (with the
// negation or a pronoun between them) it is the auxiliary of the compound
// past; before anything else it keeps the reading the analysis gave it.
TEST(SentenceWords, AVerbFormAnAuxiliaryWritesTooIsTheAuxiliaryBeforeAParticiple)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct {
        const char* text;
        int32_t word;          // the verb form's position
        const char* form;      // its form's text after the pass
        WORD_FLAGS_t bits;     // bits its mask must hold
    } cases[] = {
        {"je suis all\xE9", 1, "\xEAtre", bPresentInd.Or(bPers1)},
        {"je suis lav\xE9", 1, "\xEAtre", bPresentInd.Or(bPers1)},
        {"je me suis lav\xE9", 2, "\xEAtre", bPresentInd.Or(bPers1)},
        {"je ne suis pas venu", 2, "\xEAtre", bPresentInd.Or(bPers1)},
        // No participle after it: the word stays suivre's.
        {"je suis Pierre", 1, "suivre", bPresentInd},
        {"je suis le chien", 1, "suivre", bPresentInd},
        {"je suis", 1, "suivre", bPresentInd},
        // A noun between them ends the search.
        {"je suis Pierre venu", 1, "suivre", bPresentInd},
        // The auxiliary's own forms stay as they are.
        {"il a mang\xE9", 1, "a", bPresentInd.Or(bPers3)},
        {"elle est venue", 1, "est", bPresentInd.Or(bPers3)},
    };
    for (const auto& c : cases) {
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        TAL::SplitWords(m.memory, c.text, &analysed, kRecognizerFlags);
        TAL::ReadAuxiliariesBeforeParticiples(m.memory, &analysed);
        ASSERT_GT(analysed.Count(), c.word) << c.text;
        const WORD_ANALYSIS_t& a = analysed[c.word];
        ASSERT_NE(a.pForm, nullptr) << c.text;
        EXPECT_STREQ(a.pForm->szText, c.form) << c.text;
        EXPECT_TRUE(a.Type.HasAll(c.bits.Or(bVerb))) << c.text;
    }
}
