// make_verbs_test: writes the verb conjugation self-test's reference file
// "Res/VerbsTest.json" from a list of infinitives and verbiste's
// conjugations (Debian's verbiste package, read at build time; nothing
// derived from it is kept in the repository).
//
//   make_verbs_test <verb list> <verbiste folder> <output>
//
// The file is strict UTF-8 JSON: {"tests": [...]}, one record a line, each
// {"sz": infinitive, "tense": name, "pP": six forms} for the six tenses of
// every listed verb in the list's order. A person for which verbiste gives
// no form (impersonal verbs, the imperative's first and third persons) or
// more than one spelling is "": the test compares no form there. The same
// inputs give the same bytes.
#include "verbiste.h"

#include "core/text_encoding.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "make_verbs_test: %s\n", message.c_str());
    return 1;
}

// Verbiste's slot of person p (0-5) in the tense; -1 where the tense has none.
struct TENSE_SLOTS {
    const char* name;
    int32_t slots[6];
};
constexpr int32_t kImperative2s = 30;
const TENSE_SLOTS kTenses[] = {
    {"FUTURE_INDICATIVE", {12, 13, 14, 15, 16, 17}},
    {"PRESENT_INDICATIVE", {0, 1, 2, 3, 4, 5}},
    {"PAST_CONT_INDICATIVE", {6, 7, 8, 9, 10, 11}},
    {"PRESENT_CONDITIONAL", {18, 19, 20, 21, 22, 23}},
    {"PRESENT_SUBJUNCTIVE", {24, 25, 26, 27, 28, 29}},
    {"PRESENT_IMPERATIVE", {-1, kImperative2s, -1, kImperative2s + 1, kImperative2s + 2, -1}},
};

std::string Utf8(const std::string& ansi)
{
    std::string out(ansi.size() * 3, '\0');
    out.resize(static_cast<size_t>(AnsiToUtf8(ansi.data(), static_cast<int32_t>(ansi.size()), out.data())));
    return out;
}

// A JSON string of a UTF-8 text.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + "\"";
}

// The list's infinitives: one a line, blanks around it dropped, "#" to the
// end of the line a comment.
std::vector<std::string> ReadVerbList(const std::string& path, std::string* error)
{
    std::vector<std::string> verbs;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return verbs;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        verbs.push_back(line);
    }
    return verbs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: make_verbs_test <verb list> <verbiste folder> <output>");
    std::string error;
    const std::vector<std::string> infinitives = ReadVerbList(argv[1], &error);
    if (!error.empty())
        return Fail(error);
    if (infinitives.empty())
        return Fail(std::string(argv[1]) + " lists no verb");
    VERBISTE verbiste;
    if (!verbiste.Read(argv[2], &error))
        return Fail(error);

    std::string text = "{\"tests\": [\n";
    for (size_t v = 0; v < infinitives.size(); ++v) {
        const VERBISTE_VERB* verb = nullptr;
        for (const VERBISTE_VERB& candidate : verbiste.verbs)
            if (candidate.infinitive == infinitives[v]) {
                verb = &candidate;
                break;
            }
        if (!verb)
            return Fail("verbiste has no verb " + infinitives[v]);
        for (size_t t = 0; t < std::size(kTenses); ++t) {
            text += "{\"sz\": " + Quoted(verb->infinitive) + ", \"tense\": \"" + kTenses[t].name + "\", \"pP\": [";
            for (int32_t p = 0; p < 6; ++p) {
                std::string form;
                if (kTenses[t].slots[p] >= 0) {
                    const std::vector<std::string> forms = verbiste.Forms(*verb, kTenses[t].slots[p]);
                    if (forms.size() == 1)
                        form = Utf8(forms[0]);
                }
                text += (p ? ", " : "") + Quoted(form);
            }
            const bool last = v + 1 == infinitives.size() && t + 1 == std::size(kTenses);
            text += last ? "]}\n" : "]},\n";
        }
    }
    text += "]}\n";

    FILE* out = std::fopen(argv[3], "wb");
    if (!out)
        return Fail(std::string("cannot write ") + argv[3]);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written)
        return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
