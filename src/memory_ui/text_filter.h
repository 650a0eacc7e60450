// TEXT_FILTER: a typed filter text and its parsed form, matched against
// element names and type names. Used by the memory window's element list,
// the notes search and the parent chooser.
//
// Forms of the text:
//   "cat dog"          every word must occur in the name (A-Z folded to a-z)
//   "CONCEPT: cat"     only entities with a member whose type name occurs
//                      before the colon; the first word is then skipped
//   "\"Cat"            the name must be exactly Cat (up to a closing quote)
#pragma once

#include <cstdint>

struct INTERFACEABLE;
struct TYPE_DESC;

struct TEXT_FILTER {
    static constexpr int32_t kTextSize = 256;
    static constexpr int32_t kMaxWords = 20;

    char text[kTextSize] = {};
    // The parsed form: words point into text (not NUL-terminated).
    const char* words[kMaxWords] = {};
    int32_t lengths[kMaxWords] = {};
    int32_t wordCount = 0;
    int32_t skipFirstWord = 0; // the first word holds a colon and names types
    int32_t exact = 0;         // the text begins with a double quote

    // Parses text (after any change of it).
    void Parse();
    // Whether one of the element's types passes (its own type without a
    // cluster, else each member's in turn), then whether its name does.
    bool MatchElement(INTERFACEABLE* element) const;
    // A type passes when it has a name and the text holds no colon, or the
    // name occurs (letter case ignored) before the first colon.
    bool MatchTypeName(const TYPE_DESC* type) const;
    // Exact: the name equals the word. Otherwise every word (from the second
    // when the first names types) occurs in the name, letter case ignored.
    // An empty name never matches; with no words every other name does.
    bool MatchName(const char* name) const;
};

// Whether needle (length bytes) occurs in haystack with A-Z folded to a-z.
bool ContainsFolded(const char* haystack, const char* needle, int32_t length);
