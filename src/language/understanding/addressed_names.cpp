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
#include <string>
#include <vector>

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

// The words of one comma-separated stretch of the sentence, copied from
// the sentence's analysis and read as that stretch alone is: an unknown
// word that no verb conjugates is a name unless a word of the stretch
// announces a verb before it.
struct STRETCH_WORDS {
    FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
    STRETCH_WORDS(MEMORY* memory, const FRAME_ARRAY<WORD_ANALYSIS_t>& sentence, int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            *analysed.Push() = sentence[i];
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

// The stretch opens with its verb in the imperative: nothing before it but
// ne and, after ne, the object pronouns. The verb's place in the stretch,
// -1 for none. A comma before the verb sets something else apart
// ("Pierre, lui, mange."), so only a stretch's own words count.
int32_t ImperativeOpening(const STRETCH_WORDS& words)
{
    int32_t i = 0;
    if (i < words.Count() && (std::strcmp(words[i].szText, "ne") == 0 || std::strcmp(words[i].szText, "n") == 0)) {
        ++i;
        while (i < words.Count() && PronounBeforeNegatedOrder(words[i].szText))
            ++i;
    }
    if (i >= words.Count())
        return -1;
    const WORD_ANALYSIS_t& verb = words[i];
    return CanBeAnImperative(verb.pForm, verb.szText) || CanBeAnImperative(verb.pVerbForm, verb.szText) ? i : -1;
}

bool OpensWithAnOrder(const STRETCH_WORDS& words)
{
    return ImperativeOpening(words) >= 0;
}

// The stretch is an order's verb alone, with at most the negation's words
// and pronouns about it: "Mange", "Ne mange pas", "Donne-moi". A stretch
// that holds an object may begin a list ("Prends le pain, le beurre, la
// confiture !"), whose next group is no one spoken to.
bool IsABareOrder(const STRETCH_WORDS& words)
{
    static const char* const kNegationEnds[] = {"pas", "plus", "jamais", "point"};
    const int32_t verb = ImperativeOpening(words);
    if (verb < 0)
        return false;
    for (int32_t i = verb + 1; i < words.Count(); ++i) {
        const WORD_FLAGS_t type = FormType(words[i]);
        const bool pronoun = type.Shares(bPronoun) && !type.Shares(bArticle);
        if (!pronoun && !OneOf(words[i].szText, kNegationEnds, sizeof kNegationEnds / sizeof kNegationEnds[0]))
            return false;
    }
    return true;
}

} // namespace

ADDRESSED_NAME FindAddressedName(MEMORY* memory, const char* text, const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed)
{
    ADDRESSED_NAME none;
    if (!memory || !text || !std::strchr(text, ','))
        return none;
    // The stretches between commas, by the words each begins with; a word
    // list the tokeniser cut or took a euphonic t from is no longer the
    // text's, and names no one.
    const int32_t count = analysed.Count();
    if (TypedWordsBefore(text, std::strlen(text)) != count)
        return none;
    std::vector<int32_t> starts = {0};
    for (const char* comma = std::strchr(text, ','); comma; comma = std::strchr(comma + 1, ','))
        starts.push_back(TypedWordsBefore(text, static_cast<size_t>(comma - text)));
    const size_t stretches = starts.size();
    starts.push_back(count);
    auto stretch = [&](int32_t k) { return STRETCH_WORDS(memory, analysed, starts[k], starts[k + 1]); };
    auto named = [&](int32_t k) { return ADDRESSED_NAME{starts[k], starts[k + 1] - starts[k]}; };
    // Before the order, one or several set off in turn: "Pierre, mange ta
    // soupe !", "Pierre, Marie, venez !".
    int32_t before = 0;
    while (before + 1 < static_cast<int32_t>(stretches) && NamesSomeone(stretch(before)))
        ++before;
    if (before > 0 && OpensWithAnOrder(stretch(before)))
        return ADDRESSED_NAME{starts[0], starts[before] - starts[0]};
    if (stretches == 2) {
        // After it: "Viens ici, Marie !".
        if (NamesSomeone(stretch(1)) && OpensWithAnOrder(stretch(0)))
            return named(1);
        return none;
    }
    // Between the verb and the rest of the order: "Mange, Pierre, ta soupe !".
    if (IsABareOrder(stretch(0)) && NamesSomeone(stretch(1)) && starts[3] > starts[2])
        return named(1);
    return none;
}

} // namespace TAL
