// Tests of concept text values: one word becomes a meaning of the concept, a
// text of several words (or of none) a word group meaning it; UTF-8 texts
// are converted first, over-long texts refused; the word-group test on the
// groups made, nested, cyclic and foreign; and the plug-in interface's
// operation 8, which reaches the text value through its services.
#include "memory/engine/word_meanings.h"

#include "core/crc32.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/memory_interface.h"
#include "memory/model/riter.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// Collects the names of a group's words in the order NextWordOfGroup gives them. The iterator
// carries the position from call to call, so one RITER has to serve the whole walk.
NAMES WordsOf(CONCEPT* group)
{
    NAMES names;
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // The bound of 300 keeps a walk that never answers null from hanging the test; the overlong
    // list then fails the caller's comparison.
    for (int guard = 0; guard < 300; ++guard) {
        CONCEPT* next = NextWordOfGroup(group, &it);
        if (!next)
            break;
        names.push_back(N(next));
    }
    return names;
}

// The entry is read without a null check: a search that finds nothing still gives a pair with an
// entry, whose relation is null. The relation, not the pair, therefore tells whether the word has
// this meaning.
bool Means(CONCEPT* word, CONCEPT* meaning)
{
    MEANING_PAIR pair;
    return FindMeaning(&pair, word, meaning)->entry->relation != nullptr;
}

TEST(TextValue, OneWordMeansTheConceptAndSeveralWordsMakeAGroupMeaningIt)
{
    // In the last row isGroup is true although groupWords is empty: a text without words still
    // gives a group. The flag, not the list, therefore selects the checks that run.
    struct {
        const char* name;
        const char* text;
        int fromUtf8;
        bool useCategory;
        const char* expectedName; // of the answer
        NAMES groupWords;         // empty: the answer is a word
        bool isGroup;
    } cases[] = {
        {"one word", "chat", 0, false, "word:chat", {}, false},
        {"one word among blanks and punctuation", "  chat ! ", 0, false, "word:chat", {}, false},
        {"UTF-8 converted", "caf\xC3\xA9", 1, false, "word:caf\xE9", {}, false},
        {"single-byte text kept", "caf\xE9", 0, false, "word:caf\xE9", {}, false},
        {"two words", "le chat", 0, false, "WG:word:le+word:chat", {"word:le", "word:chat"}, true},
        {"two words of a category", "chat noir", 0, true, "WG:word:chat+word:noir", {"word:chat", "word:noir"}, true},
        {"no word", " ,; ", 0, false, "WG:", {}, true},
    };
    for (const auto& c : cases) {
        WORD_GRAPH w;
        w.Plain("word:chat", 4, w.word); // an existing word form is reused
        CONCEPT* node = w.Meaning("valued");
        // With a null category the group is expected under wordGroup; a category passed here takes
        // its place as the parent checked below.
        CONCEPT* answer = CONCEPT::SetTextValue(node, c.text, c.fromUtf8, c.useCategory ? w.nominalGR : nullptr);
        ASSERT_NE(answer, nullptr) << c.name;
        EXPECT_EQ(N(answer), c.expectedName) << c.name;
        if (!c.isGroup) {
            // Skipping 5 characters drops the "word:" prefix, so "word:chat" is looked up as
            // "chat". Comparing pointers shows that the answer is the very word the memory finds
            // by its text, not a second one of the same name.
            EXPECT_EQ(answer, FindWordByText(&w.g.memory, N(answer).c_str() + 5)) << c.name;
            EXPECT_TRUE(Means(answer, node)) << c.name;
            EXPECT_EQ(CONCEPT::IsWordGroup(answer), 0) << c.name;
            continue;
        }
        EXPECT_TRUE(CONCEPT::IsA(answer, c.useCategory ? w.nominalGR : w.wordGroup)) << c.name;
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(answer), 1) << c.name;
        EXPECT_EQ(WordsOf(answer), c.groupWords) << c.name;
        EXPECT_EQ(GetBestMeaning(answer), node) << c.name;
        // The group of the text " ,; " descends from wordGroup and means the concept, yet
        // IsWordGroup gives 0 for it because it holds no word.
        EXPECT_EQ(CONCEPT::IsWordGroup(answer), c.groupWords.empty() ? 0 : 1) << c.name;
    }
}

TEST(TextValue, TextsLongerThan255CharactersAfterConversionAreRefused)
{
    std::string manyWords;
    // Pieces of 2 characters are added while the size is below 253, so the loop ends at 254 and
    // the final "b" makes exactly 255.
    while (manyWords.size() < 253)
        manyWords += "a ";
    manyWords += "b"; // 255 characters
    std::string utf8;
    for (int i = 0; i < 150; ++i)
        utf8 += "\xC3\xA9"; // 300 bytes, 150 characters once converted
    // Bytes do not count, converted characters do: 300 bytes that become 150 characters pass,
    // while the last row has 257 bytes that become 256 characters and is refused.
    struct {
        const char* name;
        std::string text;
        int fromUtf8;
        bool accepted;
    } cases[] = {
        {"255 characters", manyWords, 0, true},
        {"256 characters", manyWords + "c", 0, false},
        {"300 bytes of UTF-8 that convert to 150", utf8, 1, true},
        {"UTF-8 converting to 256 characters", manyWords + "\xC3\xA9", 1, false},
    };
    for (const auto& c : cases) {
        WORD_GRAPH w;
        CONCEPT* node = w.Meaning("valued");
        CONCEPT* answer = CONCEPT::SetTextValue(node, c.text.c_str(), c.fromUtf8, nullptr);
        EXPECT_EQ(answer != nullptr, c.accepted) << c.name;
    }
    WORD_GRAPH w;
    EXPECT_EQ(CONCEPT::SetTextValue(w.Meaning("x"), nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CONCEPT::SetTextValue(nullptr, "chat", 0, nullptr), nullptr);
}

TEST(TextValue, WordGroupsAreToldApartThroughNestedGroupsAndCyclesEndTheTest)
{
    WORD_GRAPH w;
    CONCEPT* word = w.Word("word:x");
    CONCEPT* inner = w.Plain("inner", 4, w.wordGroup);
    w.g.Raw(inner, w.groupAction, word, 1.0f);
    CONCEPT* outer = w.Plain("outer", 4, w.wordGroup);
    w.g.Raw(outer, w.groupAction, inner, 1.0f);
    CONCEPT* looping = w.Plain("looping", 4, w.wordGroup);
    w.g.Raw(looping, w.groupAction, looping, 1.0f);
    CONCEPT* ping = w.Plain("ping", 4, w.wordGroup);
    CONCEPT* pong = w.Plain("pong", 4, w.wordGroup);
    w.g.Raw(ping, w.groupAction, pong, 1.0f);
    w.g.Raw(pong, w.groupAction, ping, 1.0f);
    CONCEPT* foreign = w.Plain("foreign", 4, w.wordGroup);
    w.g.Raw(foreign, w.groupAction, w.Plain("thing", 4, w.entity), 1.0f);
    CONCEPT* empty = w.Plain("empty", 4, w.wordGroup);
    CONCEPT* notAGroup = w.Group("notAGroup");
    w.g.Raw(notAGroup, w.groupAction, word, 1.0f);

    // outer reaches word:x through inner and so counts as a word group. looping, and ping with
    // pong, lead back to themselves without meeting a word; foreign holds a member that is no
    // word; notAGroup has a groupAction link to a word, but such a link alone is not enough.
    struct {
        CONCEPT* node;
        int32_t expected;
    } cases[] = {{inner, 1}, {outer, 1}, {looping, 0}, {ping, 0}, {foreign, 0},
                 {empty, 0}, {notAGroup, 0}, {word, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsWordGroup(c.node), c.expected) << N(c.node);
    EXPECT_EQ(CONCEPT::IsWordGroup(nullptr), 0);
}

TEST(TextValue, PluginOperation8GivesTheTextValueWithTheNominalGroupCategory)
{
    WORD_GRAPH w;
    CONCEPT* node = w.Meaning("valued");
    MEMORY_PLUGIN_INTERFACE* plugin = &w.g.memory;
    const CONCEPT_HANDLE_t handle = {reinterpret_cast<uintptr_t>(node), 0};
    ASSERT_NE(GetMemoryDialogServices().setTextValue, nullptr) << "the engine registers the text value";

    plugin->SetTextValue(&handle, "chat", 0);
    CONCEPT* chat = FindWordByText(&w.g.memory, "chat");
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(Means(chat, node));

    // The escape \xA8 ends before the s because s is no hexadecimal digit. A letter from a to f in
    // that place would be read as part of the escape.
    plugin->SetTextValue(&handle, "tr\xC3\xA8s noir", 1);
    CONCEPT* tres = FindWordByText(&w.g.memory, "tr\xE8s");
    ASSERT_NE(tres, nullptr) << "the option word asks for the UTF-8 conversion";
    // The test takes no answer from the plug-in call, so it finds the new group from one of its
    // words.
    RITER it(tres, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    CONCEPT* group = GetWordGroupOf(tres, &it);
    ASSERT_NE(group, nullptr);
    // No category was passed to the operation; nominalGR is supplied behind the plug-in interface,
    // unlike the direct calls above, where the caller chooses it.
    EXPECT_TRUE(CONCEPT::IsA(group, w.nominalGR));
    EXPECT_EQ(GetBestMeaning(group), node);
}

} // namespace
