// Tests of the plural and feminine forms a generated sentence gives its
// words: nouns in "s", "x" and "aux" with their exception lists, words that
// never change, the feminine of nouns with both genders and of nouns in
// "eur", the agreement of adjectives and participles, the adjectives' own
// feminines and plurals, and infinitives left alone. The base forms are
// stand-alone records: inflection reads only a form's text, mask and suffix.
#include "language/generation/generated_sentence.h"

#include "language/generation/adjective_forms.h"
#include "language/understanding/noun_table.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks inflection at two levels. The noun, agreement and length cases build a base form, copy
// its text into a generated word, let the static inflection rewrite that word and compare the text
// left in it. The adjective cases skip both objects and ask for one masculine adjective's form
// straight into a character buffer. That second path also reads the process-wide noun table, so
// its test runs every row with the table and then most of them again with the table taken out.
// Number is asked for through the third-person flags, singular or plural, and gender is joined to
// it with Or.
const WORD_FLAGS_t kPlural = bPers3P;
const WORD_FLAGS_t kSingular = bPers3;
const WORD_FLAGS_t kFeminine = bGenderF;
const WORD_FLAGS_t kMasculine = bGenderM;

struct BASE_FORM {
    // Stands in for the suffix record of nouns in "eur". It belongs to the fixture and not to the
    // form, which only points at it.
    WORD_SUFFIX eur{nullptr, "eur", bNoun};
    ASSOCIATION form{nullptr};

    // Text longer than the form's array is cut by snprintf, which still ends it with a zero. The
    // suffix is linked only on request, so that "chanteur" can be tried as a noun built on "eur"
    // while other nouns carry no suffix.
    BASE_FORM(const char* text, WORD_FLAGS_t mask, bool agentSuffix = false)
    {
        std::snprintf(form.szText, sizeof form.szText, "%s", text);
        form.Type = mask;
        form.pSuffix = agentSuffix ? &eur : nullptr;
    }
    // Unlinks the suffix before the members are destroyed, so the form's own destruction never
    // meets a pointer to a record it doesn't own.
    ~BASE_FORM() { form.pSuffix = nullptr; }
    // Each call starts again from the base text in a fresh word, so one result can't leak into the
    // next. With the defaults, no sentence and group -1, the answer rests on the form and the
    // asked flags alone.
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
        // The genders a noun can have, as opposed to the one asked for. "chat" is masculine only,
        // so asking for feminine plural gives just "chats", while "ami" has both and gives
        // "amies".
        WORD_FLAGS_t mask;
        WORD_FLAGS_t asked;
        const char* expected;
        // Links the "eur" suffix, with which "chanteur" becomes "chanteuse" and not a form with a
        // plain added e.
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
        // The word class decides whether anything changes. "chant\xE9" and "chanter" both carry
        // the verb flag, yet only the past participle takes "es"; the infinitive and the adverb
        // keep their text even when feminine plural is asked.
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
    // The base is 46 a's and an l, 47 characters ending in "al". Its plural trades the l for "ux",
    // which makes 48, one more than a word keeps.
    const std::string long46(46, 'a');
    BASE_FORM base((long46 + "l").c_str(), bNoun);
    const std::string plural = base.Inflect(kPlural);
    EXPECT_EQ(plural.size(), 47u) << "cut to 47 characters";
    // Characters 44 to 46 are the last two a's and the u: the x is what was cut, which shows that
    // the "aux" ending was applied before the cut.
    EXPECT_EQ(plural.substr(44), "aau");
    GENERATED_WORD word;
    word.SetText(std::string(60, 'b').c_str());
    // Setting a text directly obeys the same limit: 60 characters go in and 47 stay.
    EXPECT_EQ(std::strlen(word.szText), 47u);
}

TEST(WordInflection, AdjectivesTakeTheirOwnFeminineAndPlural)
{
    // Each adjective's four forms as French writes them; "table" marks a
    // feminine no rule of the ending chooses alone (-teur gives -trice or
    // -teuse, -eur -eure or -euse): the dictionary's forms decide.
    struct {
        const char* masculine;
        // Accented letters are single bytes written as hex escapes. A literal is split after the
        // escape when the next letter is itself a hex digit, as in "s\xE8" "che", because the
        // compiler would otherwise read the c as part of the escape.
        const char* feminine;
        const char* masculinePlural;
        const char* femininePlural;
        bool table;
    } cases[] = {
        {"blanc", "blanche", "blancs", "blanches", false},
        {"sec", "s\xE8" "che", "secs", "s\xE8" "ches", false},
        {"public", "publique", "publics", "publiques", false},
        {"frais", "fra\xEE" "che", "frais", "fra\xEE" "ches", false},
        {"long", "longue", "longs", "longues", false},
        {"doux", "douce", "doux", "douces", false},
        {"gros", "grosse", "gros", "grosses", false},
        {"gris", "grise", "gris", "grises", false},
        {"bon", "bonne", "bons", "bonnes", false},
        {"gentil", "gentille", "gentils", "gentilles", false},
        {"ancien", "ancienne", "anciens", "anciennes", false},
        {"cruel", "cruelle", "cruels", "cruelles", false},
        {"pareil", "pareille", "pareils", "pareilles", false},
        {"net", "nette", "nets", "nettes", false},
        {"complet", "compl\xE8te", "complets", "compl\xE8tes", false},
        {"cher", "ch\xE8re", "chers", "ch\xE8res", false},
        {"premier", "premi\xE8re", "premiers", "premi\xE8res", false},
        {"heureux", "heureuse", "heureux", "heureuses", false},
        {"faux", "fausse", "faux", "fausses", false},
        {"neuf", "neuve", "neufs", "neuves", false},
        {"vif", "vive", "vifs", "vives", false},
        {"vieux", "vieille", "vieux", "vieilles", false},
        {"beau", "belle", "beaux", "belles", false},
        {"nouveau", "nouvelle", "nouveaux", "nouvelles", false},
        {"fou", "folle", "fous", "folles", false},
        {"national", "nationale", "nationaux", "nationales", false},
        {"bleu", "bleue", "bleus", "bleues", false},
        {"rouge", "rouge", "rouges", "rouges", false},
        {"petit", "petite", "petits", "petites", false},
        {"noir", "noire", "noirs", "noires", false},
        {"meilleur", "meilleure", "meilleurs", "meilleures", false},
        {"trompeur", "trompeuse", "trompeurs", "trompeuses", true},
        {"cr\xE9" "ateur", "cr\xE9" "atrice", "cr\xE9" "ateurs", "cr\xE9" "atrices", true},
    };
    SetNounTableFile(BREVANTA_NOUN_TABLE);
    // Without a loaded table the first pass would repeat the second, and the rows that need the
    // dictionary would have nothing to decide them.
    ASSERT_NE(GetNounTable(), nullptr);
    const auto form = [](const char* masculine, bool feminine, bool plural) {
        char said[GENERATED_WORD::kTextMax + 1];
        AdjectiveForm(masculine, feminine, plural, said, sizeof said);
        return std::string(said);
    };
    // With the dictionary's forms, then by the rules and the listed forms
    // alone, as without the table.
    for (const bool withTable : {true, false}) {
        // Taking the table out hands back the one in place, kept here so it can be put back. In
        // the first pass nothing is exchanged and this stays null.
        const NOUN_TABLE* held = withTable ? nullptr : ExchangeNounTable(nullptr);
        for (const auto& c : cases) {
            // "trompeur" and "cr\xE9" "ateur" are left out of the second pass, but "meilleur" is
            // not: its "meilleure" must come out without the dictionary too.
            if (c.table && !withTable)
                continue;
            EXPECT_EQ(form(c.masculine, false, false), c.masculine) << c.masculine << " table " << withTable;
            EXPECT_EQ(form(c.masculine, true, false), c.feminine) << c.masculine << " table " << withTable;
            EXPECT_EQ(form(c.masculine, false, true), c.masculinePlural) << c.masculine << " table " << withTable;
            EXPECT_EQ(form(c.masculine, true, true), c.femininePlural) << c.masculine << " table " << withTable;
        }
        // The table is shared by the whole process, so later tests would run without it if it
        // weren't restored. The checks above are EXPECTs, which don't leave the function on
        // failure, so this line is still reached.
        if (!withTable)
            ExchangeNounTable(held);
    }
}

TEST(WordInflection, AnAdjectiveFormCutToItsBuffer)
{
    // Room for five characters and the ending zero. The full form is "nouvelles", so "nouve" shows
    // that the stem was already changed when the text was cut; a cut "nouveau" would also begin
    // this way, but the full forms are checked in the test above.
    char said[6];
    AdjectiveForm("nouveau", true, true, said, sizeof said);
    EXPECT_STREQ(said, "nouve");
}
