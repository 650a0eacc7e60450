// Tests of the plural and feminine forms a generated sentence gives its
// words: nouns in "s", "x" and "aux" with their exception lists, words that
// never change, the feminine of nouns with both genders and of nouns in
// "eur", the agreement of adjectives and participles, and infinitives left
// alone. The base forms are stand-alone records: inflection reads only a
// form's text, mask and suffix.
#include "language/generation/generated_sentence.h"

#include "language/understanding/word_flags.h"
#include "language/understanding/word_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const WORD_FLAGS_t kPlural = bPers3P;
const WORD_FLAGS_t kSingular = bPers3;
const WORD_FLAGS_t kFeminine = bGenderF;
const WORD_FLAGS_t kMasculine = bGenderM;

struct BASE_FORM {
    WORD_SUFFIX eur{nullptr, "eur", bNoun};
    ASSOCIATION form{nullptr};

    BASE_FORM(const char* text, WORD_FLAGS_t mask, bool agentSuffix = false)
    {
        std::snprintf(form.szText, sizeof form.szText, "%s", text);
        form.Type = mask;
        form.pSuffix = agentSuffix ? &eur : nullptr;
    }
    ~BASE_FORM() { form.pSuffix = nullptr; }
    std::string Inflect(WORD_FLAGS_t asked, GENERATED_SENTENCE* sentence = nullptr, int32_t group = -1)
    {
        GENERATED_WORD word;
        word.SetText(form.szText);
        GENERATED_SENTENCE::InflectWord(sentence, &form, &word, group, asked);
        return word.szText;
    }
};

} // namespace

TEST(WordInflection, NounsInThePluralAndTheFeminine)
{
    const WORD_FLAGS_t noun = bNoun.Or(kMasculine);
    const WORD_FLAGS_t bothGenders = bNoun.Or(kMasculine).Or(kFeminine);
    struct {
        const char* text;
        WORD_FLAGS_t mask;
        WORD_FLAGS_t asked;
        const char* expected;
        bool agent;
    } cases[] = {
        {"pneu", noun, kPlural, "pneus", false},
        {"bleu", noun, kPlural, "bleus", false},
        {"\xE9meu", noun, kPlural, "\xE9meus", false},
        {"cheveu", noun, kPlural, "cheveux", false},
        {"tuyau", noun, kPlural, "tuyaux", false},
        {"bijou", noun, kPlural, "bijoux", false},
        {"chou", noun, kPlural, "choux", false},
        {"trou", noun, kPlural, "trous", false},
        {"cheval", noun, kPlural, "chevaux", false},
        {"travail", noun, kPlural, "travaux", false},
        {"vantail", noun, kPlural, "vantaux", false},
        {"vitrail", noun, kPlural, "vitraux", false},
        {"d\xE9tail", noun, kPlural, "d\xE9tails", false},
        {"festival", noun, kPlural, "festivals", false},
        {"carnaval", noun, kPlural, "carnavals", false},
        {"cheval", noun, kSingular, "cheval", false},
        {"prix", noun, kPlural, "prix", false},
        {"souris", noun, kPlural, "souris", false},
        {"nez", noun, kPlural, "nez", false},
        {"chat", bNoun.Or(bInvariable), kPlural, "chat", false},
        {"chat", noun, kPlural.Or(kFeminine), "chats", false},       // masculine only: no feminine ending
        {"ami", bothGenders, kSingular.Or(kFeminine), "amie", false},
        {"ami", bothGenders, kPlural.Or(kFeminine), "amies", false},
        {"ami", bothGenders, kPlural.Or(kMasculine), "amis", false},
        {"chanteur", bothGenders, kSingular.Or(kFeminine), "chanteuse", true},
        {"chanteur", bothGenders, kPlural.Or(kFeminine), "chanteuses", true},
        {"chanteur", bothGenders, kPlural.Or(kMasculine), "chanteurs", true},
    };
    for (const auto& c : cases) {
        BASE_FORM base(c.text, c.mask, c.agent);
        EXPECT_EQ(base.Inflect(c.asked), c.expected) << c.text << " " << WORD_FLAGS_t::ToText(c.asked, 0);
    }
}

TEST(WordInflection, AdjectivesAndParticiplesAgreeInfinitivesDoNot)
{
    struct {
        const char* text;
        WORD_FLAGS_t mask;
        WORD_FLAGS_t asked;
        const char* expected;
    } cases[] = {
        {"grand", bAdjective, kSingular.Or(kFeminine), "grande"},
        {"grand", bAdjective, kPlural.Or(kFeminine), "grandes"},
        {"grand", bAdjective, kPlural.Or(kMasculine), "grands"},
        {"grand", bAdjective, kSingular.Or(kMasculine), "grand"},
        {"rouge", bAdjective, kSingular.Or(kFeminine), "rouge"},
        {"rouge", bAdjective, kPlural.Or(kFeminine), "rouges"},
        {"chant\xE9", bVerb.Or(bPastPart), kPlural.Or(kFeminine), "chant\xE9" "es"},
        {"chanter", bVerb.Or(bInfinitive), kPlural.Or(kFeminine), "chanter"},
        {"vite", bAdverb, kPlural.Or(kFeminine), "vite"},
    };
    for (const auto& c : cases) {
        BASE_FORM base(c.text, c.mask);
        EXPECT_EQ(base.Inflect(c.asked), c.expected) << c.text << " " << WORD_FLAGS_t::ToText(c.asked, 0);
    }
}

TEST(WordInflection, TextsStayWithinTheirSize)
{
    const std::string long46(46, 'a');
    BASE_FORM base((long46 + "l").c_str(), bNoun);
    const std::string plural = base.Inflect(kPlural);
    EXPECT_EQ(plural.size(), 47u) << "cut to 47 characters";
    EXPECT_EQ(plural.substr(44), "aau");
    GENERATED_WORD word;
    word.SetText(std::string(60, 'b').c_str());
    EXPECT_EQ(std::strlen(word.szText), 47u);
}
