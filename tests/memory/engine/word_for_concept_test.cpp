// Tests of the words given to a concept: a text (one word concept per text,
// one meaning relation per call), an analysed token and an analysed word;
// the stand-in analysis and word concepts they rest on; and the refusals
// (empty, over-long or missing text, foreign token, no meaning link) that
// create nothing.
#include "memory/engine/word_for_concept.h"

#include "word_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The persons of the test dump under "person".
struct PERSONS : WORD_GRAPH {
    // Members initialise in declaration order, after the WORD_GRAPH base: entity already exists
    // here, and person must stay above the four concepts that take it as parent.
    CONCEPT* person = Plain("person", 1, entity);
    CONCEPT* tobrel = Plain("Tobrel", 2, person);
    CONCEPT* tisek = Plain("Tisek", 2, person);
    CONCEPT* tisek1 = Plain("Tisek1", 2, person);
    CONCEPT* tisek2 = Plain("Tisek2", 2, person);

    // The concepts named "word:..." of the memory.
    int32_t CountWordConcepts()
    {
        // Counts by name over the whole concept table, so a stray word concept with no relation at
        // all still shows up. The class concept "word" has no colon and is not counted; without a
        // table the answer is 0.
        int32_t n = 0;
        TYPE_TABLE* table = g.memory.GetTableFor(StaticType(ST_CONCEPT));
        for (int32_t i = 0; table && i < table->elements.count; ++i) {
            const char* name = INTERFACEABLE::GetName(static_cast<CONCEPT*>(table->elements[i]));
            // The conditional covers the whole && expression, so a concept without a name adds 0
            // and strncmp is not given a null pointer.
            n += name && std::strncmp(name, "word:", 5) == 0 ? 1 : 0;
        }
        return n;
    }

    // Includes the relations the fixture itself creates, such as the sayAction one, so the number
    // means something only as a difference from an earlier count.
    int32_t CountRelations() { return g.memory.GetTableFor(StaticType(ST_RELATION))->elements.count; }

    // The relations <word, meanAction, meaning> of truth 1.0 held at the word.
    int32_t CountMeanings(CONCEPT* word, CONCEPT* meaning)
    {
        // A failed look-up may be passed straight in: a null word counts as having no meaning.
        if (!word)
            return 0;
        int32_t n = 0;
        // Only ends of index 0 are considered, so a relation attached to the word at several of
        // its ends is counted once. Empty entries in the array are skipped.
        for (COMPLETE_RELATION* e : word->relationEnds) {
            if (!e || !e->relation || e->EndIndex() != 0)
                continue;
            const RELATION_DATA_t& d = e->relation->data;
            // Two relations with the same S, L and T count as 2; the test that adds one word twice
            // depends on this. The exact comparison is sound because 1.0f has an exact float
            // representation.
            n += d.S == word && d.L == meanAction && d.T == meaning && d.fTruth == 1.0f ? 1 : 0;
        }
        return n;
    }
};

std::string Text(int32_t length)
{
    return std::string(static_cast<size_t>(length), 'a');
}

// Both lengths follow kWordFormTextMax, the last accepted length and the first refused one. The
// strings live at namespace scope, so the c_str() pointers kept in the case tables below stay
// valid.
const std::string k47 = Text(kWordFormTextMax);
const std::string k48 = Text(kWordFormTextMax + 1);

} // namespace

TEST(WordForConcept, AnalyseWordTakesOneTo47Characters)
{
    // The accented letter is the single byte 0xE9, which is negative where char is signed, so this
    // case covers character handling beyond plain ASCII.
    struct {
        const char* name;
        const char* text;
        bool analysed;
    } cases[] = {
        {"a word", "Tobrel", true},
        {"one character", "a", true},
        {"accented letter", "caf\xE9", true},
        {"47 characters", k47.c_str(), true},
        {"48 characters", k48.c_str(), false},
        {"empty", "", false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        PERSONS p;
        // A new form for each case: the check after a refusal expects szText to be empty, which
        // would fail if the text of an earlier accepted case were still there.
        WORD_FORM form;
        WORD_FORM* answer = AnalyseWord(&p.g.memory, c.text, 0, &form);
        EXPECT_EQ(answer != nullptr, c.analysed) << c.name;
        if (answer) {
            // The answer is the caller's own form, not a separate object, so nothing has to be
            // released.
            EXPECT_EQ(answer, &form) << c.name;
            EXPECT_STREQ(form.szText, c.text) << c.name;
            EXPECT_EQ(form.memory, &p.g.memory) << c.name;
        } else {
            EXPECT_STREQ(form.szText, "") << c.name << ": a refused text leaves the form as it was";
        }
    }
    PERSONS p;
    EXPECT_EQ(AnalyseWord(&p.g.memory, "chat", 0, nullptr), nullptr) << "no form to fill";
    WORD_FORM form;
    EXPECT_EQ(AnalyseWord(nullptr, "chat", 0, &form), nullptr) << "no memory";
}

TEST(WordForConcept, FindWordConceptReusesOrCreatesTheWordForm)
{
    // The count starts at 1 because of "word:chat": 1 afterwards means the word was reused or
    // refused, 2 means one was created. For example, "chien" gives 2 with kWordForTextLookup but
    // stays at 1 with kWordfNoCreate.
    struct {
        const char* name;
        const char* text;
        uint32_t flags;
        bool found;
        int32_t wordsAfter; // the fixture holds "word:chat"
    } cases[] = {
        {"existing word", "chat", kWordForTextLookup, true, 1},
        {"existing word, creation forbidden", "chat", kWordfNoCreate, true, 1},
        {"new word", "chien", kWordForTextLookup, true, 2},
        {"new accented word", "caf\xE9", 0, true, 2},
        {"new word, creation forbidden", "chien", kWordfNoCreate, false, 1},
        {"refused text", k48.c_str(), 0, false, 1},
    };
    for (const auto& c : cases) {
        PERSONS p;
        CONCEPT* chat = p.Plain("word:chat", 4, p.word);
        CONCEPT* found = FindWordConcept(&p.g.memory, c.text, c.flags);
        EXPECT_EQ(found != nullptr, c.found) << c.name;
        EXPECT_EQ(p.CountWordConcepts(), c.wordsAfter) << c.name;
        // The remaining checks read the concept, so a case that rightly finds nothing ends here.
        if (!found)
            continue;
        EXPECT_EQ(STRUCTURE_GRAPH::Name(found), std::string("word:") + c.text) << c.name;
        // A created word must be reachable by its text straight away, otherwise a second call with
        // that text would make a duplicate.
        EXPECT_EQ(found, FindWordByText(&p.g.memory, c.text)) << c.name;
        EXPECT_TRUE(CONCEPT::IsA(found, p.word)) << c.name;
        // The level is checked only on a word that FindWordConcept made itself; "word:chat" got
        // its own from the fixture call above.
        if (found != chat) {
            EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(found), 1) << c.name << ": a word concept is an instance";
        }
    }
}

TEST(WordForConcept, AddWordForText)
{
    // The cases name persons by index because the concepts do not exist until each case builds its
    // PERSONS. The order must match the who array in the loop.
    enum WHO { TOBREL, TISEK, TISEK1, TISEK2 };
    struct ADDITION {
        WHO who;
        const char* text;
    };
    struct MEANING {
        const char* text;
        WHO who;
        int32_t relations;
    };
    // The words column counts distinct texts, while the meanings count calls. "Dorvel" given to
    // Tisek1 and then Tisek2 leaves 1 word with one meaning for each of them, and 0 for Tisek, who
    // was not given it.
    struct {
        const char* name;
        std::vector<ADDITION> additions;
        int32_t words;
        std::vector<MEANING> meanings;
    } cases[] = {
        {"one word", {{TOBREL, "Tobrel"}}, 1, {{"Tobrel", TOBREL, 1}}},
        // Each call makes its relation: the same word twice on one concept
        // keeps one word concept and gets two meaning relations.
        {"the same word twice on one concept", {{TISEK, "Tisek"}, {TISEK, "Tisek"}}, 1, {{"Tisek", TISEK, 2}}},
        {"two words on one concept",
         {{TISEK, "DorvelTisek1"}, {TISEK, "DorvelTisek2"}},
         2,
         {{"DorvelTisek1", TISEK, 1},
          {"DorvelTisek2", TISEK, 1},
          {"DorvelTisek1", TISEK1, 0},
          {"DorvelTisek2", TISEK2, 0}}},
        {"the same word on two concepts",
         {{TISEK1, "Dorvel"}, {TISEK2, "Dorvel"}},
         1,
         {{"Dorvel", TISEK1, 1}, {"Dorvel", TISEK2, 1}, {"Dorvel", TISEK, 0}}},
        {"accented letter", {{TOBREL, "Tobr\xE9l"}}, 1, {{"Tobr\xE9l", TOBREL, 1}}},
        {"47 characters", {{TOBREL, k47.c_str()}}, 1, {{k47.c_str(), TOBREL, 1}}},
    };
    for (const auto& c : cases) {
        PERSONS p;
        CONCEPT* who[] = {p.tobrel, p.tisek, p.tisek1, p.tisek2};
        // All additions run before anything is counted, so the expectations describe the final
        // state and a later call that disturbed an earlier meaning would be noticed.
        for (const ADDITION& a : c.additions) {
            RELATION* made = CONCEPT::AddWordForText(who[a.who], a.text);
            ASSERT_NE(made, nullptr) << c.name << ": " << a.text;
            EXPECT_EQ(STRUCTURE_GRAPH::Name(made->data.S), std::string("word:") + a.text) << c.name;
            EXPECT_EQ(made->data.L, p.meanAction) << c.name;
            EXPECT_EQ(made->data.T, who[a.who]) << c.name;
            EXPECT_EQ(made->data.P, nullptr) << c.name;
            EXPECT_EQ(made->data.fTruth, 1.0f) << c.name;
        }
        EXPECT_EQ(p.CountWordConcepts(), c.words) << c.name;
        for (const MEANING& m : c.meanings) {
            // The word is looked up again by text instead of being taken from the returned
            // relation, which also proves that later calls can find it.
            CONCEPT* word = FindWordByText(&p.g.memory, m.text);
            ASSERT_NE(word, nullptr) << c.name << ": " << m.text;
            EXPECT_EQ(p.CountMeanings(word, who[m.who]), m.relations) << c.name << ": " << m.text;
        }
    }
}

TEST(WordForConcept, AddWordForTokenAndForWordAnswerTheWord)
{
    // In "T\xE9sek" the hex escape ends at the s, which is not a hex digit. A letter from a to f
    // in that place would be read as part of the escape.
    struct {
        const char* name;
        const char* text;
        bool existing; // "word:Tisek" made beforehand
        bool throughWord; // AddWordForWord rather than AddWordForToken
    } cases[] = {
        {"token, new word", "Tisek", false, false},
        {"token, existing word", "Tisek", true, false},
        {"word, new word", "Tisek", false, true},
        {"word, existing word", "Tisek", true, true},
        {"word, accented letter", "T\xE9sek", false, true},
    };
    for (const auto& c : cases) {
        PERSONS p;
        CONCEPT* before = c.existing ? p.Plain((std::string("word:") + c.text).c_str(), 4, p.word) : nullptr;
        CONCEPT* word = nullptr;
        if (c.throughWord) {
            word = CONCEPT::AddWordForWord(p.tisek, c.text);
        } else {
            // The token is analysed in the memory that holds p.tisek, since a token of another
            // memory is refused.
            WORD_FORM token;
            ASSERT_NE(AnalyseWord(&p.g.memory, c.text, 0, &token), nullptr) << c.name;
            word = CONCEPT::AddWordForToken(&token, p.tisek);
        }
        ASSERT_NE(word, nullptr) << c.name;
        EXPECT_EQ(STRUCTURE_GRAPH::Name(word), std::string("word:") + c.text) << c.name;
        if (before) {
            EXPECT_EQ(word, before) << c.name;
        }
        // One word concept is expected on both paths: either the one made beforehand was reused or
        // exactly one was created.
        EXPECT_EQ(p.CountWordConcepts(), 1) << c.name;
        EXPECT_EQ(p.CountMeanings(word, p.tisek), 1) << c.name;
        EXPECT_EQ(GetBestMeaning(word), p.tisek) << c.name;
    }
}

TEST(WordForConcept, RefusalsCreateNothing)
{
    // Declared before the token and outside the loop: the form keeps a pointer to this memory,
    // which must outlive every case that uses it and is inspected at the end.
    PERSONS other;
    WORD_FORM foreign;
    // The foreign token must be properly analysed, otherwise its refusal could come from an empty
    // form, which is the separate "never analysed" case.
    ASSERT_NE(AnalyseWord(&other.g.memory, "Tisek", 0, &foreign), nullptr);
    WORD_FORM empty;

    enum OPERATION { TEXT, TOKEN, WORD };
    // Each operation reads only its own column: token is ignored for TEXT and WORD, and text is
    // ignored for TOKEN.
    struct {
        const char* name;
        OPERATION operation;
        const char* text;
        bool nullConcept;
        WORD_FORM* token;
    } cases[] = {
        {"text: empty", TEXT, "", false, nullptr},
        {"text: 48 characters", TEXT, k48.c_str(), false, nullptr},
        {"text: null", TEXT, nullptr, false, nullptr},
        {"text: null concept", TEXT, "Tisek", true, nullptr},
        {"word: empty", WORD, "", false, nullptr},
        {"word: 48 characters", WORD, k48.c_str(), false, nullptr},
        {"word: null", WORD, nullptr, false, nullptr},
        {"word: null concept", WORD, "Tisek", true, nullptr},
        {"token: null", TOKEN, nullptr, false, nullptr},
        {"token: never analysed", TOKEN, nullptr, false, &empty},
        {"token: of another memory", TOKEN, nullptr, false, &foreign},
    };
    for (const auto& c : cases) {
        PERSONS p;
        CONCEPT* node = c.nullConcept ? nullptr : p.tisek;
        // Taken after the fixture is built, so its own relations cancel out and any difference
        // comes from the refused call.
        const int32_t relationsBefore = p.CountRelations();
        // The three calls return different pointer types, so each answer is reduced to whether it
        // was null.
        bool answered = false;
        switch (c.operation) {
        case TEXT:
            answered = CONCEPT::AddWordForText(node, c.text) != nullptr;
            break;
        case TOKEN:
            answered = CONCEPT::AddWordForToken(c.token, node) != nullptr;
            break;
        case WORD:
            answered = CONCEPT::AddWordForWord(node, c.text) != nullptr;
            break;
        }
        EXPECT_FALSE(answered) << c.name;
        EXPECT_EQ(p.CountWordConcepts(), 0) << c.name;
        EXPECT_EQ(p.CountRelations(), relationsBefore) << c.name;
    }
    EXPECT_EQ(other.CountWordConcepts(), 0) << "the foreign token's memory is left alone";
}

TEST(WordForConcept, MemoryWithoutMeaningLinkGetsNoWord)
{
    // A bare GRAPH, not WORD_GRAPH, whose members would create meanAction. The "word" concept is
    // still made, so the missing link is what distinguishes this memory.
    GRAPH g;
    CONCEPT* word = g.Make("word", 2);
    CONCEPT* tisek = g.Make("Tisek", 2);
    (void)word;
    WORD_FORM token;
    // Analysis succeeds without the link, so the token refusal below does not come from an
    // unanalysed form.
    ASSERT_NE(AnalyseWord(&g.memory, "Tisek", 0, &token), nullptr);
    EXPECT_EQ(CONCEPT::AddWordForText(tisek, "Tisek"), nullptr);
    EXPECT_EQ(CONCEPT::AddWordForToken(&token, tisek), nullptr);
    EXPECT_EQ(CONCEPT::AddWordForWord(tisek, "Tisek"), nullptr);
    // Checked after all three calls: an implementation that made the word before looking for the
    // link would return null correctly and still leave the concept behind.
    EXPECT_EQ(FindWordByText(&g.memory, "Tisek"), nullptr) << "no stray word concept";
}
