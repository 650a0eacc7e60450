// Tests of word analysis on the built base dump, as a typed sentence's words
// are analysed (the tokeniser's flags): the result of a word does not depend
// on the words analysed before it, and the forms of the lexicon's verbs, as
// verbiste conjugates them (read here from its own files, not from the
// lexicon), analyse to their infinitive in a tense and person that writes
// them.
#include "base_memory.h"
#include "hunspell_noun_forms.h"
#include "lexicon_fixture.h"
#include "row_spread.h"

#include "language/understanding/word_concepts.h"
#include "language/understanding/word_pieces.h"
#include "verbiste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tokeniser's analysis flags: no conjugated form is stored.
constexpr uint32_t kSentenceFlags = WORD_ANALYSIS_t::kNoConjugatedForm;

const VERBISTE& Verbiste()
{
    static const VERBISTE verbiste = [] {
        VERBISTE read;
        std::string error;
        EXPECT_TRUE(read.Read(BREVANTA_VERBISTE_FOLDER, &error)) << error;
        return read;
    }();
    return verbiste;
}

// The verb an analysed form stands for: the form itself when it is an
// infinitive, else the infinitive it derives from.
ASSOCIATION* VerbOf(ASSOCIATION* form)
{
    if (!form)
        return nullptr;
    if (form->Type.Shares(bInfinitive) && !form->Type.Shares(TENSE_MASK.Without(bInfinitive).Or(PERSONS)))
        return form;
    for (ASSOCIATION* source : form->aSources)
        if (source->Type.Shares(bInfinitive))
            return source;
    return nullptr;
}

// What an analysis says of the word, to compare two analyses of it.
std::string Describe(ASSOCIATION* form, const WORD_ANALYSIS_t& a)
{
    char text[256];
    ASSOCIATION* verb = VerbOf(form);
    std::snprintf(text, sizeof text, "form %s, verb %s, root %s, suffix %s, infix %s, mask %016llx",
                  form ? form->szText : "-", verb ? verb->szText : "-", a.pRoot ? a.pRoot->szText : "-",
                  a.pSuffix ? a.pSuffix->szText : "-", a.szInfix,
                  static_cast<unsigned long long>(a.Type.Bits()));
    return text;
}

// The analysis' tense and person are those of the slot.
bool MaskHoldsSlot(WORD_FLAGS_t mask, int32_t slot)
{
    const WORD_FLAGS_t asked = VerbSlotMask(slot);
    const WORD_FLAGS_t tense = asked.Without(PERSONS);
    const WORD_FLAGS_t person = asked.And(PERSONS);
    return mask.HasAll(tense) && (person.IsEmpty() || mask.HasAll(person));
}

} // namespace

// Analysing a word leaves nothing that changes how another is analysed:
// 10,000 forms of verbiste's verbs (every ninth verb, all its tenses), with
// the forms of prendre first, give in one memory the same result as in
// another where they come in the opposite order.
TEST(BaseWordAnalysis, TheOrderOfTheWordsChangesNoResult)
{
    std::vector<std::string> words = {"prend", "prendra", "prenons", "prenez", "prennent", "prenait"};
    std::set<std::string> seen(words.begin(), words.end());
    const VERBISTE& verbiste = Verbiste();
    for (size_t v = 0; v < verbiste.verbs.size() && words.size() < 10000; v += 9)
        for (int32_t slot = 0; slot < kVerbSlotCount && words.size() < 10000; ++slot)
            for (const std::string& form : verbiste.Forms(verbiste.verbs[v], slot))
                if (words.size() < 10000 && seen.insert(form).second)
                    words.push_back(form);
    ASSERT_EQ(words.size(), 10000u);

    auto analyseAll = [&words](bool reversed) {
        std::unique_ptr<MEMORY> memory = MakeBaseMemory("WordOrder");
        MEMORY_LOCK lock(memory.get());
        std::map<std::string, std::string> results;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[reversed ? words.size() - 1 - i : i];
            WORD_ANALYSIS_t analysis;
            ASSOCIATION* form = AnalyseWord(memory.get(), word.c_str(), kSentenceFlags, &analysis);
            results[word] = Describe(form, analysis);
        }
        return results;
    };
    const std::map<std::string, std::string> forward = analyseAll(false);
    const std::map<std::string, std::string> backward = analyseAll(true);
    int32_t differences = 0;
    std::string report;
    for (const std::string& word : words) {
        if (forward.at(word) == backward.at(word))
            continue;
        if (++differences <= 20)
            report += word + ": " + forward.at(word) + " | reversed: " + backward.at(word) + "\n";
    }
    EXPECT_EQ(differences, 0) << report;
}

// Every form verbiste gives a verb of the lexicon in the tenses the tables
// serve (present, imperfect, future, conditional, subjunctive, imperative
// and the participles) analyses to a verb and a tense and person in which
// verbiste writes that form: its own verb, or, for a form two verbs share
// (aille of aller and ailler), the other one. A word the lexicon holds as
// written in another class (the preposition entre, the noun gare) keeps
// that reading: it is counted apart, as read as another word. Under the
// sanitizers the forms analysed are a spread of every kind (row_spread.h).
TEST(BaseWordAnalysis, EveryFormOfTheVerbsAnalysesToItsInfinitive)
{
    const VERBISTE& verbiste = Verbiste();
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("VerbForms");
    MEMORY_LOCK lock(memory.get());
    std::map<std::string, ASSOCIATION*> infinitives;
    std::set<std::string> otherWords;
    for (void* element : memory->GetTableFor(StaticType(ST_ASSOCIATION))->elements) {
        auto* form = static_cast<ASSOCIATION*>(element);
        if (VerbOf(form) == form)
            infinitives.emplace(form->szText, form);
        else if (!form->Type.Shares(bVerb))
            otherWords.insert(form->szText);
    }
    struct WRITER {
        ASSOCIATION* infinitive;
        int32_t slot;
        int32_t templateIndex;
    };
    // Each form of the lexicon's verbs with the verbs and slots that write it.
    std::map<std::string, std::vector<WRITER>> readings;
    for (const VERBISTE_VERB& verb : verbiste.verbs) {
        const auto infinitive = infinitives.find(VERBISTE::Ansi(verb.infinitive));
        if (infinitive == infinitives.end())
            continue;
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot)
            for (const std::string& form : verbiste.Forms(verb, slot))
                readings[form].push_back(WRITER{infinitive->second, slot, verb.templateIndex});
    }
    // The texts of the lexicon's roots that it holds twice in one category
    // (mari of the noun and of marier): a word holding one keeps the one
    // root matched first and sets the other aside.
    std::map<std::pair<std::string, uint64_t>, int32_t> roots;
    for (void* element : memory->GetTableFor(StaticType(ST_WORD_ROOT))->elements) {
        const auto* root = static_cast<const WORD_ROOT*>(element);
        ++roots[{root->szText, root->Type.And(CATEGORY_MASK).Bits()}];
    }
    std::set<std::string> twinRoots;
    for (const auto& [root, count] : roots)
        if (count > 1)
            twinRoots.insert(root.first);
    const auto holdsTwinRoot = [&twinRoots](const std::string& text) {
        for (size_t from = 0; from < text.size(); ++from)
            for (size_t length = 1; from + length <= text.size(); ++length)
                if (twinRoots.count(text.substr(from, length)))
                    return true;
        return false;
    };
    const auto knownVerb = [](const std::vector<WRITER>& written) {
        return std::any_of(written.begin(), written.end(),
                           [](const WRITER& r) { return ASSOCIATION::MeaningKinds(r.infinitive) != 0; });
    };
    // A form's kind: the templates and slots that write it, whether its verb
    // has a meaning, whether the lexicon holds a word of the same text or
    // one of its twin roots, whether the dictionary of nouns and adjectives has it as a base or as
    // another form (and then whether the lexicon holds that base, as it
    // holds porte of portes), which ligatures or letter pairs a ligature
    // stands for it holds (oe, ae), and whether it is written with letters
    // beyond ASCII.
    const auto& nounForms = HunspellNounForms().forms;
    const auto kindOf = [&otherWords, &knownVerb, &nounForms, &holdsTwinRoot](const std::string& text,
                                                                              const std::vector<WRITER>& written) {
        std::string kind = knownVerb(written) ? "known" : "unknown";
        kind += otherWords.count(text) ? " other" : "";
        kind += holdsTwinRoot(text) ? " twin root" : "";
        if (const auto noun = nounForms.find(text); noun != nounForms.end()) {
            const auto isBase = [&text](const EXPECTED_NOUN& e) { return e.base == text; };
            const auto storedBase = [&otherWords](const EXPECTED_NOUN& e) { return otherWords.count(e.base) > 0; };
            kind += std::any_of(noun->second.begin(), noun->second.end(), isBase) ? " noun base" : " noun form";
            kind += std::any_of(noun->second.begin(), noun->second.end(), storedBase) ? " stored base" : "";
        }
        for (const char* ligature : {"oe", "ae", "\x9C", "\xE6"})
            kind += text.find(ligature) != std::string::npos ? std::string(" ") + ligature : "";
        kind += std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }) ? " accented" : "";
        for (const WRITER& r : written)
            kind += " " + std::to_string(r.templateIndex) + ":" + std::to_string(r.slot);
        return kind;
    };
    std::vector<std::pair<const std::string*, std::string>> rows;
    for (const auto& [text, written] : readings)
        rows.emplace_back(&text, kindOf(text, written));
    // A form taken that the dictionary has as a noun's base (faux) runs with
    // the forms of that noun the table holds (fausse): the base made for a
    // form read before it is in the memory when it comes.
    ROW_SPREAD spread;
    const std::vector<bool> run = spread.Choose(rows, FormsOfBases(rows));
    // Each form run counts for the forms of its kind (row_spread.h).
    int32_t analysed = 0, wrongListed = 0;
    double checked = 0, wrong = 0, otherWord = 0;
    // The forms of the verbs the memory knows a meaning of, counted apart:
    // the ones a sentence is understood by.
    double meaningful = 0, meaningfulWrong = 0;
    std::string report, meaningfulReport;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!run[i])
            continue;
        const std::string& text = *rows[i].first;
        const std::string& kind = rows[i].second;
        const std::vector<WRITER>& written = readings.at(text);
        const double weight = spread.Weight(kind);
        const bool known = knownVerb(written);
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), text.c_str(), kSentenceFlags, &analysis);
        ASSOCIATION* verb = VerbOf(form);
        ++analysed;
        checked += weight;
        if (form && !form->Type.Shares(bVerb) && std::strcmp(form->szText, text.c_str()) == 0) {
            otherWord += weight;
            continue;
        }
        const bool right = std::any_of(written.begin(), written.end(), [&](const WRITER& r) {
            return r.infinitive == verb && MaskHoldsSlot(analysis.Type, r.slot);
        });
        meaningful += known ? weight : 0;
        meaningfulWrong += known && !right ? weight : 0;
        if (!right && known)
            meaningfulReport += text + ": " + Describe(form, analysis) + "\n";
        if (!right)
            wrong += weight;
        if (!right && ++wrongListed <= 40)
            report += text + " of " + written.front().infinitive->szText + " (" + VerbSlotName(written.front().slot) +
                      "): " + Describe(form, analysis) + "\n";
    }
    std::printf("verb forms analysed right: %.0f of %.0f (%.0f read as another word of the same text); of the verbs "
                "with a meaning: %.0f of %.0f; %d forms analysed of %zu (%s), %zu kinds\n",
                checked - wrong - otherWord, checked, otherWord, meaningful - meaningfulWrong, meaningful, analysed,
                readings.size(), spread.Whole() ? "every one" : "a spread, each counting for its kind", spread.Kinds());
    EXPECT_LE(otherWord, checked / 200) << "read as another word";
    EXPECT_GT(meaningful, 1000) << "the forms of the verbs with a meaning";
    EXPECT_LE(meaningfulWrong, meaningful / 200) << meaningfulWrong << " of " << meaningful << " wrong\n"
                                                 << meaningfulReport;
    EXPECT_GT(checked, 150000) << "the distinct forms of about 7,000 verbs";
    if (spread.Whole()) {
        EXPECT_EQ(static_cast<size_t>(analysed), readings.size());
    }
    EXPECT_LE(wrong, checked / 200) << wrong << " of " << checked << " wrong\n" << report;
}

// Everyday forms of common irregular verbs, each read as its own verb's
// form, not another verb's derived root nor a closed-class word with
// letters after it; and the possessives, not forms of savoir.
TEST(BaseWordAnalysis, CommonIrregularVerbsAreReadAsThemselves)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("IrregularVerbs");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* word;
        const char* verb; // null: no verb
        WORD_FLAGS_t mask; // a tense and person that writes the word
    } cases[] = {
        {"prend", "prendre", bPresentInd.Or(bPers3)},
        {"prendra", "prendre", bFutureInd.Or(bPers3)},
        {"prenons", "prendre", bPresentInd.Or(bPers1P)},
        {"prenez", "prendre", bPresentInd.Or(bPers2P)},
        {"lisent", "lire", bPresentInd.Or(bPers3P)},
        {"lisons", "lire", bPresentInd.Or(bPers1P)},
        {"lisait", "lire", bPastContInd.Or(bPers3)},
        {"\xE9" "crit", "\xE9" "crire", bPresentInd.Or(bPers3)},
        {"\xE9" "crivons", "\xE9" "crire", bPresentInd.Or(bPers1P)},
        {"entrons", "entrer", bPresentInd.Or(bPers1P)},
        {"entrez", "entrer", bPresentInd.Or(bPers2P)},
        {"met", "mettre", bPresentInd.Or(bPers3)},
        {"mettons", "mettre", bPresentInd.Or(bPers1P)},
        {"venons", "venir", bPresentInd.Or(bPers1P)},
        {"venez", "venir", bPresentInd.Or(bPers2P)},
        {"viendra", "venir", bFutureInd.Or(bPers3)},
        {"ouvrira", "ouvrir", bFutureInd.Or(bPers3)},
        {"ouvrirons", "ouvrir", bFutureInd.Or(bPers1P)},
        {"vu", "voir", bPastPart},
        {"su", "savoir", bPastPart},
        {"paie", "payer", bPresentInd.Or(bPers3)},
        {"paierai", "payer", bFutureInd.Or(bPers1)},
        {"sa", nullptr, bArticle.Or(bPossessive).Or(bGenderF)},
        {"ses", nullptr, bArticle.Or(bPossessive).Or(bQtyMul)},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), c.word, kSentenceFlags, &analysis);
        ASSERT_NE(form, nullptr) << c.word;
        ASSOCIATION* verb = VerbOf(form);
        if (c.verb) {
            ASSERT_NE(verb, nullptr) << c.word << ": " << Describe(form, analysis);
            EXPECT_STREQ(verb->szText, c.verb) << c.word << ": " << Describe(form, analysis);
            EXPECT_TRUE(analysis.Type.HasAll(c.mask.Or(bVerb))) << c.word << ": " << Describe(form, analysis);
        } else {
            EXPECT_FALSE(analysis.Type.Shares(bVerb)) << c.word << ": " << Describe(form, analysis);
            EXPECT_TRUE(analysis.Type.HasAll(c.mask)) << c.word << ": " << Describe(form, analysis);
        }
    }
}

// A word the lexicon stores as one kind keeps that reading and is also
// offered the verb form a conjugation writes with the same spelling; a word
// no verb writes is offered none.
TEST(BaseWordAnalysis, AStoredWordIsAlsoOfferedTheVerbFormOfItsSpelling)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("SpellingVerbForms");
    MEMORY_LOCK lock(memory.get());
    struct {
        const char* word;
        WORD_FLAGS_t stored; // the kind the stored form keeps
        const char* verb;    // null: no verb writes the word
        WORD_FLAGS_t mask;   // a tense and person that writes the word
    } cases[] = {
        {"entre", bPrep, "entrer", bPresentInd.Or(bPers3)},
        {"gare", bNoun, "garer", bPresentInd.Or(bPers3)},
        {"porte", bNoun, "porter", bPresentInd.Or(bPers1)},
        {"lit", bNoun, "lire", bPresentInd.Or(bPers3)},
        {"ferme", bNoun, "fermer", bPresentInd.Or(bPers3)},
        {"aide", bNoun, "aider", bPresentInd.Or(bPers3)},
        {"maison", bNoun, nullptr, {}},
        {"dans", bPrep, nullptr, {}},
        {"chat", bNoun, nullptr, {}},
    };
    for (const auto& c : cases) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(memory.get(), c.word, kSentenceFlags, &analysis);
        ASSERT_NE(form, nullptr) << c.word;
        EXPECT_TRUE(analysis.Type.Shares(c.stored)) << c.word << ": " << Describe(form, analysis);
        if (!c.verb) {
            EXPECT_EQ(analysis.pVerbForm, nullptr) << c.word;
            continue;
        }
        ASSERT_NE(analysis.pVerbForm, nullptr) << c.word;
        ASSOCIATION* verb = VerbOf(analysis.pVerbForm);
        ASSERT_NE(verb, nullptr) << c.word;
        EXPECT_STREQ(verb->szText, c.verb) << c.word;
        EXPECT_TRUE(analysis.VerbType.HasAll(c.mask.Or(bVerb))) << c.word;
    }
}
