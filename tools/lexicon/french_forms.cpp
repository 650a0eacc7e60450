// Every written form of hunspell-fr's nouns and adjectives (see
// french_forms.h).
//
// Index of this file:
// [SECTION] Suffix rules
// [SECTION] Entries and their forms
#include "french_forms.h"

#include "french_dictionary.h"

#include "core/text_encoding.h"
#include "language/understanding/noun_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

//-------------------------------------------------------------------------
// [SECTION] Suffix rules
//-------------------------------------------------------------------------

namespace {

// The Windows-1252 text of a UTF-8 one; empty when the code page cannot
// write it or it is longer than a lexicon text.
std::string FormText(const std::string& utf8)
{
    // The limit holds for the converted text. Windows-1252 takes one byte per character, so size()
    // counts characters there, while in UTF-8 an "é" would count as two.
    constexpr size_t kTextMax = 47;
    if (utf8.empty() || !IsUtf8Text(utf8.c_str()))
        return {};
    std::string ansi = Utf8ToAnsiScratch(utf8.c_str());
    return ansi.size() <= kTextMax ? ansi : std::string();
}

// The gender and number bits of morphological fields.
uint32_t GenderBits(const std::string& fields)
{
    // Each tag is searched for on its own, so fields with both "is:mas" and "is:fem" give both
    // bits. Zero means that no gender is named, which Read takes as a sign to use the entry's
    // gender.
    uint32_t bits = 0;
    if (fields.find("is:mas") != std::string::npos)
        bits |= kNounReadingMasculine;
    if (fields.find("is:fem") != std::string::npos)
        bits |= kNounReadingFeminine;
    if (fields.find("is:epi") != std::string::npos)
        bits |= kNounReadingMasculine | kNounReadingFeminine;
    return bits;
}

// Works as GenderBits does, for number. An invariable word gets both bits, since the one text
// serves as singular and plural, and zero again means that nothing is named.
uint32_t NumberBits(const std::string& fields)
{
    uint32_t bits = 0;
    if (fields.find("is:sg") != std::string::npos)
        bits |= kNounReadingSingular;
    if (fields.find("is:pl") != std::string::npos)
        bits |= kNounReadingPlural;
    if (fields.find("is:inv") != std::string::npos)
        bits |= kNounReadingSingular | kNounReadingPlural;
    return bits;
}

// One rule: when the word meets the condition, strip is cut from its end and add is put in its
// place. With strip "al" and add "aux", "cheval" becomes "chev" + "aux", "chevaux".
struct SUFFIX_RULE {
    std::string strip, add, condition, fields;
};

// The suffix rules of fr.aff by flag.
std::map<std::string, std::vector<SUFFIX_RULE>> ReadSuffixRules(const std::string& aff)
{
    std::map<std::string, std::vector<SUFFIX_RULE>> rules;
    std::istringstream lines(aff);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, flag, strip, add, condition;
        fields >> kind >> flag >> strip >> add >> condition;
        // A rule has five fields at least; the block's header has four.
        if (kind != "SFX" || condition.empty())
            continue;
        // What follows the fifth field holds the rule's morphological tags. It is kept whole,
        // since GenderBits and NumberBits search it as text, and it may be empty.
        std::string rest;
        std::getline(fields, rest);
        // "0" is the affix file's way to write an empty text. The flags after a slash in add are
        // no part of the ending and are cut before the test for "0", so "0/xx" also ends up empty.
        SUFFIX_RULE rule{strip == "0" ? "" : strip, add.substr(0, add.find('/')), condition, rest};
        if (rule.add == "0")
            rule.add.clear();
        rules[flag].push_back(rule);
    }
    return rules;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entries and their forms
//-------------------------------------------------------------------------

bool FRENCH_FORMS::Read(const std::string& folder, std::string* error)
{
    std::string dic, aff;
    // The member forms is cleared only near the end, so a failure here leaves an earlier list in
    // place.
    if (!ReadFrenchDictionaryFiles(folder, &dic, &aff, &dicCrc, &affCrc, error))
        return false;
    const std::map<std::string, std::vector<SUFFIX_RULE>> rules = ReadSuffixRules(aff);
    constexpr const char* kNeedAffix = "()";
    // (form, base, class) -> gender and number bits.
    std::map<std::tuple<std::string, std::string, uint32_t>, uint32_t> found;
    std::istringstream lines(dic);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (first) { // the count of entries
            first = false;
            continue;
        }
        // A line without space or tab has no fields, so it gets no class and is skipped below.
        const size_t space = line.find_first_of(" \t");
        const std::string head = line.substr(0, space);
        const std::string fields = space == std::string::npos ? std::string() : line.substr(space);
        uint32_t classes = 0;
        if (fields.find("po:nom") != std::string::npos)
            classes |= kNounReadingNoun;
        if (fields.find("po:adj") != std::string::npos)
            classes |= kNounReadingAdjective;
        if (classes == 0)
            continue;
        const size_t slash = head.find('/');
        const std::string word = head.substr(0, slash);
        const std::string flags = slash == std::string::npos ? std::string() : head.substr(slash + 1);
        // Every row carries the base, so a base that cannot be written drops the whole entry with
        // its forms. The rules below still work on the UTF-8 word, and only their results are
        // converted.
        const std::string base = FormText(word);
        if (base.empty())
            continue;
        const uint32_t entryGender = GenderBits(fields);
        const uint32_t entryNumber = NumberBits(fields);
        // Records a form once for each class of the entry. When several rules or entries reach the
        // same form, base and class, their bits are merged into one row, which no longer tells
        // which gender went with which number.
        auto add = [&](const std::string& utf8, uint32_t gender, uint32_t number) {
            const std::string form = FormText(utf8);
            if (form.empty())
                return;
            for (uint32_t cls : {kNounReadingNoun, kNounReadingAdjective})
                if (classes & cls)
                    found[{form, base, cls}] |= gender | number;
        };
        bool needsAffix = false;
        // A flag is two bytes long, so "S.()" is read as "S." and "()". A single byte left at the
        // end is ignored.
        for (size_t i = 0; i + 1 < flags.size(); i += 2) {
            const std::string flag = flags.substr(i, 2);
            if (flag == kNeedAffix) {
                needsAffix = true;
                continue;
            }
            // Only suffix rules are in the table, so a flag that names anything else is passed
            // over.
            auto family = rules.find(flag);
            if (family == rules.end())
                continue;
            for (const SUFFIX_RULE& rule : family->second) {
                // The length test must come first: the sizes are unsigned, and the subtraction
                // would wrap for a word shorter than strip. The condition is tested on the word
                // before anything is cut.
                if (word.size() < rule.strip.size() ||
                    word.compare(word.size() - rule.strip.size(), rule.strip.size(), rule.strip) != 0 ||
                    !AffixConditionMatches(word, rule.condition))
                    continue;
                // Gender and number fall back to the entry separately: a rule with only "is:pl" on
                // an "is:mas" entry gives masculine plural.
                const uint32_t gender = GenderBits(rule.fields);
                const uint32_t number = NumberBits(rule.fields);
                add(word.substr(0, word.size() - rule.strip.size()) + rule.add, gender ? gender : entryGender,
                    number ? number : entryNumber);
            }
        }
        // Decided after the loop, because the needed-affix flag may stand anywhere among the
        // flags.
        if (!needsAffix)
            add(word, entryGender, entryNumber);
    }
    forms.clear();
    forms.reserve(found.size());
    for (const auto& [key, bits] : found)
        forms.push_back(FRENCH_FORM{std::get<0>(key), std::get<1>(key), std::get<2>(key) | bits});
    // The table's order: texts as unsigned bytes.
    std::sort(forms.begin(), forms.end(), [](const FRENCH_FORM& a, const FRENCH_FORM& b) {
        // strcmp compares bytes as unsigned, so "é" (0xE9) sorts after "z" (0x7A) even where char
        // is signed.
        const int byForm = std::strcmp(a.form.c_str(), b.form.c_str());
        if (byForm != 0)
            return byForm < 0;
        const int byBase = std::strcmp(a.base.c_str(), b.base.c_str());
        return byBase != 0 ? byBase < 0 : a.bits < b.bits;
    });
    return true;
}
