// Translated concept labels on a memory from the base dump: a word's own
// name, a word of the chosen language, a translation asked once and taught to
// the memory, the "#" tail, the short forms, the plain names, a failed
// translation, the labels of the viewer's graphs through its hook, and the
// hit test of a turned label.
#include "../service_test_server.h"
#include "../../language/understanding/base_memory.h"

#include "core/crc32.h"
#include "language/understanding/word_concepts.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/static_types.h"
#include "memory_ui/graph_contents.h"
#include "memory_ui/panel_hooks.h"
#include "services/translation/concept_labels.h"
#include "services/translation/translator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

using service_test::Answer;
using service_test::SEEN_REQUEST;
using service_test::SERVICE_SERVER;
using service_test::SERVICE_SETTINGS_SCOPE;

namespace {

// A file that cannot be opened gives an empty text, not an error, so a search in it simply finds
// nothing.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ConceptLabels : ::testing::Test {
    // One memory serves the whole suite, so concepts and relations made by a test stay for the
    // next. Each test therefore uses its own words and thing names; a word already taught would be
    // found without a request and upset the counts.
    static std::unique_ptr<MEMORY> shared;
    MEMORY* memory = nullptr;
    SERVICE_SERVER peer;
    // Guards status and translation, which the answer callback reads while a test may be changing
    // them.
    std::mutex answerLock;
    std::string status = "HTTP/1.1 200 OK";
    std::string translation = "cat";
    std::string cachePath;
    std::unique_ptr<TRANSLATOR> translator;
    // Held by pointer, so that a test can end the scope early and open one with other settings.
    std::unique_ptr<SERVICE_SETTINGS_SCOPE> settings;
    CONCEPT* french = nullptr;
    CONCEPT* english = nullptr;

    static void SetUpTestSuite() { shared = MakeBaseMemory("Labels"); }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override
    {
        memory = shared.get();
        // Each answer is built at the moment of the request, so a call of Answers() counts from
        // the next request on. The text is pasted into the JSON unescaped.
        ASSERT_TRUE(peer.Start([this](const SEEN_REQUEST&, int32_t) {
            std::lock_guard<std::mutex> guard(answerLock);
            return Answer(status.c_str(), "{\"translations\":[{\"text\":\"" + translation + "\"}]}");
        }));
        settings = std::make_unique<SERVICE_SETTINGS_SCOPE>(
            "{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"test-translation-key\"}",
                                                            &peer.certificate);
        char name[] = "/tmp/brevanta_labels_XXXXXX";
        // A new empty file for each test, so no translation saved by an earlier test can answer in
        // place of the server.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        cachePath = name;
        translator = std::make_unique<TRANSLATOR>(nullptr);
        translator->cachePath = cachePath;
        // The labels reach the translator through this program-wide pointer, not through the
        // memory. TearDown has to withdraw it before the translator is destroyed.
        SetLabelTranslator(translator.get());
        // Held to the end of SetUp for the two lookups below. The tests that work on the memory
        // take the lock again themselves.
        MEMORY_LOCK lock(memory);
        // Finds the language concept, or creates it if the memory has none, so both pointers can
        // be used as parents in the tests.
        french = memory->FindOrCreateConcept("wordFR", nullptr, nullptr);
        english = memory->FindOrCreateConcept("wordEN", nullptr, nullptr);
    }
    void TearDown() override
    {
        // Withdrawn first, so the shared pointer never refers to the translator destroyed on the
        // next line.
        SetLabelTranslator(nullptr);
        translator.reset();
        settings.reset();
        std::remove(cachePath.c_str());
    }

    void Answers(const char* statusLine, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(answerLock);
        status = statusLine;
        translation = text;
    }
    // A word belongs to a language by having the language concept as its parent. Pass null to
    // leave the word without one. The result is null if no word concept could be had.
    CONCEPT* Word(const char* text, CONCEPT* language)
    {
        CONCEPT* word = FindWordConcept(memory, text, WORDF_NO_MEANING, nullptr);
        if (word && language)
            CONCEPT::AddParent(word, language, 1.0f);
        return word;
    }
    CONCEPT* Thing(const char* name) { return memory->CreateConcept(nullptr, name, 0, 1.0f); }
    // Ties the word to the thing by a meanAction relation with the word as its subject; the labels
    // find a thing's word through this relation.
    void Means(CONCEPT* word, CONCEPT* thing)
    {
        CONCEPT::CreateRelation(word, memory->GetAccessConcept(AX_meanAction), thing, nullptr, 1.0f, 0);
    }
    // A new concept named name whose one meaning word is text, a word of language.
    CONCEPT* MeantBy(const char* text, CONCEPT* language, const char* name, CONCEPT** word)
    {
        *word = Word(text, language);
        // The thing is made even when the word is not. The caller must therefore check *word,
        // since a thing without its word would make the later label checks meaningless.
        CONCEPT* thing = Thing(name);
        if (*word)
            Means(*word, thing);
        return thing;
    }
    // Counts the relations of the whole shared memory, so the number means something only as a
    // difference between two calls.
    int32_t Relations() { return memory->GetTableFor(StaticType(ST_RELATION))->elements.count; }
};
std::unique_ptr<MEMORY> ConceptLabels::shared;

} // namespace

TEST_F(ConceptLabels, LanguageConceptsAreFoundByTheirNames)
{
    // The languages are recognised by the checksum of their names. If a name or its constant
    // changed alone, the concept would no longer be taken for a language.
    EXPECT_EQ(Crc32("wordFR"), kFrenchWordNameId);
    EXPECT_EQ(Crc32("wordEN"), kEnglishWordNameId);
}

TEST_F(ConceptLabels, AWordShowsItsNameAndAWordOfTheLanguageShowsItsText)
{
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("maison", french, "houseThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    CONCEPT_LABELS graph;
    graph.language = LABEL_FRENCH;
    // A word concept is shown by its own name, and this is compared with GetName rather than a
    // literal. The thing below is shown by the text of the word that means it.
    EXPECT_STREQ(GetTranslatedConceptText(&graph, word, 0), INTERFACEABLE::GetName(word));
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "maison");
    CONCEPT_LABELS plain;
    plain.language = LABEL_NONE;
    EXPECT_STREQ(GetTranslatedConceptText(&plain, thing, 0), "houseThingForLabels") << "None: the whole name";
    // The thing already has a French word, so there was nothing to translate.
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST_F(ConceptLabels, AFrenchOnlyConceptShownInEnglishIsTranslatedOnceAndTaught)
{
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("chat", french, "catThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    // Taken after the word and the thing are set up, so the difference counts what the translation
    // adds.
    const int32_t relations = Relations();
    CONCEPT_LABELS graph;
    graph.language = LABEL_ENGLISH;
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "cat");
    ASSERT_EQ(peer.RequestCount(), 1u);
    const std::string line = peer.Requests()[0].head.substr(0, peer.Requests()[0].head.find("\r\n"));
    // The blank at the end of the pattern is the one before the protocol version; it makes sure
    // the query ends with FR and nothing follows.
    EXPECT_NE(line.find("&text=chat&target_lang=EN&source_lang=FR "), std::string::npos) << line;
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "cat");
    EXPECT_EQ(peer.RequestCount(), 1u) << "the label is kept";

    CONCEPT* learnt = memory->FindConceptByName("word:cat");
    ASSERT_NE(learnt, nullptr) << "the memory gains the word";
    // At least two: the new word's parent and its tie to the source word, both checked below. More
    // is allowed, as learning a word may add others.
    EXPECT_GE(Relations(), relations + 2);
    EXPECT_TRUE(CONCEPT::IsA(learnt, english)) << "<word:cat, inheriteAction, wordEN>";
    CONCEPT::SEARCH_RESULT meaning{};
    // Starts from the French word and asks for its meaning within English, which must lead to the
    // word just learnt.
    CONCEPT::FindMeaningRelation(word, &meaning, nullptr, english, 1, 0);
    EXPECT_EQ(meaning.element, learnt) << "<word:cat, meanAction, word:chat>";
    const int32_t taught = Relations();
    // The cache key joins the source text and both languages, so the same word may have one entry
    // for each pair.
    EXPECT_NE(ReadFileText(cachePath).find("\"chat_FR_EN\" : \"cat\""), std::string::npos) << "the cache is saved";

    // A fresh label record, so the text kept in graph cannot answer. With the new translator
    // below, the relations in the memory are the one source left that needs no request.
    CONCEPT_LABELS other;
    other.language = LABEL_ENGLISH;
    SetLabelTranslator(nullptr);
    TRANSLATOR silent(nullptr); // a translator that has never seen the word
    SetLabelTranslator(&silent);
    // Had the relations been missing, the new translator would have asked the server and the count
    // below would be 2.
    EXPECT_STREQ(GetTranslatedConceptText(&other, thing, 0), "cat") << "found through the new relations";
    EXPECT_EQ(peer.RequestCount(), 1u);
    EXPECT_EQ(Relations(), taught) << "nothing taught twice";
    // Going back to French must give the original word and not the translation, although the thing
    // now has a way to both.
    CONCEPT_LABELS inFrench;
    inFrench.language = LABEL_FRENCH;
    EXPECT_STREQ(GetTranslatedConceptText(&inFrench, thing, 0), "chat") << "each language its own label";
}

TEST_F(ConceptLabels, AnAccentedTranslationIsShownAndTaughtInWindows1252)
{
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("summer", english, "summerThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    // UTF-8 from the service: C3 A9 twice. The label must hold one E9 for each.
    Answers("HTTP/1.1 200 OK", "\xC3\xA9t\xC3\xA9");
    CONCEPT_LABELS graph;
    graph.language = LABEL_FRENCH;
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "\xE9t\xE9");
    ASSERT_EQ(peer.RequestCount(), 1u);
    EXPECT_NE(peer.Requests()[0].head.find("&text=summer&target_lang=FR&source_lang=EN "), std::string::npos);
    // The name is searched with the single-byte letters; a word taught from the raw answer would
    // carry the two-byte form and not be found.
    CONCEPT* learnt = memory->FindConceptByName("word:\xE9t\xE9");
    ASSERT_NE(learnt, nullptr) << "the word is named from the label as shown";
    EXPECT_TRUE(CONCEPT::IsA(learnt, french));
}

TEST_F(ConceptLabels, AHashTailIsKeptAfterTheTranslationOfTheHead)
{
    MEMORY_LOCK lock(memory);
    // A plain concept with a tail in its name, passed straight to the translation step, so no
    // meaning has to be looked up first.
    CONCEPT* word = Thing("chien #2");
    STRING label;
    Answers("HTTP/1.1 200 OK", "dog");
    EXPECT_STREQ(TranslateConceptWord(nullptr, translator.get(), memory, &label, nullptr, english, LABEL_ENGLISH,
                                      "FR", "EN", word),
                 "dog #2");
    ASSERT_EQ(peer.RequestCount(), 1u);
    // The & on both sides shows that "chien" alone was sent. The tail " #2" is put back behind the
    // answer "dog".
    EXPECT_NE(peer.Requests()[0].head.find("&text=chien&"), std::string::npos) << peer.Requests()[0].head;
}

TEST_F(ConceptLabels, AFailedTranslationShowsTheSourceWordUntilTheServiceAnswers)
{
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("oiseau", french, "birdThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    Answers("HTTP/1.1 456 Quota Exceeded", "");
    CONCEPT_LABELS graph;
    graph.language = LABEL_ENGLISH;
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "oiseau");
    // The second call falls into the pause that the failure began. It shows the source word again
    // and sends nothing, so a graph drawn over and over does not flood a failing service.
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "oiseau");
    EXPECT_EQ(peer.RequestCount(), 1u) << "paused after the failure";
    // The failure must leave no trace in the memory: a source word taught as its own translation
    // would hide the missing one for good.
    EXPECT_EQ(memory->FindConceptByName("word:bird"), nullptr);
    Answers("HTTP/1.1 200 OK", "bird");
    translator->quietUntilMs = 0; // as 30 s later
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "bird");
    EXPECT_EQ(peer.RequestCount(), 2u);
}

TEST_F(ConceptLabels, TheViewerGraphShowsTheTranslationAndKeepsNoStandInLabel)
{
    using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("lapin", french, "rabbitThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    ASSERT_NE(hooks.conceptLabelText, nullptr) << "installed at start-up";
    // Built directly with the language and the thing, without a viewer, since LabelText needs just
    // these contents.
    DEMO_DATA contents(nullptr, LABEL_ENGLISH, thing, 0, 0, nullptr);

    Answers("HTTP/1.1 503 Service Unavailable", "");
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "lapin") << "the source word stands in";
    EXPECT_EQ(contents.labelCache.size(), 0u) << "a stand-in label is not kept";
    Answers("HTTP/1.1 200 OK", "rabbit");
    translator->quietUntilMs = 0; // as 30 s later
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "rabbit");
    // The second call is answered from the label cache. The two requests counted below are the
    // failed one and the good one.
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "rabbit");
    EXPECT_EQ(peer.RequestCount(), 2u) << "the translation is kept";
    EXPECT_EQ(contents.labelCache.size(), 1u);
    // The same contents change language without clearing the cache, so a label kept for English
    // must not come back for French. The French word is in the memory and costs no request.
    contents.language = LABEL_FRENCH;
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "lapin");
    contents.language = LABEL_NONE;
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "rabbitThingForLabels");
    EXPECT_EQ(peer.RequestCount(), 2u);

    DEMO_DATA::ClearLabelCache(&contents);
    EXPECT_EQ(contents.translatedLabels, nullptr) << "the graph's label record ends with its cache";
    // A copy, not a reference: the hooks are shared by the whole program, and the entry cleared
    // below has to be put back for the tests that follow.
    const MEMORY_UI_PANEL_HOOKS saved = hooks;
    hooks.conceptLabelText = nullptr;
    contents.language = LABEL_ENGLISH;
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "rabbitThingForLabels") << "no hook: the name";
    hooks = saved;
    // The fallback to the name must not create a label record either; it has been null since the
    // cache was cleared.
    EXPECT_EQ(contents.translatedLabels, nullptr);
}

TEST_F(ConceptLabels, WithoutTheServiceAddressTheTranslatorIsNeverAsked)
{
    using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
    // Ended explicitly before the next one is made. A bare assignment would build the new scope
    // first and end the old one after it, so the two would overlap in the wrong order.
    settings.reset();
    settings = std::make_unique<SERVICE_SETTINGS_SCOPE>("{}", &peer.certificate);
    MEMORY_LOCK lock(memory);
    CONCEPT* word = nullptr;
    CONCEPT* thing = MeantBy("renard", french, "foxThingForLabels", &word);
    ASSERT_NE(word, nullptr);
    DEMO_DATA contents(nullptr, LABEL_ENGLISH, thing, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "renard");
    EXPECT_EQ(contents.labelCache.size(), 0u) << "asked again once an address is set";
    // Had the translator been asked, it would have met the missing address itself, and this mark
    // is where that would show.
    EXPECT_EQ(translator->missingUrlLogged, 0) << "the translator was not asked";
    EXPECT_EQ(peer.RequestCount(), 0u);

    settings.reset();
    settings = std::make_unique<SERVICE_SETTINGS_SCOPE>(
            "{TranslateUrl: \"" + peer.Url() + "\", TranslateKey: \"test-translation-key\"}", &peer.certificate);
    Answers("HTTP/1.1 200 OK", "fox");
    // The contents are the same as before, so this works only because "renard" was not kept as the
    // English label.
    EXPECT_EQ(DEMO_DATA::LabelText(&contents, thing), "fox");
    EXPECT_EQ(peer.RequestCount(), 1u);
}

TEST_F(ConceptLabels, ShortFormsCutSixCharactersBeforeTheEndOrTheParenthesis)
{
    // Six characters are cut before the end, or before '(' if there is one: 12 - 6 = 6, and with
    // '(' at 10, 10 - 6 = 4. When nothing would remain the name stays whole, so six characters
    // give 6 and not 0. A ')' without its '(' does not shorten the name, although 9 - 6 would
    // leave 3.
    const struct {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"abcdefghijkl", 6},     // twelve characters
        {"abcdefghij(xy)", 4},   // '(' at 10
        {"abcdef", 6},           // nothing would be left: whole
        {"abc", 3},              // shorter than six: whole
        {"abcdefgh)", 9},        // ')' without '(': whole
        {"abcdefg(x)", 1},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortNameLength(c.name, static_cast<int32_t>(std::strlen(c.name))), c.expected) << c.name;

    MEMORY_LOCK lock(memory);
    // 17 characters, so the short form keeps 17 - 6 = 11, which ends at the letter k.
    CONCEPT* thing = Thing("abcdefghijklLabel");
    CONCEPT_LABELS graph;
    graph.language = LABEL_NONE;
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 1), "abcdefghijk");
    EXPECT_STREQ(GetTranslatedConceptText(&graph, thing, 0), "abcdefghijklLabel");
    // The language is left at its default. The thing has no word and the call asks for no short
    // form, so the label is empty instead of falling back to the name.
    CONCEPT_LABELS french;
    EXPECT_STREQ(GetTranslatedConceptText(&french, thing, 0), "") << "no word, no short form: empty";
}

TEST(LabelHitTest, TheTurnedBoxExcludesItsEdges)
{
    // A quarter turn, which swaps the box's long and short sides and makes a mix-up of the two
    // easy to see.
    const float half = 3.14159265f / 2.0f;
    const struct {
        float px, py, angle;
        bool hit;
    } cases[] = {
        {100, 100, 0, true},   {109.9f, 100, 0, true}, {110, 100, 0, false}, {100, 105, 0, false},
        {100, 104.9f, 0, true}, {90, 100, 0, false},    {100, 109, half, true}, {109, 100, half, false},
        {104, 100, half, true},
    };
    // The box is centred on 100, 100 and reaches 10 to each side and 5 up and down. Unturned, x =
    // 109.9 is inside and x = 110 lies on the edge and misses. After the quarter turn the long
    // side is vertical: 9 below the centre hits, while 9 beside it exceeds 5 and misses, and 4
    // beside it hits.
    for (const auto& c : cases)
        EXPECT_EQ(LabelBoxHit(c.px, c.py, 100, 100, 10, 5, c.angle), c.hit)
            << c.px << "," << c.py << " angle " << c.angle;
}
