// Tests of the nouns and adjectives on the built base dump, as a typed
// sentence's words are analysed: every plural and feminine form of the
// nouns and adjectives of hunspell-fr analyses to its base form with its
// gender and number. The expected forms are worked out from the
// dictionary's own files (hunspell_noun_forms.h), not from the table the
// build ships.
#include "base_memory.h"
#include "hunspell_noun_forms.h"
#include "row_spread.h"

#include "core/key_text.h"
#include "core/text_encoding.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_concepts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The tokeniser's analysis flags: no conjugated form is stored.
constexpr uint32_t kNounSentenceFlags = WORD_ANALYSIS_t::kNoConjugatedForm;

//-------------------------------------------------------------------------
// Checking an analysis
//-------------------------------------------------------------------------

// The analysed form is the base, or one of its sources is.
bool ReadAsBaseForm(ASSOCIATION* form, const std::string& base)
{
    if (!form)
        return false;
    if (base == form->szText)
        return true;
    for (ASSOCIATION* source : form->aSources)
        if (base == source->szText)
            return true;
    return false;
}

bool NounMaskHolds(WORD_FLAGS_t mask, const EXPECTED_NOUN& e)
{
    if (!mask.Shares(e.noun ? bNoun : bAdjective))
        return false;
    for (char g : e.genders)
        if (!mask.Shares(g == 'm' ? bGenderM : bGenderF))
            return false;
    for (char n : e.numbers)
        if (!mask.Shares(n == 's' ? bQtyOne : bQtyMul))
            return false;
    return true;
}

std::string DescribeNounReading(ASSOCIATION* form, const WORD_ANALYSIS_t& a)
{
    std::string sources;
    if (form)
        for (ASSOCIATION* source : form->aSources)
            sources += std::string(" ") + source->szText;
    char text[256];
    std::snprintf(text, sizeof text, "form %s (sources%s), mask %016llx", form ? form->szText : "-", sources.c_str(),
                  static_cast<unsigned long long>(a.Type.Bits()));
    return text;
}

} // namespace

// Every plural and every feminine form of the dictionary's nouns and
// adjectives, analysed in one memory as a sentence's words are, reads as
// one of its lemmas with that reading's class, gender and number. A form
// that is also a verb's form (avions, fatigu\xE9" "es) may keep the verb's
// reading: it is counted apart, and scored as not read as its noun. Under
// the sanitizers the forms analysed are a spread of every kind
// (row_spread.h).
TEST(BaseNounAnalysis, EveryPluralAndFeminineFormAnalysesToItsBaseForm)
{
    const HUNSPELL_NOUN_FORMS& dictionary = HunspellNounForms();
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("NounForms");
    MEMORY_LOCK lock(memory.get());
    // The forms asked of and their kinds: their last three letters, whether
    // they are written with letters beyond ASCII, whether they are also a
    // verb's form, and the affix rules that make them with their classes,
    // genders and numbers.
    std::vector<std::pair<const std::string*, std::string>> asked;
    for (const auto& [text, readings] : dictionary.forms) {
        bool askedForm = false;
        std::string kind = text.substr(text.size() < 3 ? 0 : text.size() - 3);
        kind += std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }) ? " accented" : "";
        kind += dictionary.verbForms.count(text) ? " verb" : "";
        for (const EXPECTED_NOUN& e : readings) {
            askedForm = askedForm || ((e.numbers == "p" || e.genders == "f") && e.base != text);
            kind += " " + e.rule + (e.noun ? "n" : "a") + e.genders + e.numbers + (e.base == text ? "=" : "");
        }
        if (askedForm)
            asked.emplace_back(&text, kind);
    }
    // A form taken that is also another form's base (pieux, of pieuse and
    // of pieu) runs with the forms of that base: the base made for a form
    // read before it (pieuse) is in the memory when it comes.
    ROW_SPREAD spread;
    const std::vector<bool> run = spread.Choose(asked, FormsOfBases(asked));
    // Each form run counts for the forms of its kind (row_spread.h).
    int32_t analysed = 0;
    double checked = 0, right = 0, verbs = 0;
    std::string report;
    for (size_t i = 0; i < asked.size(); ++i) {
        if (!run[i])
            continue;
        const auto& [text, kind] = asked[i];
        const double weight = spread.Weight(kind);
        const std::vector<EXPECTED_NOUN>& readings = dictionary.forms.at(*text);
        ++analysed;
        checked += weight;
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), text->c_str(), kNounSentenceFlags, &analysis);
        bool ok = false;
        for (const EXPECTED_NOUN& e : readings)
            ok = ok || (ReadAsBaseForm(form, e.base) && NounMaskHolds(analysis.Type, e));
        if (ok) {
            right += weight;
            continue;
        }
        if (analysis.Type.Shares(bVerb))
            verbs += weight;
        if (report.size() < 4000)
            report += *text + " (" + readings.front().base + "): " + DescribeNounReading(form, analysis) + "\n";
    }
    std::printf("plural and feminine forms of hunspell-fr's nouns and adjectives read as their base form: %.0f of %.0f "
                "(%.2f %%); %.0f of the others read as a verb's form; %d forms analysed of %zu (%s), %zu kinds\n",
                right, checked, checked ? 100.0 * right / checked : 0.0, verbs, analysed, asked.size(),
                spread.Whole() ? "every one" : "a spread, each counting for its kind", spread.Kinds());
    EXPECT_GT(checked, 50000) << "the plural and feminine forms of about 68,000 entries";
    if (spread.Whole()) {
        EXPECT_EQ(static_cast<size_t>(analysed), asked.size());
    }
    EXPECT_GE(right * 100, checked * 98) << right << " of " << checked << "\n" << report;
}

// Everyday plural and feminine forms, each read as its masculine or
// singular base with its gender and number; the words of a ligature so in
// both their spellings.
TEST(BaseNounAnalysis, EverydayFormsAnalyseToTheirBaseForm)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("EverydayNouns");
    MEMORY_LOCK lock(memory.get());
    const WORD_FLAGS_t mp = bGenderM.Or(bQtyMul), fs = bGenderF.Or(bQtyOne), fp = bGenderF.Or(bQtyMul),
                       ms = bGenderM.Or(bQtyOne);
    struct {
        const char* word;
        const char* base;
        WORD_FLAGS_t mask;
    } cases[] = {
        {"chevaux", "cheval", bNoun.Or(mp)},
        {"travaux", "travail", bNoun.Or(mp)},
        {"journaux", "journal", bNoun.Or(mp)},
        {"bijoux", "bijou", bNoun.Or(mp)},
        {"neveux", "neveu", bNoun.Or(mp)},
        {"voitures", "voiture", bNoun.Or(fp)},
        {"maisons", "maison", bNoun.Or(fp)},
        {"portes", "porte", bNoun.Or(fp)},
        {"chattes", "chat", bNoun.Or(fp)},
        {"actrices", "acteur", bNoun.Or(fp)},
        {"disciples", "disciple", bNoun.Or(bQtyMul)},
        // The dictionary gives yeux as a lemma of its own, not as a form of
        // \x9C" "il.
        {"yeux", "yeux", bNoun.Or(mp)},
        {"belles", "beau", bAdjective.Or(fp)},
        {"belle", "beau", bAdjective.Or(fs)},
        {"bel", "beau", bAdjective.Or(ms)},
        {"nouvelles", "nouveau", bAdjective.Or(fp)},
        {"vieille", "vieux", bAdjective.Or(fs)},
        {"heureuses", "heureux", bAdjective.Or(fp)},
        {"grandes", "grand", bAdjective.Or(fp)},
        {"gentille", "gentil", bAdjective.Or(fs)},
        {"blanches", "blanc", bAdjective.Or(fp)},
        {"longue", "long", bAdjective.Or(fs)},
        {"s\xE8" "ches", "sec", bAdjective.Or(fp)},
        {"douce", "doux", bAdjective.Or(fs)},
        // An adjective the lexicon stores, whose feminine is also a noun of
        // its own (la fra\xEE" "che): read as the adjective.
        {"fra\xEE" "che", "frais", bAdjective.Or(fs)},
        {"fra\xEE" "ches", "frais", bAdjective.Or(fp)},
        {"grosse", "gros", bAdjective.Or(fs)},
        {"bonnes", "bon", bAdjective.Or(fp)},
        {"anciennes", "ancien", bAdjective.Or(fp)},
        {"folle", "fou", bAdjective.Or(fs)},
        {"fous", "fou", bAdjective.Or(mp)},
        {"neuve", "neuf", bAdjective.Or(fs)},
        {"vieil", "vieux", bAdjective.Or(ms)},
        {"vieilles", "vieux", bAdjective.Or(fp)},
        {"nouvel", "nouveau", bAdjective.Or(ms)},
        {"nouveaux", "nouveau", bAdjective.Or(mp)},
        {"beaux", "beau", bAdjective.Or(mp)},
        {"m\xE8" "res", "m\xE8" "re", bNoun.Or(fp)},
        // The dictionary writes c\x9C" "ur, s\x9C" "ur, \x9C" "uf with the
        // ligature, and people type them both ways.
        {"c\x9C" "ur", "c\x9C" "ur", bNoun.Or(ms)},
        {"coeur", "c\x9C" "ur", bNoun.Or(ms)},
        {"c\x9C" "urs", "c\x9C" "ur", bNoun.Or(mp)},
        {"coeurs", "c\x9C" "ur", bNoun.Or(mp)},
        {"s\x9C" "ur", "s\x9C" "ur", bNoun.Or(fs)},
        {"soeur", "s\x9C" "ur", bNoun.Or(fs)},
        {"soeurs", "s\x9C" "ur", bNoun.Or(fp)},
        {"\x9C" "uf", "\x9C" "uf", bNoun.Or(ms)},
        {"oeufs", "\x9C" "uf", bNoun.Or(mp)},
        {"\x9C" "uvres", "\x9C" "uvre", bNoun.Or(bQtyMul)},
        {"oeuvres", "\x9C" "uvre", bNoun.Or(bQtyMul)},
        {"v\x9C" "ux", "v\x9C" "u", bNoun.Or(mp)},
        {"voeux", "v\x9C" "u", bNoun.Or(mp)},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), c.word, kNounSentenceFlags, &analysis);
        ASSERT_NE(form, nullptr) << c.word;
        EXPECT_TRUE(ReadAsBaseForm(form, c.base)) << c.word << " -> " << c.base << ": " << DescribeNounReading(form, analysis);
        EXPECT_TRUE(analysis.Type.HasAll(c.mask)) << c.word << ": " << DescribeNounReading(form, analysis);
    }
}

// A plural or feminine noun or adjective that is also a verb's form keeps
// both readings: its form has the base form and the infinitive as sources,
// and its mask both the noun's gender and number and the verb's tense and
// person.
TEST(BaseNounAnalysis, ANounThatIsAlsoAVerbFormKeepsBothReadings)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("NounsAndVerbs");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* word;
        const char* base;
        WORD_FLAGS_t nounMask;
        const char* verb;
        WORD_FLAGS_t verbMask;
    } cases[] = {
        // les aides / tu aides
        {"aides", "aide", bNoun.Or(bQtyMul), "aider", bPresentInd.Or(bPers2)},
        // les alarmes / tu alarmes
        {"alarmes", "alarme", bNoun.Or(bGenderF).Or(bQtyMul), "alarmer", bPresentInd.Or(bPers2)},
        // des feuilles s\xE8" "ches / tu s\xE8" "ches
        {"s\xE8" "ches", "sec", bAdjective.Or(bGenderF).Or(bQtyMul), "s\xE9" "cher", bPresentInd.Or(bPers2)},
        // les portes / tu portes: the plural of a noun the lexicon stores
        {"portes", "porte", bNoun.Or(bGenderF).Or(bQtyMul), "porter", bPresentInd.Or(bPers2)},
        {"voitures", "voiture", bNoun.Or(bGenderF).Or(bQtyMul), "voiturer", bPresentInd.Or(bPers2)},
        // les pr\xE9" "venus / je vous ai pr\xE9" "venus
        {"pr\xE9" "venus", "pr\xE9" "venu", bNoun.Or(bGenderM).Or(bQtyMul), "pr\xE9" "venir", bPastPart},
        // les fermes / tu fermes
        {"fermes", "ferme", bQtyMul, "fermer", bPresentInd.Or(bPers2)},
        // une voiture ch\xE8re / il ch\xE8re: the verb's form is one the
        // lexicon stores, its accent being none of the conjugation's rules;
        // its tense and person are the stored form's, not asked here
        {"ch\xE8" "re", "cher", bAdjective.Or(bGenderF).Or(bQtyOne), "ch\xE9" "rer", WORD_FLAGS_t{}},
        {"ch\xE8" "res", "cher", bAdjective.Or(bGenderF).Or(bQtyMul), "ch\xE9" "rer", WORD_FLAGS_t{}},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), c.word, kNounSentenceFlags, &analysis);
        ASSERT_NE(form, nullptr) << c.word;
        const std::string seen = DescribeNounReading(form, analysis);
        EXPECT_TRUE(ReadAsBaseForm(form, c.base)) << c.word << " -> " << c.base << ": " << seen;
        EXPECT_TRUE(ReadAsBaseForm(form, c.verb)) << c.word << " -> " << c.verb << ": " << seen;
        EXPECT_TRUE(analysis.Type.HasAll(c.nounMask.Or(c.verbMask).Or(bVerb))) << c.word << ": " << seen;
        // Read again, the word finds the form its first reading made.
        WORD_ANALYSIS_t again;
        ASSOCIATION* formAgain = AnalyseWord(memory.get(), c.word, kNounSentenceFlags, &again);
        EXPECT_EQ(formAgain, form) << c.word;
        EXPECT_EQ(DescribeNounReading(formAgain, again), seen) << c.word;
    }
}

// An agreed participle that the dictionary also has as a noun of its own
// keeps the verb's reading: Marie est all\xE9" "e \xE0 l'\xE9" "cole.
TEST(BaseNounAnalysis, AnAgreedParticipleKeepsTheVerbsReading)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("AgreedParticiples");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* word;
        const char* verb;
    } cases[] = {
        {"all\xE9" "e", "aller"},
        {"all\xE9" "es", "aller"},
        {"venue", "venir"},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), c.word, kNounSentenceFlags, &analysis);
        ASSERT_NE(form, nullptr) << c.word;
        const std::string seen = DescribeNounReading(form, analysis);
        EXPECT_TRUE(ReadAsBaseForm(form, c.verb)) << c.word << " -> " << c.verb << ": " << seen;
        EXPECT_TRUE(analysis.Type.HasAll(bVerb.Or(bPastPart))) << c.word << ": " << seen;
    }
}

// A form read from the table is the same word whatever was read before it:
// the plural read before or after its singular and its feminine.
TEST(BaseNounAnalysis, TheOrderOfTheFormsChangesNoResult)
{
    const std::vector<std::string> words = {"chevaux", "cheval", "belles", "beau", "bel", "belle",
                                            "heureuses", "heureux", "chattes", "chatte", "chat", "actrices",
                                            "ch\xE8" "res", "cher", "ch\xE8" "re"};
    auto analyseAll = [&words](bool reversed) {
        std::unique_ptr<MEMORY> memory = MakeBaseMemory("NounOrder");
        MEMORY_LOCK lock(memory.get());
        std::map<std::string, std::string> results;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[reversed ? words.size() - 1 - i : i];
            WORD_ANALYSIS_t analysis;
            ASSOCIATION* form = AnalyseWord(memory.get(), word.c_str(), kNounSentenceFlags, &analysis);
            results[word] = DescribeNounReading(form, analysis) + ", root " + (analysis.pRoot ? analysis.pRoot->szText : "-");
        }
        return results;
    };
    const auto forward = analyseAll(false);
    const auto backward = analyseAll(true);
    for (const std::string& word : words)
        EXPECT_EQ(forward.at(word), backward.at(word)) << word;
}

// Every form of the dictionary's nouns and adjectives written with a letter
// beyond the French accents (a ligature, a diaeresis on u, o, a or y, a
// tilde, a ring), typed in a sentence, is one word as written, and reads as
// one of its lemmas; a form with a ligature reads so when typed spelt out
// too.
TEST(BaseNounAnalysis, EveryFormWithAnUncommonLetterIsOneWordAndReadsItsBase)
{
    const HUNSPELL_NOUN_FORMS& dictionary = HunspellNounForms();
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("UncommonLetters");
    MEMORY_LOCK lock(memory.get());
    const std::string uncommon = "\x9C\xE6\xFC\xF6\xE4\xE5\xF1\xFF";
    int32_t checked = 0, right = 0, spelt = 0, speltRight = 0;
    std::string report;
    auto reads = [&](const std::string& typed, const std::vector<EXPECTED_NOUN>& readings) {
        TAL::WORD_LIST list;
        TAL::NormaliseAndSplit(typed.c_str(), &list);
        if (list.words.count != 1)
            return false;
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), list.words[0], kNounSentenceFlags, &analysis);
        bool ok = false;
        for (const EXPECTED_NOUN& e : readings)
            ok = ok || ReadAsBaseForm(form, e.base);
        if (!ok && report.size() < 4000)
            report += typed + ": " + DescribeNounReading(form, analysis) + "\n";
        return ok;
    };
    for (const auto& [text, readings] : dictionary.forms) {
        // Names keep their capitals in the dictionary, and words of two
        // parts are two typed words.
        bool small = true;
        for (char c : text)
            small = small && LowerLetter1252(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c);
        if (text.find_first_of(uncommon) == std::string::npos || text.find_first_of(" -'") != std::string::npos || !small)
            continue;
        ++checked;
        TAL::WORD_LIST list;
        TAL::NormaliseAndSplit(text.c_str(), &list);
        EXPECT_TRUE(list.words.count == 1 && text == list.words[0]) << text << " is one word as written";
        right += reads(text, readings);
        std::string out;
        for (char c : text)
            out += c == '\x9C' ? std::string("oe") : c == '\xE6' ? std::string("ae") : std::string(1, c);
        if (out != text) {
            ++spelt;
            speltRight += reads(out, readings);
        }
    }
    std::printf("forms with a ligature or an uncommon mark read as their base: %d of %d; spelt without the ligature: "
                "%d of %d\n%s",
                right, checked, speltRight, spelt, report.c_str());
    EXPECT_GT(checked, 400) << "about 380 forms with a ligature and 150 with another uncommon mark";
    EXPECT_GE(right * 100, checked * 98) << right << " of " << checked << "\n" << report;
    EXPECT_GE(speltRight * 100, spelt * 98) << speltRight << " of " << spelt << "\n" << report;
}
