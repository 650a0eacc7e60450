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

TEST(VerbLexicon, EveryVerbOfVerbisteConjugatesAsVerbisteDoes)
{
    VERBISTE verbiste;
    std::string error;
    ASSERT_TRUE(verbiste.Read(BREVANTA_VERBISTE_FOLDER, &error)) << error;
    ASSERT_GT(verbiste.verbs.size(), 7000u);
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    LEXICON::InitConjugation(&m.memory);

    // The infinitives by their exact text: two words may share a CRC-32
    // (raciner and tranchefiler), which the form index keys.
    std::map<std::string, ASSOCIATION*> infinitives;
    for (void* element : m.Table(ST_ASSOCIATION)->elements) {
        auto* form = static_cast<ASSOCIATION*>(element);
        if (form->Type.Shares(bInfinitive))
            infinitives.emplace(form->szText, form);
    }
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
        for (int32_t slot = 0; slot < kVerbSlotCount; ++slot) {
            const std::vector<std::string> expected = verbiste.Forms(verb, slot);
            if (expected.empty())
                continue;
            char written[ASSOCIATION::kTextMax + 1] = {};
            LEXICON::Conjugate(infinitive, VerbSlotMask(slot), written, static_cast<int32_t>(sizeof written));
            ++checked;
            if (std::find(expected.begin(), expected.end(), written) == expected.end()) {
                if (++differences <= 20)
                    report += verb.infinitive + " " + VerbSlotName(slot) + ": " + written + " for " + expected.front() + "\n";
            }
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
