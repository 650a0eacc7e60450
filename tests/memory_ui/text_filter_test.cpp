// The text filter: parsing and matching of names and type names, as a table
// of filter texts against a fixed set of entities.
#include "memory_ui_fixture.h"

#include "memory/model/core_types.h"
#include "memory_ui/text_filter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds seven entities in SetUp and checks which of their names pass a filter text, going through
// TEXT_FILTER::Parse and then MatchElement as Matching does. A second table stops after Parse and
// looks at the word count, the flags and the first word, so a failure there points at parsing and
// not at matching. The last table calls ContainsFolded directly, without entities, to pin down how
// letters are compared.
class TextFilter : public MEMORY_UI_TEST {
protected:
    // The entities' names that pass the filter text, sorted.
    std::vector<std::string> Matching(const char* text)
    {
        TEXT_FILTER filter;
        // Parse takes no argument and works on the filter's own text, so the copy has to come
        // first. A text longer than the buffer is cut.
        std::snprintf(filter.text, sizeof(filter.text), "%s", text);
        filter.Parse();
        std::vector<std::string> names;
        for (INTERFACEABLE* element : elements)
            if (filter.MatchElement(element))
                names.push_back(INTERFACEABLE::GetName(element));
        // The sort is by byte value, so capitals come before small letters: "Le chat noir"
        // precedes "cat", and "chatUser" precedes "chaton" because 'U' is less than 'o'. The
        // expected lists must follow this order.
        std::sort(names.begin(), names.end());
        return names;
    }

    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        for (const char* name : {"Chat", "chaton", "Cat", "cat", "Le chat noir"})
            elements.push_back(Concept(name));
        // An entity without a concept member.
        USER* user = USER::Create(memory.get());
        INTERFACEABLE::SetName(user, "chatUser");
        elements.push_back(user);
        // A concept whose entity has no name.
        CONCEPT* unnamed = Concept("");
        INTERFACEABLE::GetCluster(unnamed);
        // The empty filter text expects six names from seven entities: this one is left out even
        // when there is no word to match.
        elements.push_back(unnamed);
    }

    std::vector<INTERFACEABLE*> elements;
};

TEST_F(TextFilter, TextsAgainstNamesAndTypes)
{
    using NAMES = std::vector<std::string>;
    // Plain words may match in either order and must all be found, so "noir  \tle" passes and
    // "chat zzz" does not. An opening quote asks for the whole name with its case, so "Ca" finds
    // nothing, and what follows the closing quote is ignored.
    struct {
        const char* text;
        NAMES expected;
    } cases[] = {
        {"", {"Cat", "Chat", "Le chat noir", "cat", "chatUser", "chaton"}},
        {"chat", {"Chat", "Le chat noir", "chatUser", "chaton"}},
        {"CHAT", {"Chat", "Le chat noir", "chatUser", "chaton"}},
        {"CONCEPT: chat", {"Chat", "Le chat noir", "chaton"}},
        {"concept: chat", {"Chat", "Le chat noir", "chaton"}},
        {"USER: chat", {"chatUser"}},
        {"CONCEPT:", {"Cat", "Chat", "Le chat noir", "cat", "chaton"}},
        {"\"Cat", {"Cat"}},
        {"\"cat\" and more", {"cat"}},
        {"\"Ca", {}},
        {"le noir", {"Le chat noir"}},
        {"noir  \tle", {"Le chat noir"}},
        {"chat zzz", {}},
        {"at", {"Cat", "Chat", "Le chat noir", "cat", "chatUser", "chaton"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Matching(c.text), c.expected) << "filter text \"" << c.text << "\"";
}

TEST_F(TextFilter, ParsedForms)
{
    // A colon counts as a type prefix in the first word alone: "a:b c" sets skipFirstWord but
    // still has two words, while "c a:b" sets nothing. The last row gives 22 words and keeps 20.
    struct {
        const char* text;
        int32_t words;
        int32_t skip;
        int32_t exact;
        const char* firstWord;
    } cases[] = {
        {"", 0, 0, 0, ""},
        {"  chat  ", 1, 0, 0, "chat"},
        {"a:b c", 2, 1, 0, "a:b"},
        {"c a:b", 2, 0, 0, "c"},
        {"\"Le chat\" x", 1, 0, 1, "Le chat"},
        {"\"open", 1, 0, 1, "open"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22", 20, 0, 0, "1"},
    };
    for (const auto& c : cases) {
        TEXT_FILTER filter;
        std::snprintf(filter.text, sizeof(filter.text), "%s", c.text);
        filter.Parse();
        EXPECT_EQ(filter.wordCount, c.words) << c.text;
        EXPECT_EQ(filter.skipFirstWord, c.skip) << c.text;
        EXPECT_EQ(filter.exact, c.exact) << c.text;
        // A word is read by its stored length, not up to a terminator. With no word, words[0] is
        // not touched.
        const std::string first = filter.wordCount ? std::string(filter.words[0], filter.lengths[0]) : "";
        EXPECT_EQ(first, c.firstWord) << c.text;
    }
}

TEST(TextFilterFolding, OnlyAsciiLettersFold)
{
    // The bytes C9 and E9 differ by 0x20, just like 'A' and 'a', so folding by that bit without
    // checking for a letter would fail the third row. In "aab" the search for "ab" must start
    // again at the second 'a' after failing at the first.
    struct {
        const char* haystack;
        const char* needle;
        bool found;
    } cases[] = {
        {"Chat", "cHAT", true},
        {"\xC9t\xE9", "\xC9T\xE9", true},  // accented letters are compared as they are
        {"\xC9t\xE9", "\xE9T\xE9", false}, // e-acute and E-acute differ
        {"abc", "", true},
        {"", "a", false},
        {"aab", "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsFolded(c.haystack, c.needle, static_cast<int32_t>(std::strlen(c.needle))), c.found)
            << c.haystack << " / " << c.needle;
}

} // namespace
