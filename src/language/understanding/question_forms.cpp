// The marks of a yes/no question (see question_forms.h).
#include "language/understanding/question_forms.h"

#include <cctype>
#include <cstring>

namespace TAL {

namespace {

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The text at i begins with the word (lower case), whole.
bool StartsWithWord(const std::string& text, size_t i, const char* word)
{
    const size_t n = std::strlen(word);
    if (text.size() < i + n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (Lower(text[i + k]) != word[k])
            return false;
    return true;
}

} // namespace

QUESTION_FORM ReadQuestionForm(const char* text)
{
    QUESTION_FORM form;
    form.words = text ? text : "";
    std::string& s = form.words;
    size_t end = s.size();
    while (end > 0 && Blank(s[end - 1]))
        --end;
    form.asked = end > 0 && s[end - 1] == '?';
    // "Est-ce que" / "Est-ce qu'" at the start: the clause after it is asked.
    size_t start = 0;
    while (start < s.size() && Blank(s[start]))
        ++start;
    for (const char* opening : {"est-ce que ", "est-ce qu'", "est ce que ", "est ce qu'"}) {
        if (StartsWithWord(s, start, opening)) {
            s.erase(start, std::strlen(opening));
            // "qu'" stood for "que": the next word starts the clause.
            form.asked = true;
            break;
        }
    }
    // The euphonic t between an inverted verb and its pronoun ("a-t-il",
    // "mange-t-elle", "va-t-on"): no word of its own.
    for (size_t i = 0; i + 3 <= s.size(); ++i) {
        if (s[i] != '-' || Lower(s[i + 1]) != 't' || s[i + 2] != '-')
            continue;
        if (StartsWithWord(s, i + 3, "il") || StartsWithWord(s, i + 3, "elle") || StartsWithWord(s, i + 3, "on"))
            s.erase(i, 2);
    }
    return form;
}

} // namespace TAL
