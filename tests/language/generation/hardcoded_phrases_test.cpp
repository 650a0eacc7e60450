// Tests of the agent's fixed answers: the shipped cue model's "NLG" list
// (it names only concepts of the base dump, and each entry answers its own
// pattern), the order of the entries, an entry without phrase or without
// pattern, and the answer of an empty table.
#include "dialog_fixture.h"

#include "core/json_reader.h"
#include "language/generation/hardcoded_phrases.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Entries of the document are looked up by the hash of their key, not by its text.
const uint32_t kNlgKey = 0x3131ADE2u; // CRC-32 of "NLG"

struct HardcodedPhrases : ::testing::Test {
    // Declared before the lock, which is built from it; members are destroyed in reverse order, so
    // the lock is released while the memory still exists.
    DIALOG_MEMORY m;
    MEMORY_LOCK lock{m.memory};

    int32_t ConceptCount() { return m.memory->GetTableFor(StaticType(ST_CONCEPT))->elements.count; }
    // One record per entry of the document's "NLG" list, as the cue model's loader makes them.
    std::vector<NLG::HARDCODE*> LoadList(const JSON_DOC& doc)
    {
        std::vector<NLG::HARDCODE*> out;
        JSON_CHILDREN entries = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, kNlgKey));
        for (int32_t i = 0; i < entries.count; ++i) {
            // FindPhrase is given only the memory, so it finds the records there; the vector just
            // lets a test inspect them in list order.
            NLG::HARDCODE* record = NLG::HARDCODE::Create(m.memory);
            NLG::HARDCODE::Load(record, entries.first + i);
            out.push_back(record);
        }
        return out;
    }
    std::vector<NLG::HARDCODE*> LoadText(const char* text)
    {
        // The document ends with this function while its records are read afterwards, so they
        // cannot lean on its text.
        JSON_DOC doc;
        doc.SetText(text, std::strlen(text));
        // Has to be set before parsing, as it tells the parser how to read the bytes of the texts.
        doc.parser.flags |= JSON_PARSER::kTextsUtf8;
        // EXPECT and not ASSERT, which returns without a value and cannot be used in a function
        // that returns one.
        EXPECT_EQ(doc.Parse(), 1) << text;
        return LoadList(doc);
    }
    RELATION_DATA_t Said(const char* link, float truth)
    {
        // Speaker and listener are fixed, so only the link and the truth tell the cases apart.
        return RELATION_DATA_t(m.agent, m.Find(link), m.user, nullptr, truth, 0);
    }
};

} // namespace

TEST_F(HardcodedPhrases, TheShippedListUsesKnownNamesAndEachEntryAnswersItsOwnPattern)
{
    JSON_DOC doc(BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
    ASSERT_EQ(doc.result, 1);
    // Counted before loading: a name unknown to the dump would show up as an added concept.
    const int32_t concepts = ConceptCount();
    const std::vector<NLG::HARDCODE*> records = LoadList(doc);
    EXPECT_EQ(ConceptCount(), concepts) << "every name of the list exists in the base dump";
    ASSERT_GE(records.size(), 3u);
    for (NLG::HARDCODE* record : records) {
        ASSERT_NE(record, nullptr);
        // This also fails when an earlier entry with another phrase matches the pattern first and
        // hides this one.
        EXPECT_STREQ(NLG::HARDCODE::FindPhrase(m.memory, &record->pattern), record->phrase.c_str())
            << record->phrase.c_str();
    }
    struct {
        const char* link;
        float truth;
        const char* expected;
    } cases[] = {
        {"agreementAction", 1.0f, "Oui."},
        {"agreementAction", -1.0f, "Non."},
        {"knowledgeAction", -1.0f, "Je ne sais pas."},
    };
    for (const auto& c : cases) {
        const RELATION_DATA_t said = Said(c.link, c.truth);
        EXPECT_STREQ(NLG::HARDCODE::FindPhrase(m.memory, &said), c.expected) << c.link << " " << c.truth;
    }
}

TEST_F(HardcodedPhrases, TheFirstMatchingEntryWinsAndAnEmptyPhraseIsAnAnswer)
{
    // Asked before any entry is loaded, while the table is still empty.
    const RELATION_DATA_t agreement = Said("agreementAction", 1.0f);
    EXPECT_STREQ(NLG::HARDCODE::FindPhrase(m.memory, &agreement), NLG::kNoPhrase) << "an empty table";
    LoadText(R"({NLG: [
        {action: "agreementAction", sz: "D'accord."},
        {action: "agreementAction", sz: "Oui."},
        {action: "knowledgeAction", truth: -1},
        {sz: "Fait."},
    ]})");
    // Knowledge at -1 stops at the third entry, whose missing phrase gives "" and not kNoPhrase.
    // At 1 it passes that entry and reaches the last, which has no pattern of its own. Agreement
    // at -1 fits none, because entries that state no truth stand for 1.
    struct {
        const char* link;
        float truth;
        const char* expected;
    } cases[] = {
        {"agreementAction", 1.0f, "D'accord."},
        {"knowledgeAction", -1.0f, ""},
        {"knowledgeAction", 1.0f, "Fait."}, // <Actor, Action, Target> of truth 1.0
        {"agreementAction", -1.0f, NLG::kNoPhrase},
    };
    for (const auto& c : cases) {
        const RELATION_DATA_t said = Said(c.link, c.truth);
        EXPECT_STREQ(NLG::HARDCODE::FindPhrase(m.memory, &said), c.expected) << c.link << " " << c.truth;
    }
}

TEST_F(HardcodedPhrases, PhrasesAreKeptInWindows1252)
{
    // The first phrase holds "ç" as two UTF-8 bytes, the second "è" as a JSON escape; both must
    // end up as one byte, E7 and E8.
    std::vector<NLG::HARDCODE*> records =
        LoadText("{NLG: [{sz: \"Je ne sais pas comment faire \xC3\xA7" "a...\"}, {sz: \"Apr\\u00e8s.\"}]}");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0]->phrase.c_str(), "Je ne sais pas comment faire \xE7" "a...");
    EXPECT_STREQ(records[1]->phrase.c_str(), "Apr\xE8s.") << "an escaped character";
}
