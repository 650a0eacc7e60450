// The marks of a yes/no question (see question_forms.h).
#include "language/understanding/question_forms.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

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

// The word (lower case) is one of the list.
bool IsOneOf(const std::string& word, std::initializer_list<const char*> list)
{
    for (const char* w : list)
        if (word == w)
            return true;
    return false;
}

// The words of text[from, to), lower case, cut at blanks and after an
// apostrophe ("qu'", "n'").
std::vector<std::string> WordsOf(const std::string& text, size_t from, size_t to)
{
    std::vector<std::string> words;
    std::string word;
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (Blank(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        word += Lower(c);
        if (c == '\'') {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A subject stands before the verb that starts at verbStart: a word other
// than an opening question word and the clitics before a verb (ne, the
// object pronouns). Then the pronoun joined after the verb repeats that
// subject ("Marie vient-elle ?").
bool SubjectBeforeVerb(const std::string& text, size_t clauseStart, size_t verbStart)
{
    const std::vector<std::string> words = WordsOf(text, clauseStart, verbStart);
    size_t i = 0;
    while (i < words.size() && IsOneOf(words[i], {"que", "qu'", "quand", "o\xF9", "comment", "pourquoi",
                                                     "combien", "qui"}))
        ++i;
    for (; i < words.size(); ++i)
        if (!IsOneOf(words[i], {"ne", "n'", "me", "m'", "te", "t'", "se", "s'", "le", "la", "les", "l'", "lui",
                                "leur", "y", "en", "nous", "vous"}))
            return true;
    return false;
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
    // A subject before the verb and its pronoun joined after it ("Quand
    // Marie vient-elle ?", "Pierre a-t-il faim ?"): the pronoun repeats the
    // subject and is no word of the relation (it would be read as the
    // verb's object).
    if (form.asked) {
        for (size_t i = start; i < s.size(); ++i) {
            if (s[i] != '-' || i == start || Blank(s[i - 1]))
                continue;
            size_t length = 0;
            for (const char* pronoun : {"elles", "elle", "ils", "il", "on"})
                if (StartsWithWord(s, i + 1, pronoun)) {
                    length = std::strlen(pronoun);
                    break;
                }
            const size_t after = i + 1 + length;
            if (!length || (after < s.size() && std::isalpha(static_cast<unsigned char>(s[after]))))
                continue;
            size_t verbStart = i;
            while (verbStart > start && !Blank(s[verbStart - 1]) && s[verbStart - 1] != '\'')
                --verbStart;
            if (SubjectBeforeVerb(s, start, verbStart))
                s.erase(i, 1 + length);
        }
    }
    return form;
}

} // namespace TAL
