// Text assembly and finalisation: the words of the group chain written into
// the sentence's text, then the final punctuation and the rewriting passes
// (elision, contraction, the pronoun after its verb, proper names, the
// preposition a written with its accent, the capital) (see
// generated_sentence.h).
//
// Invariant: szText never holds more than kTextMax characters; every pass
// that inserts checks the room first and leaves the text as it is when
// there is none. Each written word's pszInText points at its first
// character; a pass that inserts or removes characters moves the positions
// of the words after the change.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Joining the words
// [SECTION] Finalisation
// [SECTION] Elision and contraction
#include "language/generation/generated_sentence.h"

#include "core/key_text.h"
#include "core/log.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/utterance_meanings.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/relation_questions.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kGroupLimit = 256;
// A word's place in the text: its characters and the blank after them.
constexpr size_t kWordRoom = GENERATED_WORD::kTextMax + 1;

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsLetter(char c)
{
    return IsLower(c) || (c >= 'A' && c <= 'Z');
}

// The lower-case vowels an elided word stands before (h is none).
// Words whose h is aspirated: no elision, no contraction before them ("le
// h\xE9ros", "la hache"), with their usual plural and feminine forms.
// hunspell-fr does not tell them apart (its elision flags are given to
// every word in h), so they are listed here.
constexpr const char* kAspiratedH[] = {
    "hache", "haie", "haine", "hall", "halte", "hamac", "hameau", "hamster", "hanche", "handicap", "hangar",
    "hareng", "haricot", "harpe", "hasard", "h\xE2te", "hausse", "haut", "haute", "hauteur", "h\xE9risson",
    "hernie", "h\xE9ron", "h\xE9ros", "h\xEAtre", "hibou", "hiboux", "hockey", "homard", "honte", "hoquet", "horde",
    "hors", "hotte", "houle", "housse", "hublot", "huit", "huiti\xE8me", "hutte"};

bool IsAspiratedH(const char* text)
{
    const size_t n = std::strlen(text);
    for (const char* word : kAspiratedH) {
        const size_t m = std::strlen(word);
        if (std::strncmp(text, word, m) == 0 && (n == m || (n == m + 1 && (text[m] == 's' || text[m] == 'x'))))
            return true;
    }
    return false;
}

// A vowel, accented or not, or a mute h before one ("l'h\xF4pital"); lower
// case only, as the generator writes the words it elides before.
bool IsVowel(char c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case '\xE0': case '\xE2': case '\xE8': case '\xE9': case '\xEA': case '\xEB':
    case '\xEE': case '\xEF': case '\xF4': case '\xF9': case '\xFB': case '\x9C':
        return true;
    default:
        return false;
    }
}

bool BeginsWithVowel(const char* text)
{
    if (!text)
        return false;
    if (text[0] == 'h')
        return IsVowel(text[1]) && !IsAspiratedH(text);
    return IsVowel(text[0]);
}

bool TextIs(const char* text, const char* a, const char* b = nullptr)
{
    return text && (std::strcmp(text, a) == 0 || (b && std::strcmp(text, b) == 0));
}

bool EndsWithChar(const char* text, char c)
{
    const size_t n = text ? std::strlen(text) : 0;
    return n > 0 && text[n - 1] == c;
}

// The next word of the walk: the group's next one, else the first of the
// next group when it has words.
GENERATED_WORD* NextWordOf(GENERATED_WORD_GROUP* group, int32_t index)
{
    if (index + 1 < group->aWords.count)
        return group->aWords[index + 1];
    GENERATED_WORD_GROUP* next = group->pNext;
    return next && next->aWords.count > 0 ? next->aWords[0] : nullptr;
}

// Calls visit(group, index, word, next) for every written word of the
// chain, in order; a visit may remove the next word of its own group.
template <typename VISIT>
void ForEachWrittenWord(GENERATED_WORD_GROUP* first, VISIT visit)
{
    int32_t groups = 0;
    for (GENERATED_WORD_GROUP* g = first; g && groups < kGroupLimit; g = g->pNext, ++groups) {
        if (g->aWords.count == 0 || !g->aWords[0]->pszInText)
            continue;
        for (int32_t i = 0; i < g->aWords.count; ++i)
            if (g->aWords[i]->pszInText)
                visit(g, i, g->aWords[i], NextWordOf(g, i));
    }
}

} // namespace

void GENERATED_SENTENCE::ShiftWordPositions(GENERATED_WORD_GROUP* group, GENERATED_WORD* next, int32_t amount)
{
    if (!group)
        return;
    int32_t from = group->aWords.count;
    for (int32_t i = 0; next && i < group->aWords.count; ++i)
        if (group->aWords[i] == next) {
            from = i;
            break;
        }
    for (int32_t i = from; i < group->aWords.count; ++i)
        if (group->aWords[i]->pszInText)
            group->aWords[i]->pszInText += amount;
    int32_t groups = 0;
    for (GENERATED_WORD_GROUP* g = group->pNext; g && groups < kGroupLimit; g = g->pNext, ++groups)
        for (int32_t i = 0; i < g->aWords.count; ++i)
            if (g->aWords[i]->pszInText)
                g->aWords[i]->pszInText += amount;
}

void GENERATED_SENTENCE::SetWordForm(GENERATED_WORD* word, const char* text)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* wordConcept = memory && word ? FindWordConcept(memory, text, 0, nullptr) : nullptr;
    ASSOCIATION* form = ASSOCIATION::GetInterface(wordConcept);
    if (!form)
        return;
    word->pWordForm = form;
    word->SetText(form->szText);
}

//-------------------------------------------------------------------------
// [SECTION] Joining the words
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::JoinWords(CONCEPT* utterance, CONCEPT* sentenceConcept)
{
    MEMORY* memory = MemoryOf(this);
    szText[0] = '\0';
    if (!memory)
        return;
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    size_t at = 0;
    bool full = false;
    // Writes the text and a blank when both fit; false (once logged) when not.
    const auto write = [&](const char* text) {
        char piece[kWordRoom + 1];
        std::snprintf(piece, sizeof piece, "%s ", text);
        const size_t n = std::strlen(piece);
        if (full || at + n > static_cast<size_t>(kTextMax)) {
            if (!full)
                LogPrintf("JoinWords : the sentence is full at %zu characters, \"%s\" and what follows left out\n", at,
                          text);
            full = true;
            return false;
        }
        std::memcpy(szText + at, piece, n + 1);
        at += n;
        return true;
    };
    int32_t groups = 0;
    for (GENERATED_WORD_GROUP* g = pFirstGroup; g && groups < kGroupLimit && !full; g = g->pNext, ++groups) {
        // Only a group said in this utterance is written; the text ends at
        // the first that is not.
        RELATION* said = FindSaidGroupMeaning(g->pConcept, utterance);
        if (!said)
            break;
        // The word the group follows: one of its own followAction steps to a
        // word with a form. (Read from the group's own relations: the
        // general query answered by similarity when the group has none,
        // which in a used memory walked every relation of its kind.)
        LINK_KIND following(follow);
        RELATION* before = FindOwnRelation(EndConcept(said, 0), [&](RELATION* r, int32_t slot) {
            CONCEPT* to = EndConcept(r, 2);
            return slot == 0 && following(r) && to && wordClass && CONCEPT::IsA(to, wordClass) &&
                   ASSOCIATION::GetInterface(to);
        });
        if (ASSOCIATION* leading = ASSOCIATION::GetInterface(EndConcept(before, 2)))
            write(leading->szText);
        for (int32_t i = 0; i < g->aWords.count && !full; ++i) {
            GENERATED_WORD* word = g->aWords[i];
            if (sentenceConcept)
                LinkWordToGroupConcept(this, word->pWordForm ? static_cast<INTERFACEABLE*>(word->pWordForm)
                                                             : word->pConcept,
                                       sentenceConcept);
            // A comma that opens the group follows the previous word.
            if (i == 0 && word->szText[0] == ',' && at > 0)
                --at;
            const size_t start = at;
            if (write(word->szText))
                word->pszInText = szText + start;
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Finalisation
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::HasWhEnd(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    if (!relation || !whWord)
        return false;
    int32_t ends = 0;
    for (int32_t i = 0; i < 4; ++i)
        ends += EndConcept(relation, i) != nullptr;
    for (int32_t i = 0; i < ends; ++i)
        if (CONCEPT* end = EndConcept(relation, i); end && CONCEPT::IsA(end, whWord))
            return true;
    return false;
}

bool GENERATED_SENTENCE::IsQuestion(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    // Asking is a question whatever the relation says.
    if (memory && pSpeechAct && pSpeechAct == memory->GetGrammarConcept(GX_askAction))
        return true;
    const int32_t n = paRelationChain ? paRelationChain->count : 0;
    if (iChainPos >= n)
        iChainPos = n > 0 ? n - 1 : 0;
    RELATION* chained = n > 0 ? (*paRelationChain)[iChainPos] : nullptr;
    if (chained && chained->data.fTruth == 0.0f)
        return true;
    if (relation && relation->data.fTruth == 0.0f)
        return true;
    return HasWhEnd(chained ? chained : relation);
}

void GENERATED_SENTENCE::Finalise()
{
    MEMORY* memory = MemoryOf(this);
    size_t len = std::strlen(szText);
    if (len == 0)
        return;

    // 1-2. The final punctuation over the last blank; a closing comma
    // becomes the full stop.
    char mark = ' ';
    if (IsQuestion(pRelation))
        mark = '?';
    else if (memory && pSpeechAct && pSpeechAct == memory->GetGrammarConcept(GX_commandToPerformAction))
        mark = '!';
    else if (pSpeechAct && pRelation && pRelation->data.fTruth != 0.0f)
        mark = '.';
    szText[len - 1] = mark;
    if (len >= 2 && szText[len - 2] == ',') {
        szText[len - 2] = '.';
        szText[--len] = '\0';
    }

    // A subject pronoun right after its verb is joined to it: "Manges-tu",
    // "Mange-t-il". Joined before the elision, which leaves a joined
    // pronoun whole ("Ai-je une pomme?").
    CONCEPT* subjectPronoun = memory ? memory->GetGrammarConcept(GX_subjectPronoun) : nullptr;
    GENERATED_WORD* previous = nullptr;
    ForEachWrittenWord(pFirstGroup, [&](GENERATED_WORD_GROUP* g, int32_t, GENERATED_WORD* word, GENERATED_WORD*) {
        GENERATED_WORD* verb = previous;
        previous = word;
        CONCEPT* wordConcept = word->pWordForm ? AsConcept(word->pWordForm) : nullptr;
        if (!verb || !verb->pszInText || !FormHas(verb->pWordForm, bVerb) || !wordConcept || !subjectPronoun ||
            !CONCEPT::IsA(wordConcept, subjectPronoun))
            return;
        char* blank = verb->pszInText + std::strlen(verb->szText);
        if (blank + 1 != word->pszInText || *blank != ' ')
            return;
        const bool euphonic = (EndsWithChar(verb->szText, 'a') || EndsWithChar(verb->szText, 'e')) &&
                              (TextIs(word->szText, "il") || TextIs(word->szText, "elle") || TextIs(word->szText, "on"));
        if (!euphonic) {
            *blank = '-';
            return;
        }
        const size_t length = std::strlen(szText);
        if (length + 2 > static_cast<size_t>(kTextMax))
            return;
        std::memmove(blank + 2, blank, length - static_cast<size_t>(blank - szText) + 1);
        std::memcpy(blank, "-t-", 3);
        ShiftWordPositions(g, word, 2);
    });

    // 3-4. Elision, then contraction.
    ForEachWrittenWord(pFirstGroup, [&](GENERATED_WORD_GROUP* g, int32_t i, GENERATED_WORD*, GENERATED_WORD* next) {
        ApplyElisionAt(g, next, i);
    });
    ForEachWrittenWord(pFirstGroup, [&](GENERATED_WORD_GROUP* g, int32_t i, GENERATED_WORD* word, GENERATED_WORD* next) {
        ApplyContractions(word, next, g, i);
    });

    // 5-6. Proper names take their capital; the preposition a its accent
    // (not the verb's a).
    ForEachWrittenWord(pFirstGroup, [&](GENERATED_WORD_GROUP* g, int32_t, GENERATED_WORD* word, GENERATED_WORD* next) {
        if (FormHas(word->pWordForm, bPropername) && IsLower(word->pszInText[0]))
            word->pszInText[0] = static_cast<char>(word->pszInText[0] - 'a' + 'A');
        // The verb may stand in a clause of another group, its subject
        // pronoun after it: "Quand Pierre a-t-il mang\xE9 ?".
        const bool inverted = FormHas(word->pWordForm, bVerb) && next && FormHas(next->pWordForm, bPronoun);
        if (g != pVerbGroup && word->pWordForm && !inverted && TextIs(word->pWordForm->szText, "a"))
            word->pszInText[0] = '\xE0';
    });

    // 7. The capital of the first letter, its accent kept as French is
    // written: "\xCAtes-vous", "\xC9cris".
    char& first = szText[0];
    if (IsLetter1252(static_cast<unsigned char>(first)))
        first = static_cast<char>(UpperLetter1252(static_cast<unsigned char>(first)));
    else if (IsLower(szText[1]))
        szText[1] = static_cast<char>(szText[1] - 'a' + 'A');
}

//-------------------------------------------------------------------------
// [SECTION] Elision and contraction
//-------------------------------------------------------------------------

int32_t GENERATED_SENTENCE::ApplyElision(GENERATED_SENTENCE* sentence, GENERATED_WORD* word, GENERATED_WORD* next)
{
    const ASSOCIATION* form = word ? word->pWordForm : nullptr;
    if (!form || !next || !BeginsWithVowel(next->szText))
        return 0;
    // A subject pronoun written after its verb ("Ai-je une pomme?") is
    // not elided: "Mange-j'une" reads as no French.
    const char* at = word->pszInText;
    if (sentence && at && at > sentence->szText && at[-1] == '-')
        return 0;
    const char* text = word->szText;
    if (TextIs(text, "cette", "Cette") || TextIs(text, "une", "Une"))
        return 0;
    // The article la and the conjunction que elide too (l'\xE9cole, qu'il).
    // Only a one-syllable article elides (le, la, de): "quelle \xE9cole",
    // "votre ami" keep their e.
    const bool shortArticle = FormHas(form, bArticle) && std::strlen(text) == 2;
    if ((EndsWithChar(text, 'e') && (shortArticle || FormHas(form, bPrevVerb) || TextIs(text, "ne"))) ||
        (TextIs(text, "la", "La") && (shortArticle || FormHas(form, bPrevVerb))) || TextIs(text, "que", "Que"))
        return 1;
    if (TextIs(text, "ce", "Ce")) {
        if (FormHas(next->pWordForm, bAuxBe) && (next->szText[0] == 'e' || next->szText[0] == '\xE9'))
            return 1;
        word->SetText(text[0] == 'C' ? "Cet" : "cet");
        return -1;
    }
    if ((FormHas(form, bAdverb) && TextIs(text, "jusque", "Jusque")) || (FormHas(form, bPrep) && TextIs(text, "de", "De")) ||
        (FormHas(form, bPers1) && TextIs(text, "je", "Je")))
        return 1;
    const ASSOCIATION* nextForm = next->pWordForm;
    // Before a masculine singular noun, beau, nouveau, vieux, fou and mou
    // take the form that ends in a consonant ("un vieil ami", "un bel
    // homme"); a noun whose text does not show its number (de vieux ours)
    // keeps the usual form.
    if (FormHas(form, bAdjective) && !FormHas(form, bVerb)) {
        static const char* const kBeforeVowel[][2] = {
            {"beau", "bel"}, {"nouveau", "nouvel"}, {"vieux", "vieil"}, {"fou", "fol"}, {"mou", "mol"}};
        const bool singularNoun = FormHas(nextForm, bNoun) && !FormHas(nextForm, bQtyMul) &&
                                  std::strcmp(next->szText, nextForm->szText) == 0 &&
                                  !EndsWithChar(next->szText, 's') && !EndsWithChar(next->szText, 'x') &&
                                  !EndsWithChar(next->szText, 'z');
        for (const auto& pair : kBeforeVowel)
            if (singularNoun && TextIs(text, pair[0])) {
                word->SetText(pair[1]);
                return 2;
            }
        return 0;
    }
    if (FormHas(nextForm, bPronomVerb) && FormHas(nextForm, bPers3.Or(bPers3P)) &&
        (text[0] == 's' || text[0] == 'S') && (text[1] == 'i' || text[1] == 'I') && text[2] == '\0')
        return 1;
    return 0;
}

void GENERATED_SENTENCE::ApplyElisionAt(GENERATED_WORD_GROUP* group, GENERATED_WORD* next, int32_t index)
{
    GENERATED_WORD* word = group && index >= 0 && index < group->aWords.count ? group->aWords[index] : nullptr;
    if (!word || !word->pszInText)
        return;
    const int32_t decision = ApplyElision(this, word, next);
    if (decision == 0)
        return;
    char* end = word->pszInText;
    while (IsLetter(*end))
        ++end;
    const size_t length = std::strlen(szText);
    if (decision == 2) {
        // The word's new text in place of the one written.
        const size_t written = static_cast<size_t>(end - word->pszInText);
        const size_t now = std::strlen(word->szText);
        if (length - written + now > static_cast<size_t>(kTextMax))
            return;
        std::memmove(word->pszInText + now, end, length - static_cast<size_t>(end - szText) + 1);
        std::memcpy(word->pszInText, word->szText, now);
        ShiftWordPositions(group, next, static_cast<int32_t>(now) - static_cast<int32_t>(written));
        return;
    }
    if (decision == 1) {
        if (end == word->pszInText || *end != ' ')
            return;
        end[-1] = '\'';
        std::memmove(end, end + 1, length - static_cast<size_t>(end - szText));
        ShiftWordPositions(group, next, -1);
    } else {
        if (length + 1 > static_cast<size_t>(kTextMax))
            return;
        std::memmove(end + 1, end, length - static_cast<size_t>(end - szText) + 1);
        *end = 't';
        ShiftWordPositions(group, next, 1);
    }
}

void GENERATED_SENTENCE::ApplyContractions(GENERATED_WORD* word, GENERATED_WORD* next, GENERATED_WORD_GROUP* group,
                                           int32_t)
{
    if (!word || !next || !group || !word->pszInText || !next->pszInText)
        return;
    const char* T = word->pszInText;
    const char* U = next->pszInText;
    const bool de = std::strncmp(T, "de ", 3) == 0 || std::strncmp(T, "De ", 3) == 0;
    // The preposition may be keyed "a" like avoir's "a"; the verb group's
    // "a" is the verb and never contracts ("Paul a les cl\xE9s", not "Paul aux
    // cl\xE9s").
    const bool a = (std::strncmp(T, "\xE0 ", 2) == 0 || std::strncmp(T, "a ", 2) == 0) && group != pVerbGroup;
    const size_t n = std::strlen(next->szText);
    char* at = word->pszInText;
    size_t wordLength = 0, removed = 0;
    const char* becomes = nullptr;
    if (de && std::strncmp(U, "le ", 3) == 0) {
        at[1] = 'u';
        wordLength = 2, removed = n + 1, becomes = "du";
    } else if (de && std::strncmp(U, "les", 3) == 0) {
        at[2] = 's';
        wordLength = 3, removed = n, becomes = "des";
    } else if (de && std::strncmp(U, "des ", 4) == 0) {
        wordLength = 2, removed = n + 1;
    } else if (a && std::strncmp(U, "le ", 3) == 0) {
        at[0] = 'a';
        at[1] = 'u';
        wordLength = 2, removed = n, becomes = "au";
    } else if (a && std::strncmp(U, "les", 3) == 0) {
        at[0] = 'a';
        at[1] = 'u';
        at[2] = 'x';
        wordLength = 3, removed = n - 1, becomes = "aux";
    } else {
        return;
    }
    char* from = at + wordLength;
    const size_t tail = std::strlen(from);
    if (removed > tail)
        removed = tail;
    std::memmove(from, from + removed, tail - removed + 1);
    if (becomes) {
        // The contracted word takes the lexicon's form (du, des, au, aux keep
        // their own masks), with the capital it was written with.
        const bool capital = word->szText[0] == 'D';
        SetWordForm(word, becomes);
        if (capital)
            word->szText[0] = 'D';
    }
    // The next word and every later one move back; the next word, no longer
    // in the text, leaves its group (the next group's too: a group whose
    // first word has no place would be skipped by the later passes).
    ShiftWordPositions(group, next, -static_cast<int32_t>(removed));
    next->pszInText = nullptr;
    bool inGroup = false;
    for (int32_t i = 0; i < group->aWords.count; ++i)
        inGroup = inGroup || group->aWords[i] == next;
    (inGroup ? group : group->pNext)->RemoveWord(next);
}
