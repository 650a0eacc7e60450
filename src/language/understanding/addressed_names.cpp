// The one spoken to, set off by a comma beside an order (see
// addressed_names.h).
#include "language/understanding/addressed_names.h"

#include "core/frame_array.h"
#include "core/key_text.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/guessed_names.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_flags.h"

#include <cstring>

namespace TAL {

namespace {

bool OneOf(const char* word, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(word, list[i]) == 0)
            return true;
    return false;
}

// The determiners of a group that names someone spoken to: "les enfants",
// "mon ami". An indefinite or partitive group names no one ("du pain"),
// nor does a group the listener owns ("ta soupe"): one is not called one's
// own thing.
bool NamingDeterminer(const char* word)
{
    static const char* const kWords[] = {"le", "la", "les", "l", "mon", "ma", "mes", "notre", "nos"};
    return OneOf(word, kWords, sizeof kWords / sizeof kWords[0]);
}

// The pronouns an order with ne puts before its verb ("ne le mange pas").
bool PronounBeforeNegatedOrder(const char* word)
{
    static const char* const kWords[] = {"me", "m", "te", "t", "le", "la", "l", "les", "lui", "leur", "y", "en"};
    return OneOf(word, kWords, sizeof kWords / sizeof kWords[0]);
}

// The typed words of a stretch of the sentence, each analysed as a typed
// sentence's words are (no conjugated form made up; an unknown word that no
// verb conjugates read as a name).
struct STRETCH_WORDS {
    WORD_LIST list;
    FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
    STRETCH_WORDS(MEMORY* memory, const std::string& text)
    {
        NormaliseAndSplit(text.c_str(), &list);
        AnalyseWordList(memory, &list, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm);
        ReadLostGuessedVerbsAsNames(memory, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm);
    }
    int32_t Count() const { return analysed.Count(); }
    const WORD_ANALYSIS_t& operator[](int32_t i) const { return analysed[i]; }
};

WORD_FLAGS_t FormType(const WORD_ANALYSIS_t& word)
{
    return word.pForm ? word.Type : WORD_FLAGS_t{};
}

// Every word names: an optional naming determiner, then names, nouns and
// adjectives only, at least one name or noun among them.
bool NamesSomeone(const STRETCH_WORDS& words)
{
    const int32_t count = words.Count();
    if (count == 0 || count > 4)
        return false;
    const int32_t first = NamingDeterminer(words[0].szText) ? 1 : 0;
    bool named = false;
    for (int32_t i = first; i < count; ++i) {
        const WORD_FLAGS_t type = FormType(words[i]);
        if (type.Shares(bAdverb.Or(bPrep).Or(bPronoun).Or(bConjunction).Or(bArticle).Or(bFigure)))
            return false;
        if (type.Shares(bNoun.Or(bPropername)))
            named = true;
        else if (!type.Shares(bAdjective))
            return false;
    }
    return named;
}

// The word is a verb's imperative in one of its persons. The lexicon keeps
// one form of a spelling that several persons share ("mange", present
// first and third singular), so the verb's imperative is made and
// compared.
bool CanBeAnImperative(ASSOCIATION* form, const char* text)
{
    if (!form || !form->Type.Shares(bVerb))
        return false;
    const WORD_FLAGS_t persons = bPers2.Or(bPers1P).Or(bPers2P);
    if (form->Type.Shares(bPresentImp) && form->Type.Shares(persons))
        return true;
    char key[ASSOCIATION::kTextMax + 1];
    NormaliseKeyText(text, key, true);
    return !LEXICON::FindFormProducing(form, key, bPresentImp, persons).IsEmpty();
}

// The clause opens with its verb in the imperative: nothing before it but
// ne and, after ne, the object pronouns. A comma before the verb sets
// something else apart ("Pierre, lui, mange.").
bool OpensWithAnOrder(MEMORY* memory, const std::string& clause)
{
    const size_t comma = clause.find(',');
    const STRETCH_WORDS words(memory, clause.substr(0, comma));
    int32_t i = 0;
    if (i < words.Count() && (std::strcmp(words[i].szText, "ne") == 0 || std::strcmp(words[i].szText, "n") == 0)) {
        ++i;
        while (i < words.Count() && PronounBeforeNegatedOrder(words[i].szText))
            ++i;
    }
    if (i >= words.Count())
        return false;
    const WORD_ANALYSIS_t& verb = words[i];
    return CanBeAnImperative(verb.pForm, verb.szText) || CanBeAnImperative(verb.pVerbForm, verb.szText);
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(const std::string& text)
{
    size_t from = 0;
    size_t to = text.size();
    while (from < to && Blank(text[from]))
        ++from;
    while (to > from && Blank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

} // namespace

ADDRESSED_ORDER ReadAddressedOrder(MEMORY* memory, const char* text)
{
    ADDRESSED_ORDER order;
    order.words = text ? text : "";
    const std::string& s = order.words;
    const size_t first = s.find(',');
    if (!memory || first == std::string::npos)
        return order;
    // The marks that end the sentence stay after the order that remains.
    size_t end = s.size();
    while (end > 0 && (Blank(s[end - 1]) || s[end - 1] == '!' || s[end - 1] == '.'))
        --end;
    if (end > 0 && s[end - 1] == '?')
        return order;
    const std::string ending = s.substr(end);
    // Before the order: "Pierre, mange ta soupe !".
    const std::string before = s.substr(0, first);
    const std::string rest = s.substr(first + 1);
    if (NamesSomeone(STRETCH_WORDS(memory, before)) && OpensWithAnOrder(memory, rest)) {
        order.address = Trimmed(before);
        order.words = Trimmed(rest);
        return order;
    }
    // After it: "Viens ici, Marie !".
    const size_t last = s.rfind(',', end > 0 ? end - 1 : 0);
    if (last == std::string::npos || last >= end)
        return order;
    const std::string after = s.substr(last + 1, end - last - 1);
    const std::string clause = s.substr(0, last);
    // A comma inside the clause sets something else apart, which may be the
    // one spoken to ("Mange, Pierre, ta soupe !"): what follows it is no
    // name then.
    if (clause.find(',') != std::string::npos)
        return order;
    if (NamesSomeone(STRETCH_WORDS(memory, after)) && OpensWithAnOrder(memory, clause)) {
        order.address = Trimmed(after);
        order.words = Trimmed(clause) + ending;
    }
    return order;
}

} // namespace TAL
