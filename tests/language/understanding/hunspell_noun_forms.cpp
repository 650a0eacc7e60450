// The forms of hunspell-fr's nouns and adjectives (hunspell_noun_forms.h).
#include "hunspell_noun_forms.h"

#include "core/text_encoding.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

// Gives one element per code point, so that the conditions and strip lengths of affix rules count
// letters and not bytes.
std::wstring WideText(const std::string& utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow, and the mask drops its length bits. For é, C3
        // A9: extra is 1, C3 & 1F leaves 3, and 3 << 6 | 29 gives E9. The loop below also stops at
        // the end of a text cut short.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t point = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        out.push_back(static_cast<wchar_t>(point));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// An affix rule's condition on the end of a word, as the affix file writes
// it: a letter, "." for any letter, "[...]" for one of the letters inside,
// "[^...]" for a letter not among them.
class AFFIX_CONDITION {
  public:
    // Builds one place per letter of the word's end. For "[^e]r", close is 3, the first place
    // holds "e" with among false, i jumps to the bracket, and the second place holds "r". An
    // opening bracket needs its closing one.
    explicit AFFIX_CONDITION(const std::wstring& written)
    {
        for (size_t i = 0; i < written.size(); ++i) {
            PLACE place;
            if (written[i] == L'.') {
                // With no letters listed, no letter can be among them, so a place with among false
                // accepts every letter.
                place.among = false;
            } else if (written[i] == L'[') {
                const size_t close = written.find(L']', i);
                place.among = written[i + 1] != L'^';
                place.letters = written.substr(i + (place.among ? 1 : 2), close - i - (place.among ? 1 : 2));
                i = close;
            } else {
                place.letters = written.substr(i, 1);
            }
            places_.push_back(place);
        }
    }

    // True when the word ends with letters the condition allows.
    bool Ends(const std::wstring& word) const
    {
        if (word.size() < places_.size())
            return false;
        // Places are counted from the end of the word: two places on a word of six letters start
        // at index 4. The length test above keeps this unsigned subtraction from wrapping.
        const size_t first = word.size() - places_.size();
        for (size_t i = 0; i < places_.size(); ++i)
            if ((places_[i].letters.find(word[first + i]) != std::wstring::npos) != places_[i].among)
                return false;
        return true;
    }

  private:
    struct PLACE {
        bool among = true;
        std::wstring letters;
    };
    std::vector<PLACE> places_;
};

// An epicene entry gives "mf". An empty result means the fields name no gender, which the caller
// uses to fall back from the rule to the dictionary entry.
std::string ExpectedGenders(const std::string& fields)
{
    std::string g;
    if (fields.find("is:mas") != std::string::npos || fields.find("is:epi") != std::string::npos)
        g += 'm';
    if (fields.find("is:fem") != std::string::npos || fields.find("is:epi") != std::string::npos)
        g += 'f';
    return g;
}

std::string ExpectedNumbers(const std::string& fields)
{
    std::string n;
    if (fields.find("is:sg") != std::string::npos || fields.find("is:inv") != std::string::npos)
        n += 's';
    if (fields.find("is:pl") != std::string::npos || fields.find("is:inv") != std::string::npos)
        n += 'p';
    return n;
}

} // namespace

const HUNSPELL_NOUN_FORMS& HunspellNounForms()
{
    // Both files are read on the first call only, and the returned reference stays valid until the
    // program ends. A file that cannot be opened gives no lines, so without the affix file only
    // the bare words are entered.
    static const HUNSPELL_NOUN_FORMS read = [] {
        HUNSPELL_NOUN_FORMS d;
        struct RULE {
            std::wstring strip, add;
            AFFIX_CONDITION condition;
            std::string fields;
        };
        std::map<std::string, std::vector<RULE>> rules;
        std::ifstream aff(std::string(BREVANTA_HUNSPELL_FOLDER) + "/fr.aff");
        std::string line;
        while (std::getline(aff, line)) {
            std::istringstream in(line);
            std::string kind, flag, strip, add, condition;
            in >> kind >> flag >> strip >> add >> condition;
            // The header line of a suffix family has only four fields, so its condition stays
            // empty and it is passed over like the lines of other kinds.
            if (kind != "SFX" || condition.empty())
                continue;
            std::string fields;
            std::getline(in, fields);
            // The text to add may be followed by flags after a slash. They are cut first, so that
            // "0" with flags is still recognised as adding nothing.
            add = add.substr(0, add.find('/'));
            rules[flag].push_back(RULE{strip == "0" ? L"" : WideText(strip), add == "0" ? L"" : WideText(add),
                                       AFFIX_CONDITION(WideText(condition)), fields});
        }
        std::ifstream dic(std::string(BREVANTA_HUNSPELL_FOLDER) + "/fr.dic");
        std::getline(dic, line); // the count of entries
        while (std::getline(dic, line)) {
            const size_t space = line.find_first_of(" \t");
            const std::string head = line.substr(0, space);
            const std::string fields = space == std::string::npos ? "" : line.substr(space);
            const bool noun = fields.find("po:nom") != std::string::npos;
            const bool adjective = fields.find("po:adj") != std::string::npos;
            const bool verb = fields.find("po:v") != std::string::npos;
            if (!noun && !adjective && !verb)
                continue;
            const std::string word = head.substr(0, head.find('/'));
            const std::string flags = head.find('/') == std::string::npos ? "" : head.substr(head.find('/') + 1);
            if (!IsUtf8Text(word.c_str()))
                continue;
            const std::string base = Utf8ToAnsiScratch(word.c_str());
            const std::wstring wide = WideText(word);
            auto add = [&](const std::wstring& form, const std::string& genders, const std::string& numbers,
                           const std::string& rule) {
                std::string utf8;
                for (wchar_t c : form) {
                    char bytes[8];
                    utf8.append(bytes, static_cast<size_t>(Utf8EncodeCodePoint(static_cast<uint32_t>(c), bytes)));
                }
                if (!IsUtf8Text(utf8.c_str()))
                    return;
                const std::string ansi = Utf8ToAnsiScratch(utf8.c_str());
                if (ansi.size() > 47)
                    return;
                if (verb)
                    d.verbForms.insert(ansi);
                for (bool asNoun : {true, false})
                    if (asNoun ? noun : adjective)
                        d.forms[ansi].push_back(EXPECTED_NOUN{base, asNoun, genders, numbers, rule});
            };
            bool needsAffix = false;
            // Flags are two characters each. The flag "()" marks a word that exists only with an
            // affix; it is noted before the lookup, since it need not have a rule family.
            for (size_t i = 0; i + 1 < flags.size(); i += 2) {
                const std::string flag = flags.substr(i, 2);
                needsAffix = needsAffix || flag == "()";
                const auto family = rules.find(flag);
                if (family == rules.end())
                    continue;
                for (size_t r = 0; r < family->second.size(); ++r) {
                    const RULE& rule = family->second[r];
                    // The length is tested before substr, whose start would otherwise wrap below
                    // zero for a word shorter than the strip text.
                    if (!rule.condition.Ends(wide) || wide.size() < rule.strip.size() ||
                        wide.substr(wide.size() - rule.strip.size()) != rule.strip)
                        continue;
                    const std::string g = ExpectedGenders(rule.fields), n = ExpectedNumbers(rule.fields);
                    // A rule that strips "al" and adds "aux" turns cheval into chev + aux. The
                    // rule's own gender and number come first, and the entry's fill in what it
                    // leaves out. The index r keeps the rules of one flag apart in the recorded
                    // name.
                    add(wide.substr(0, wide.size() - rule.strip.size()) + rule.add, g.empty() ? ExpectedGenders(fields) : g,
                        n.empty() ? ExpectedNumbers(fields) : n, flag + "#" + std::to_string(r));
                }
            }
            if (!needsAffix)
                add(wide, ExpectedGenders(fields), ExpectedNumbers(fields), "lemma");
        }
        return d;
    }();
    return read;
}

// Maps each base to the indexes of the rows whose text is an inflected form of it; only the first
// half of a row is read. A form equal to its base is left out. A form recorded as both noun and
// adjective of one base enters its index twice, so callers must expect repeats.
std::map<std::string, std::vector<size_t>>
FormsOfBases(const std::vector<std::pair<const std::string*, std::string>>& rows)
{
    const auto& forms = HunspellNounForms().forms;
    std::map<std::string, std::vector<size_t>> bases;
    for (size_t i = 0; i < rows.size(); ++i)
        if (const auto noun = forms.find(*rows[i].first); noun != forms.end())
            for (const EXPECTED_NOUN& e : noun->second)
                if (e.base != noun->first)
                    bases[e.base].push_back(i);
    return bases;
}
