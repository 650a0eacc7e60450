// French nouns and adjectives of hunspell-fr (see french_dictionary.h).
//
// Index of this file:
// [SECTION] Affix conditions
// [SECTION] Reading the files
#include "french_dictionary.h"

#include "package_file.h"

#include "core/crc32.h"
#include "core/file_buffer.h"
#include "core/text_encoding.h"

#include <cstdio>
#include <sstream>

//-------------------------------------------------------------------------
// [SECTION] Affix conditions
//-------------------------------------------------------------------------

namespace {

// The code points of a UTF-8 text.
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        // The lead byte gives the count of continuation bytes, and 0x3F shifted right by that
        // count keeps its payload bits: for é (C3 A9), extra is 1, C3 & 1F is 3, and 3 << 6 | 29
        // gives E9. A stray continuation byte is taken as a point of its own.
        int32_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t point = extra == 0 ? c : (c & (0x3Fu >> extra));
        // The bound on the text's size ends a sequence cut short with the bits read so far, so
        // nothing is read past the end.
        for (int32_t k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k)
            point = (point << 6) | (static_cast<uint8_t>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        points.push_back(point);
        i += static_cast<size_t>(extra) + 1;
    }
    return points;
}

// One element of a condition: a code point, or a class [..] / [^..].
struct CONDITION_ELEMENT {
    std::vector<uint32_t> set;
    // With an empty set, negated makes the element match every code point, which is how "." is
    // stored.
    bool negated = false;

    bool Matches(uint32_t c) const
    {
        bool in = false;
        for (uint32_t s : set)
            in = in || s == c;
        return negated ? !in : in;
    }
};

// Each element stands for exactly one character of the word, so the list's size is the length of
// the ending tested: "[^sxz]" gives one element, "al" gives two.
std::vector<CONDITION_ELEMENT> ParseCondition(const std::string& condition)
{
    std::vector<CONDITION_ELEMENT> elements;
    const std::vector<uint32_t> points = CodePoints(condition);
    for (size_t i = 0; i < points.size(); ++i) {
        CONDITION_ELEMENT element;
        if (points[i] == '[') {
            ++i;
            // A '^' negates only right after the '['; anywhere else in the class it is an ordinary
            // member.
            if (i < points.size() && points[i] == '^') {
                element.negated = true;
                ++i;
            }
            // Stops on the ']' and leaves it for the outer loop's increment to step over; a class
            // never closed runs to the end of the condition.
            while (i < points.size() && points[i] != ']')
                element.set.push_back(points[i++]);
        } else if (points[i] != '.') {
            element.set.push_back(points[i]);
        } else {
            element.negated = true; // "." is any character
        }
        elements.push_back(element);
    }
    return elements;
}

} // namespace

// Aligns the condition with the word's last characters, counted in code points so that an accented
// letter is one position. For "cheval" and "al", from is 6 - 2 = 4 and the elements meet 'a' and
// 'l'. An empty condition matches every word.
bool AffixConditionMatches(const std::string& word, const std::string& condition)
{
    const std::vector<uint32_t> points = CodePoints(word);
    const std::vector<CONDITION_ELEMENT> elements = ParseCondition(condition);
    // Must come before the subtraction below, which is unsigned and would wrap for a word shorter
    // than the condition.
    if (elements.size() > points.size())
        return false;
    const size_t from = points.size() - elements.size();
    for (size_t k = 0; k < elements.size(); ++k)
        if (!elements[k].Matches(points[from + k]))
            return false;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Reading the files
//-------------------------------------------------------------------------

namespace {

// A suffix rule giving a plural: strip, add and condition.
struct PLURAL_RULE {
    // Strip and add hold UTF-8 with the file's "0" already turned into an empty text; the
    // condition stays as written and is parsed at each match.
    std::string strip, add, condition;
};

// The plural rules of the "X." flag in fr.aff.
std::vector<PLURAL_RULE> ReadPluralRules(const std::string& aff)
{
    std::vector<PLURAL_RULE> rules;
    std::istringstream lines(aff);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, flag, strip, add, condition, morph;
        fields >> kind >> flag >> strip >> add >> condition;
        if (kind != "SFX" || flag != "X." || add.empty())
            continue;
        // What follows the condition holds the morphological fields. The flag's header line (SFX,
        // flag, Y or N, count) also passes the test above, and is dropped here for want of
        // "is:pl".
        std::string rest;
        std::getline(fields, rest);
        if (rest.find("is:pl") == std::string::npos)
            continue;
        // The added text may carry continuation flags after a slash, which are not part of the
        // spelling. They are cut before the "0" test, so "0" followed by flags also becomes empty;
        // without a slash, substr takes the whole text.
        const size_t slash = add.find('/');
        PLURAL_RULE rule{strip == "0" ? "" : strip, add.substr(0, slash), condition};
        if (rule.add == "0")
            rule.add.clear();
        rules.push_back(rule);
    }
    return rules;
}

// The two-character flags of an entry ("X.()" -> "X.", "()").
std::vector<std::string> Flags(const std::string& flags)
{
    // Steps by whole pairs, so every flag returned has two characters and flag[0] can be read; an
    // odd last character is dropped.
    std::vector<std::string> list;
    for (size_t i = 0; i + 1 < flags.size(); i += 2)
        list.push_back(flags.substr(i, 2));
    return list;
}

} // namespace

bool ReadFrenchDictionaryFiles(const std::string& folder, std::string* dic, std::string* aff, uint32_t* dicCrc,
                               uint32_t* affCrc, std::string* error)
{
    const std::string dicPath = folder + "/fr.dic";
    const std::string affPath = folder + "/fr.aff";
    if (!ReadPackageFile(dicPath, dic, dicCrc) || !ReadPackageFile(affPath, aff, affCrc)) {
        *error = "cannot read " + dicPath + " and " + affPath +
                 ": the French nouns and adjectives come from the Debian package hunspell-fr-comprehensive "
                 "(scripts/install-deps.sh installs it)";
        return false;
    }
    return true;
}

bool FRENCH_DICTIONARY::Read(const std::string& folder, const std::vector<std::string>& wanted, std::string* error)
{
    std::string dic, aff;
    if (!ReadFrenchDictionaryFiles(folder, &dic, &aff, &dicCrc, &affCrc, error))
        return false;
    const std::vector<PLURAL_RULE> pluralRules = ReadPluralRules(aff);
    // The wanted words in UTF-8, as the dictionary writes them.
    std::map<std::string, std::string> utf8ToAnsi;
    for (const std::string& word : wanted) {
        char utf8[256];
        const int32_t n = AnsiToUtf8(word.c_str(), static_cast<int32_t>(word.size()), nullptr);
        // The terminating zero needs a byte too, so at most 255 bytes of UTF-8 fit; a longer word
        // is left out and gets no entry.
        if (n >= static_cast<int32_t>(sizeof utf8))
            continue;
        AnsiToUtf8(word.c_str(), static_cast<int32_t>(word.size()), utf8);
        utf8[n] = 0;
        utf8ToAnsi[utf8] = word;
    }
    std::istringstream lines(dic);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t end = line.find_first_of("/ \t");
        const std::string word = line.substr(0, end);
        auto found = utf8ToAnsi.find(word);
        if (found == utf8ToAnsi.end())
            continue;
        const size_t slash = line.find('/');
        const size_t space = line.find_first_of(" \t");
        // A slash counts only before the first blank, since one further on belongs to the
        // morphological fields. Without a blank, space is npos and the flags run to the end of the
        // line.
        const std::string flags = slash != std::string::npos && slash < space ? line.substr(slash + 1, space - slash - 1)
                                                                               : std::string();
        const std::string morph = space == std::string::npos ? std::string() : line.substr(space);
        WORD_FLAGS_t mask;
        if (morph.find("po:nom") != std::string::npos)
            mask = mask.Or(bNoun);
        if (morph.find("po:adj") != std::string::npos)
            mask = mask.Or(bAdjective);
        if (mask.IsEmpty())
            continue; // a verb, an adverb...: not a word of this reader
        WORD_FLAGS_t gender;
        if (morph.find("is:mas") != std::string::npos)
            gender = gender.Or(bGenderM);
        if (morph.find("is:fem") != std::string::npos)
            gender = gender.Or(bGenderF);
        if (morph.find("is:epi") != std::string::npos)
            gender = gender.Or(GENDERS);
        // Made only once the line is known to be a noun or an adjective, so Find answers null for
        // a word that is only a verb. Several lines of the same text add to one entry.
        FRENCH_ENTRY& entry = entries[found->second];
        for (const std::string& flag : Flags(flags)) {
            // A flag of the F or W family: the word has both genders (chat,
            // chatte; beau, belle).
            if (flag[0] == 'F' || flag[0] == 'W')
                gender = gender.Or(GENDERS);
            // The first rule whose condition matches gives the plural, and one found on an earlier
            // line of the word is kept.
            if (flag == "X." && entry.irregularPlural.empty()) {
                for (const PLURAL_RULE& rule : pluralRules) {
                    if (!AffixConditionMatches(word, rule.condition))
                        continue;
                    // Cuts as many bytes as strip has without comparing them, relying on the
                    // condition to have checked the ending: strip "al" and add "aux" turn "cheval"
                    // into "chev" + "aux".
                    const std::string plural = word.substr(0, word.size() - rule.strip.size()) + rule.add;
                    entry.irregularPlural = IsUtf8Text(plural.c_str()) ? Utf8ToAnsiScratch(plural.c_str()) : "";
                    break;
                }
            }
        }
        entry.mask = entry.mask.Or(mask);
        // A line marked both noun and adjective counts as a noun line, so its genders go to
        // nounGender.
        if (mask.Shares(bNoun))
            entry.nounGender = entry.nounGender.Or(gender);
        else
            entry.otherGender = entry.otherGender.Or(gender);
    }
    // A noun has the genders of its noun entries: an adjective of the same
    // text gives it none (la porte, whatever the epicene adjective porte;
    // le caf\xE9, whatever the colour).
    for (auto& [word, entry] : entries)
        entry.mask = entry.mask.Or(entry.nounGender.IsEmpty() ? entry.otherGender : entry.nounGender);
    // True means that the files were read, not that each wanted word was found.
    return true;
}

const FRENCH_ENTRY* FRENCH_DICTIONARY::Find(const std::string& word) const
{
    // The key is the Windows-1252 text given to Read. The pointer is into the map and stays valid
    // while that entry exists, even if others are added.
    auto found = entries.find(word);
    return found == entries.end() ? nullptr : &found->second;
}
