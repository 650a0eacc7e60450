// Tests of the base lexicon's French verbs against verbiste itself: with the
// generated base dump loaded and the tables built, every verb of verbiste's
// files conjugates, in every tense and person the tables serve, into a form
// that verbiste gives. The files are read here, not the generator's
// statistics; only verbs whose root cannot be a piece are missing.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/ending_tables.h"
#include "verbiste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

// The lexicon's infinitives by their exact text: two words may share a
// CRC-32 (raciner and tranchefiler), which the form index keys.
static std::map<std::string, ASSOCIATION*> InfinitivesByText(LEXICON_MEMORY* m)
{
    std::map<std::string, ASSOCIATION*> infinitives;
    for (void* element : m->Table(ST_ASSOCIATION)->elements) {
        auto* form = static_cast<ASSOCIATION*>(element);
        if (form->Type.Shares(bInfinitive))
            infinitives.emplace(form->szText, form);
    }
    return infinitives;
}

TEST(VerbLexicon, EveryVerbOfVerbisteConjugatesAsVerbisteDoes)
{
    VERBISTE verbiste;
    std::string error;
    ASSERT_TRUE(verbiste.Read(BREVANTA_VERBISTE_FOLDER, &error)) << error;
    ASSERT_GT(verbiste.verbs.size(), 7000u);
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    LEXICON::InitConjugation(&m.memory);

    const std::map<std::string, ASSOCIATION*> infinitives = InfinitivesByText(&m);
    int32_t checked = 0, differences = 0, missing = 0;
    std::string report;
    for (const VERBISTE_VERB& verb : verbiste.verbs) {
        const std::string text = VERBISTE::Ansi(verb.infinitive);
        const auto found = infinitives.find(text);
        ASSOCIATION* infinitive = found == infinitives.end() ? nullptr : found->second;
        if (!infinitive) {
            // Left out only when every split leaves a root over a piece's 15
            // characters.
            EXPECT_GE(text.size(), static_cast<size_t>(WORD_SNIPPET::kTextMax + 3)) << verb.infinitive;
            ++missing;
            continue;
        }
        // A slot verbiste leaves empty (a defective verb's) conjugates to nothing.
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
            const std::vector<std::string> expected = verbiste.Forms(verb, slot);
            char written[ASSOCIATION::kTextMax + 1] = {};
            LEXICON::Conjugate(infinitive, VerbSlotMask(slot), written, static_cast<int32_t>(sizeof written));
            ++checked;
            const bool right = expected.empty() ? written[0] == 0
                                                : std::find(expected.begin(), expected.end(), written) != expected.end();
            if (!right && ++differences <= 20)
                report += verb.infinitive + " " + VerbSlotName(slot) + ": " + written + " for " +
                          (expected.empty() ? std::string("no form") : expected.front()) + "\n";
        }
    }
    EXPECT_EQ(differences, 0) << report;
    EXPECT_LE(missing, 5);
    EXPECT_GT(checked, 200000) << "35 tenses and persons of about 7,000 verbs";
}

TEST(VerbLexicon, AFormMadeWithoutBufferIsLinkedAndFoundAgain)
{
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    LEXICON::InitConjugation(&m.memory);
    struct {
        const char* infinitive;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"chanter", bPresentInd.Or(bPers3P), "chantent"},
        {"finir", bPastContInd.Or(bPers1P), "finissions"},     // through a derived root
        {"recevoir", bPresentInd.Or(bPers1), "re\xE7ois"},
        {"aller", bFutureInd.Or(bPers1), "irai"},               // a stored form
        {"prendre", bPresentInd.Or(bPers1), "prends"},
        {"prendre", bPresentInd.Or(bPers3), "prend"},
        {"prendre", bPresentInd.Or(bPers1P), "prenons"},
        {"prendre", bPresentInd.Or(bPers3P), "prennent"},
        {"prendre", bPresentPart, "prenant"},
    };
    for (const auto& c : cases) {
        ASSOCIATION* verb = LEXICON::FindFormByText(&m.memory, Crc32(c.infinitive, -1, 0));
        ASSERT_NE(verb, nullptr) << c.infinitive;
        const int32_t before = m.Count(ST_ASSOCIATION);
        ASSOCIATION* form = LEXICON::Conjugate(verb, c.mask);
        ASSERT_NE(form, nullptr) << c.infinitive;
        EXPECT_STREQ(form->szText, c.expected) << c.infinitive;
        EXPECT_GE(verb->aTargets.IndexOf(form), 0) << c.infinitive;
        EXPECT_LE(m.Count(ST_ASSOCIATION), before + 1) << c.infinitive;
        const int32_t after = m.Count(ST_ASSOCIATION);
        EXPECT_EQ(LEXICON::Conjugate(verb, c.mask), form) << c.infinitive;
        EXPECT_EQ(m.Count(ST_ASSOCIATION), after) << c.infinitive << ": the second call creates nothing";
    }
}

TEST(VerbLexicon, TheSlotsAreNumberedAsTheVerbsFilesAreRead)
{
    for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
        EXPECT_EQ(ConjugationSlotMask(slot).Bits(), VerbSlotMask(slot).Bits()) << VerbSlotName(slot);
        EXPECT_EQ(ConjugationSlotOf(VerbSlotMask(slot)), slot) << VerbSlotName(slot);
    }
    EXPECT_EQ(kConjugationSlotCount, kVerbSlotCount);
    // An agreed participle is still the participle's slot.
    EXPECT_EQ(ConjugationSlotOf(bPastPart.Or(bGenderF).Or(bQtyMul)), kVerbSlotCount - 1);
    EXPECT_EQ(ConjugationSlotOf(bPresentImp.Or(bPers3)), -1) << "the imperative has no third singular";
    EXPECT_EQ(ConjugationSlotOf(bInfinitive), -1);
}

TEST(VerbLexicon, ADefectiveVerbHasNoFormWhereFrenchHasNone)
{
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    LEXICON::InitConjugation(&m.memory);
    // Forms French does not have, and beside each a form of the same verb
    // that it has.
    struct {
        const char* infinitive;
        WORD_FLAGS_t missing;
        WORD_FLAGS_t present;
        const char* presentText;
    } cases[] = {
        {"pouvoir", bPresentImp.Or(bPers2), bPresentInd.Or(bPers3), "peut"},
        {"falloir", bPresentInd.Or(bPers3P), bPresentInd.Or(bPers3), "faut"},
        {"falloir", bFutureInd.Or(bPers1), bFutureInd.Or(bPers3), "faudra"},
        {"pleuvoir", bPresentImp.Or(bPers2), bPresentInd.Or(bPers3), "pleut"},
        {"clore", bPresentInd.Or(bPers1P), bPresentInd.Or(bPers1), "clos"},
        {"g\xE9sir", bPresentSub.Or(bPers1), bPresentInd.Or(bPers3), "g\xEEt"},
        {"seoir", bPresentInd.Or(bPers1P), bPresentInd.Or(bPers3), "sied"},
        {"frire", bPresentPart, bPastPart, "frit"},
    };
    for (const auto& c : cases) {
        ASSOCIATION* verb = LEXICON::FindFormByText(&m.memory, Crc32(c.infinitive, -1, 0));
        ASSERT_NE(verb, nullptr) << c.infinitive;
        char written[ASSOCIATION::kTextMax + 1] = "unchanged";
        LEXICON::Conjugate(verb, c.missing, written, static_cast<int32_t>(sizeof written));
        EXPECT_STREQ(written, "") << c.infinitive << " " << c.missing.Bits();
        const int32_t before = m.Count(ST_ASSOCIATION);
        EXPECT_EQ(LEXICON::Conjugate(verb, c.missing), nullptr) << c.infinitive;
        EXPECT_EQ(m.Count(ST_ASSOCIATION), before) << c.infinitive << ": no form is made";
        LEXICON::Conjugate(verb, c.present, written, static_cast<int32_t>(sizeof written));
        EXPECT_STREQ(written, c.presentText) << c.infinitive;
    }
}

// A sentence asks its participle with the subject's person in the mask ("il a
// vu", "nous avons vu"): the person changes nothing, every verb's participles
// are verbiste's whatever person comes with them.
TEST(VerbLexicon, AParticipleAskedWithItsSubjectsPersonIsStillTheParticiple)
{
    VERBISTE verbiste;
    std::string error;
    ASSERT_TRUE(verbiste.Read(BREVANTA_VERBISTE_FOLDER, &error)) << error;
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    LEXICON::InitConjugation(&m.memory);
    const std::map<std::string, ASSOCIATION*> infinitives = InfinitivesByText(&m);
    const WORD_FLAGS_t persons[] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
    const WORD_FLAGS_t participles[] = {bPastPart, bPresentPart};
    int32_t differences = 0;
    std::string report;
    for (const VERBISTE_VERB& verb : verbiste.verbs) {
        const auto found = infinitives.find(VERBISTE::Ansi(verb.infinitive));
        if (found == infinitives.end())
            continue;
        for (WORD_FLAGS_t participle : participles) {
            const std::vector<std::string> expected = verbiste.Forms(verb, ConjugationSlotOf(participle));
            for (WORD_FLAGS_t person : persons) {
                char written[ASSOCIATION::kTextMax + 1] = {};
                LEXICON::Conjugate(found->second, participle.Or(person), written, static_cast<int32_t>(sizeof written));
                const bool right = expected.empty() ? written[0] == 0
                                                    : std::find(expected.begin(), expected.end(), written) != expected.end();
                if (!right && ++differences <= 20)
                    report += verb.infinitive + " " + std::to_string(person.Bits()) + ": " + written + " for " +
                              (expected.empty() ? std::string("no form") : expected.front()) + "\n";
            }
        }
    }
    EXPECT_EQ(differences, 0) << report;
}
