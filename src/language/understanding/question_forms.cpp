// The marks of a yes/no question (see question_forms.h).
#include "language/understanding/question_forms.h"

#include "core/key_text.h"
#include "core/text_encoding.h"

#include <cstring>

namespace TAL {

namespace {

// A blank, or the mark of a character the code page lacks (an emoji): it
// parts words and asks nothing, so a question mark before it still ends the
// sentence.
bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == kUnconvertibleChar;
}

// Lowered with its accent, as the words are read: "O\xD9" is "o\xF9".
char Lower(char c)
{
    return static_cast<char>(LowerLetter1252(static_cast<unsigned char>(c)));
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

// The words that may stand before an inverted verb without being its
// subject: question words, the negation, the pronouns before the verb and
// the linking words ("O\xF9 va-t-il", "Ne le mange-t-il pas", "Et vient-il").
bool StandsBeforeAnInvertedSubject(const std::string& word)
{
    static const char* const kWords[] = {
        "o\xF9", "quand", "comment", "pourquoi", "combien", "que", "qu", "quoi", "qui", "quel", "quelle", "quels",
        "quelles", "ne", "n", "me", "m", "te", "t", "se", "s", "le", "la", "l", "les", "lui", "leur", "y", "en",
        "nous", "vous", "et", "mais", "donc", "alors", "puis", "ou", "aussi", "ainsi", "encore", "pourtant"};
    for (const char* known : kWords)
        if (word == known)
            return true;
    return false;
}

// The word at i opens a question on a part of the clause: a question word,
// or a preposition before quel, qui or quoi ("\xC0 quelle heure", "Dans
// quelle ville", "\xC0 qui", "Avec quoi").
bool OpensAQuestion(const std::string& text, size_t i)
{
    static const char* const kAsking[] = {"o\xF9",  "quand", "comment", "pourquoi", "combien", "que",
                                          "qu",     "qui",   "quoi",    "quel",     "quelle",  "quels",
                                          "quelles"};
    static const char* const kPrepositions[] = {"\xE0", "a", "de", "d", "dans", "avec", "pour", "chez", "sur", "sous"};
    std::string first;
    size_t next = i;
    while (next < text.size() && !Blank(text[next]) && text[next] != '\'' && text[next] != '-')
        first += Lower(text[next++]);
    for (const char* word : kAsking)
        if (first == word)
            return true;
    while (next < text.size() && (Blank(text[next]) || text[next] == '\''))
        ++next;
    for (const char* preposition : kPrepositions) {
        if (first != preposition)
            continue;
        for (const char* asking : {"qui", "quoi"}) {
            const size_t after = next + std::strlen(asking);
            if (StartsWithWord(text, next, asking) &&
                (after >= text.size() || !IsLetter1252(static_cast<unsigned char>(text[after]))))
                return true;
        }
        return StartsWithWord(text, next, "quel");
    }
    return false;
}

// The clause from `from` to `to` holds a subject of its own: a word that
// can only be part of one, and no comma (a word set apart before the
// clause, "Demain, vient-il ?", is none).
bool HoldsASubject(const std::string& text, size_t from, size_t to)
{
    bool subject = false;
    std::string word;
    for (size_t i = from; i <= to; ++i) {
        const char c = i < to ? text[i] : ' ';
        if (c == ',')
            return false;
        if (Blank(c) || c == '\'' || c == '-') {
            if (!word.empty() && !StandsBeforeAnInvertedSubject(word))
                subject = true;
            word.clear();
        } else {
            word += Lower(c);
        }
    }
    return subject;
}

// Typed with no mark at its end, a sentence whose last word is a question
// word asks what that word stands for, as it is said aloud ("tu pars o\xF9",
// "vous partez quand", "tu manges quoi"): the word stands in the place of
// the end it asks, or asks the goal or the way of the clause before it
// ("tu pars pourquoi", "vous venez comment"). A mark at the end is the typist's own choice and holds
// ("Je ne sais pas o\xF9." states); so is a negation, which typed so leaves
// out a clause the word opened ("je sais pas o\xF9": where it is, not known).
bool EndsWithAQuestionWord(const std::string& text, size_t end)
{
    static const char* const kAsking[] = {"o\xF9", "quand", "quoi", "qui", "combien", "pourquoi", "comment"};
    // A letter of the word it stands in: words are cut at blanks,
    // apostrophes, hyphens and commas.
    const auto inWord = [](char c) { return !Blank(c) && c != '\'' && c != '-' && c != ','; };
    if (end == 0 || text[end - 1] == '.' || text[end - 1] == '!' || text[end - 1] == '?' || text[end - 1] == '\x85')
        return false;
    for (size_t i = 0; i < end; ++i) {
        if (i > 0 && inWord(text[i - 1]))
            continue;
        for (const char* negation : {"ne", "n", "pas", "jamais"}) {
            const size_t after = i + std::strlen(negation);
            if (StartsWithWord(text, i, negation) &&
                (after >= end || !IsLetter1252(static_cast<unsigned char>(text[after]))))
                return false;
        }
    }
    size_t first = end;
    while (first > 0 && inWord(text[first - 1]))
        --first;
    // A question word alone is no sentence typed in the everyday order.
    size_t before = first;
    while (before > 0 && Blank(text[before - 1]))
        --before;
    if (before == 0)
        return false;
    for (const char* word : kAsking)
        if (end - first == std::strlen(word) && StartsWithWord(text, first, word))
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
    form.asked = (end > 0 && s[end - 1] == '?') || EndsWithAQuestionWord(s, end);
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
    // "Est-ce que" after the words that open the question ("O\xF9 est-ce
    // que", "Qu'est-ce que", "\xC0 quelle heure est-ce que"): the same mark,
    // the words before it asking a part of the clause after it.
    if (OpensAQuestion(s, start)) {
        for (size_t i = start + 1; i < s.size(); ++i) {
            if (!(Blank(s[i - 1]) || s[i - 1] == '\''))
                continue;
            size_t length = 0;
            for (const char* mark : {"est-ce que ", "est-ce qu'", "est ce que ", "est ce qu'"})
                if (StartsWithWord(s, i, mark))
                    length = std::strlen(mark);
            // "Qui est-ce qui": the asked one is the subject, qui the clause's
            // own (after an elided que, "qu'est-ce qui", it would ask the
            // target instead).
            if (s[i - 1] != '\'')
                for (const char* mark : {"est-ce qui ", "est ce qui "})
                    if (StartsWithWord(s, i, mark))
                        length = std::strlen(mark);
            if (length == 0)
                continue;
            s.erase(i, length);
            // "Qu'est-ce que": the elided que stands alone once its mark goes.
            if (s[i - 1] == '\'') {
                s[i - 1] = ' ';
                s.insert(i - 1, "e");
            }
            form.asked = true;
            form.askedAfterQuestionWord = true;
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
    // A subject before the verb is repeated by the pronoun after it
    // ("Pierre lit-il le livre ?"): the pronoun is no second subject.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '-')
            continue;
        size_t length = 0;
        for (const char* pronoun : {"ils", "il", "elles", "elle", "on"}) {
            const size_t n = std::strlen(pronoun);
            const size_t after = i + 1 + n;
            if (StartsWithWord(s, i + 1, pronoun) && (after == s.size() || !IsLetter1252(static_cast<unsigned char>(s[after])))) {
                length = n;
                break;
            }
        }
        size_t verb = i;
        while (verb > start && !Blank(s[verb - 1]) && s[verb - 1] != '\'')
            --verb;
        if (length == 0 || verb == i || !HoldsASubject(s, start, verb))
            continue;
        s.erase(i, length + 1);
        form.subjectTakenUp = true;
        break;
    }
    form.subjectBeforeVerb = form.asked && !form.subjectTakenUp && !form.askedAfterQuestionWord &&
                             OpensAQuestion(s, start) && s.find('-', start) == std::string::npos;
    return form;
}

} // namespace TAL
