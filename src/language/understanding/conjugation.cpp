// Conjugation (see conjugation.h).
//
// Index of this file:
// [SECTION] Text tests
// [SECTION] The work text
// [SECTION] Slots
// [SECTION] Conjugation
// [SECTION] Which conjugation gives a word
//
// The rules run in a fixed order on one work text of 256 characters: the
// stem (prefix, root, infix) comes first, each rule may change its end, and
// the ending is appended last. The order is the rules' meaning: a rule sees
// what the rules before it wrote.
#include "language/understanding/conjugation.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/word_analysis.h"
#include "memory/model/element_memory.h"

#include <cstring>

namespace {

constexpr char kCCedilla = '\xE7';
constexpr char kEGrave = '\xE8';
constexpr char kECircumflex = '\xEA';
constexpr char kLowerEAcute = '\xE9';

// Text ids the rules single out.
constexpr uint32_t kPuisId = 0x65722553u;    // "puis", a stem of pouvoir held as a form
constexpr uint32_t kPouvId = 0xE2DEAA27u;    // "pouv"
constexpr uint32_t kArretId = 0xBBD1570Eu;   // the stem that takes e-circumflex
// The stems whose final r, t, l, m or n is not doubled.
constexpr uint32_t kNoDoublingIds[] = {0x42C54152u, 0x5A0F2DE2u, 0xE2D54374u, 0x9426B3A7u, kArretId};

bool IsFrenchConsonant(char c)
{
    return c != 0 && !IsFrenchVowel(c);
}

bool EndsWith(const char* text, int32_t length, const char* tail)
{
    const int32_t m = static_cast<int32_t>(std::strlen(tail));
    return length >= m && std::memcmp(text + length - m, tail, static_cast<size_t>(m)) == 0;
}

bool EndsWith(const char* text, const char* tail)
{
    return EndsWith(text, static_cast<int32_t>(std::strlen(text)), tail);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Text tests
//-------------------------------------------------------------------------

bool MatchStemPattern(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return false;
    const char* t = text;
    for (const char* p = pattern; *p; ++p, ++t) {
        if (!*t)
            return false;
        if (p[0] == '$' && (p[1] == 'c' || p[1] == 'v')) {
            const bool vowel = IsFrenchVowel(*t);
            if ((p[1] == 'v') != vowel)
                return false;
            ++p;
        } else if (*p != *t) {
            return false;
        }
    }
    return true;
}

int32_t StemPatternLength(const char* pattern)
{
    int32_t n = 0;
    for (const char* p = pattern; p && *p; ++p, ++n)
        if (p[0] == '$' && (p[1] == 'c' || p[1] == 'v'))
            ++p;
    return n;
}

bool EndsWithStemPattern(const char* buffer, int32_t length, const char* pattern)
{
    const int32_t n = StemPatternLength(pattern);
    if (!buffer || length < n)
        return false;
    char tail[64];
    if (n >= static_cast<int32_t>(sizeof tail))
        return false;
    std::memcpy(tail, buffer + length - n, static_cast<size_t>(n));
    tail[n] = 0;
    return MatchStemPattern(tail, pattern);
}

bool ASSOCIATION::TextContains(const ASSOCIATION* form, const char* text)
{
    return form && text && std::strstr(form->szText, text) != nullptr;
}

bool ASSOCIATION::InfixRepeatsRoot(const ASSOCIATION* form)
{
    return FormDoublesRootLetter(form);
}

//-------------------------------------------------------------------------
// [SECTION] The work text
//-------------------------------------------------------------------------

namespace {

// The text the rules work on: at most kSize - 1 characters, always ended.
struct WORK_TEXT {
    static constexpr int32_t kSize = 256;
    char text[kSize] = {};
    int32_t length = 0;

    char Last() const { return length > 0 ? text[length - 1] : 0; }
    void Append(const char* tail)
    {
        for (const char* p = tail; p && *p && length < kSize - 1; ++p)
            text[length++] = *p;
        text[length] = 0;
    }
    void AppendChar(char c)
    {
        const char tail[2] = {c, 0};
        Append(tail);
    }
    void RemoveLast(int32_t n)
    {
        length = n >= length ? 0 : length - (n > 0 ? n : 0);
        text[length] = 0;
    }
    // The last n characters become the replacement (n beyond the text: nothing).
    void ReplaceLast(int32_t n, const char* replacement)
    {
        if (n < 0 || n > length)
            return;
        RemoveLast(n);
        Append(replacement);
    }
    bool EndsWith(const char* tail) const { return ::EndsWith(text, length, tail); }
};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Slots
//-------------------------------------------------------------------------

namespace {

constexpr WORD_FLAGS_t kSlotTenses[5] = {bPresentInd, bPastContInd, bFutureInd, bPresentCond, bPresentSub};
constexpr WORD_FLAGS_t kSlotPersons[6] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
constexpr WORD_FLAGS_t kImperativePersons[3] = {bPers2, bPers1P, bPers2P};
constexpr int32_t kImperativeSlot = 30;
constexpr int32_t kPresentParticipleSlot = 33;
constexpr int32_t kPastParticipleSlot = 34;

} // namespace

WORD_FLAGS_t ConjugationSlotMask(int32_t slot)
{
    if (slot < 0 || slot >= kConjugationSlotCount)
        return {};
    if (slot == kPresentParticipleSlot)
        return bPresentPart;
    if (slot == kPastParticipleSlot)
        return bPastPart;
    if (slot >= kImperativeSlot)
        return bPresentImp.Or(kImperativePersons[slot - kImperativeSlot]);
    return kSlotTenses[slot / 6].Or(kSlotPersons[slot % 6]);
}

int32_t ConjugationSlotOf(WORD_FLAGS_t mask)
{
    if (mask.Shares(bPastPart))
        return kPastParticipleSlot;
    if (mask.Shares(bPresentPart))
        return kPresentParticipleSlot;
    if (mask.Shares(bPresentImp)) {
        for (int32_t p = 0; p < 3; ++p)
            if (mask.Shares(kImperativePersons[p]))
                return kImperativeSlot + p;
        return -1;
    }
    for (int32_t t = 0; t < 5; ++t) {
        if (!mask.Shares(kSlotTenses[t]))
            continue;
        for (int32_t p = 0; p < 6; ++p)
            if (mask.Shares(kSlotPersons[p]))
                return t * 6 + p;
        return -1;
    }
    return -1;
}

namespace LEXICON {

int32_t ApplyStemVowelChange(char* buffer, int32_t length, const WORD_SUFFIX* ending, const WORD_ROOT* root)
{
    if (!buffer || !ending || !root || length < 2 || buffer[length - 2] != 'e' || !IsFrenchVowel(ending->szText[0]))
        return length;
    const char c = buffer[length - 1];
    bool exception = false;
    for (uint32_t id : kNoDoublingIds)
        exception = exception || root->uTextId == id;
    if ((c == 'r' || c == 't' || c == 'l' || c == 'm' || c == 'n') && !exception) {
        buffer[length] = c;
        buffer[length + 1] = 0;
        return length + 1;
    }
    if (root->uTextId == kArretId)
        buffer[length - 2] = kECircumflex;
    else if (std::strcmp(root->szText, "dev") != 0)
        buffer[length - 2] = kEGrave;
    return length;
}

//-------------------------------------------------------------------------
// [SECTION] Conjugation
//-------------------------------------------------------------------------

bool IsSkippedForm(WORD_FLAGS_t mask)
{
    if (mask.IsEmpty() || mask.Shares(bPastInd))
        return true;
    const WORD_FLAGS_t imperative = mask.Without(PERSONS);
    return imperative == bPresentImp && mask.Shares(bPers1.Or(bPers3).Or(bPers3P));
}

namespace {

void WriteOut(char* buffer, int32_t size, const char* text)
{
    if (!buffer || size <= 0)
        return;
    const size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// Only feminine, or only plural: a participle stored as it agreed in a
// sentence ("lav\xE9" "e"), never the participle itself.
bool IsAgreedOnly(WORD_FLAGS_t type)
{
    return (type.Shares(bGenderF) && !type.Shares(bGenderM)) || (type.Shares(bQtyMul) && !type.Shares(bQtyOne));
}

// The stored form the mask asks for, written out when found. A participle
// asked without gender or number skips the agreed ones.
ASSOCIATION* Reuse(ASSOCIATION* form, WORD_FLAGS_t key, char* buffer, int32_t size, bool plainParticiple)
{
    for (ASSOCIATION* derived : form->aTargets) {
        if (derived->uTextId == kPuisId || !derived->Type.HasAll(key))
            continue;
        if (plainParticiple && IsAgreedOnly(derived->Type))
            continue;
        WriteOut(buffer, size, derived->szText);
        return derived;
    }
    return nullptr;
}

// The verb's root, or the first of its derived roots that carries the
// mask's tense and person.
WORD_ROOT* ChooseStem(const ASSOCIATION* form, WORD_FLAGS_t mask)
{
    WORD_ROOT* root = form->pRoot;
    const WORD_FLAGS_t wanted = mask.And(TENSE_MASK.Or(bPastPart).Or(bPresentPart).Or(PERSONS));
    for (WORD_ROOT* derived : root->aDerived) {
        if (derived == root || !derived->Type.HasAll(wanted))
            continue;
        if (mask.Shares(bPresentInd) && derived->uTextId == kPuisId && root->uTextId == kPouvId)
            continue;
        return derived;
    }
    return root;
}

} // namespace

ASSOCIATION* Conjugate(ASSOCIATION* form, WORD_FLAGS_t mask, char* buffer, int32_t bufferSize)
{
    return ConjugateInto(form, mask, buffer, bufferSize, nullptr);
}

ASSOCIATION* ConjugateInto(ASSOCIATION* form, WORD_FLAGS_t mask, char* buffer, int32_t bufferSize,
                           CONJUGATION_PIECES* pieces)
{
    if (pieces)
        *pieces = CONJUGATION_PIECES{};
    if (!form || !form->pRoot)
        return nullptr;
    // A participle has no person: the subject's person that a sentence asks
    // it with (il a vu, nous avons vu) changes neither its stem nor its ending.
    const WORD_FLAGS_t M = mask.Shares(bPastPart.Or(bPresentPart)) ? mask.Without(PERSONS) : mask;
    // 1. The imperative has no first or third singular, no third plural.
    if (M.Shares(bPresentImp) && M.Shares(bPers1.Or(bPers3).Or(bPers3P)))
        return nullptr;
    // A defective verb has no form in its missing slots (pouvoir has no
    // imperative, falloir only a third singular): nothing is made up.
    if (form->uMissingSlots != 0) {
        const int32_t slot = ConjugationSlotOf(M);
        if (slot >= 0 && (form->uMissingSlots & (uint64_t{1} << slot))) {
            WriteOut(buffer, bufferSize, "");
            return nullptr;
        }
    }
    // 2-3. A stored form of the verb with every bit asked is the answer.
    const bool participle = M.Shares(bPastPart.Or(bPresentPart));
    const WORD_FLAGS_t key = participle ? M.And(bPastPart.Or(bPresentPart).Or(VERB_GROUPS))
                                        : M.And(TENSE_MASK.Or(VERB_GROUPS).Or(PERSONS));
    const bool plainParticiple = participle && !M.Shares(GENDER_MASK.Or(NUMBER_MASK));
    if (ASSOCIATION* stored = Reuse(form, key, buffer, bufferSize, plainParticiple)) {
        if (pieces)
            pieces->stored = stored;
        return stored;
    }
    // 4. The imperative of aller is its present third person (va).
    if (M.HasAll(bPresentImp.Or(bPers2)) && ASSOCIATION::TextContains(form, "aller")) {
        for (ASSOCIATION* derived : form->aTargets) {
            if (!derived->Type.HasAll(bPresentInd.Or(bPers3)))
                continue;
            WriteOut(buffer, bufferSize, derived->szText);
            if (pieces)
                pieces->stored = derived;
            return derived;
        }
    }

    WORD_ROOT* const A = form->pRoot;
    WORD_SUFFIX* const cls = form->pSuffix;
    const char* clsText = cls ? cls->szText : "";
    // 5-6. The stem and the ending.
    WORD_ROOT* Q = ChooseStem(form, M);
    WORD_SUFFIX* E = FindEnding(form->Type.And(VERB_GROUP_MASK).Or(M), Q, cls);
    auto e0 = [&E]() -> char { return E ? E->szText[0] : 0; };
    auto e0Vowel = [&e0]() { return e0() != 0 && IsFrenchVowel(e0()); };
    const STEM_TEXT q(Q);

    // 7. The infix: "i" for a "y" before a mute ending (netto-y-er, netto-i-e).
    char infix[ASSOCIATION::kInfixMax + 1] = {};
    const char* own = form->szInfix;
    const size_t ownLength = std::strlen(own);
    if (Q == A && ownLength > 0 && own[ownLength - 1] == 'y' && IsMuteEnding(E)) {
        std::strcpy(infix, "i");
    } else if (ownLength > 0) {
        const bool repeats = ASSOCIATION::InfixRepeatsRoot(form);
        if ((!repeats || (E && !IsMuteEnding(E))) && Q == A)
            std::strcpy(infix, own);
        else if (repeats && StemEndsVowelConsonant(Q) && E && e0() == 'e')
            std::strcpy(infix, own);
    }

    // 8. Prefix, stem and infix.
    WORK_TEXT buf;
    if (form->pPrefix)
        buf.Append(form->pPrefix->szText);
    buf.Append(Q->szText);
    buf.Append(infix);
    const int32_t S = Q->nLen + (form->pPrefix ? form->pPrefix->nLen : 0);

    // 9. oi before a heard vowel: oy (envoi-e, envoy-ons).
    if (q.EndsWith("oi") && e0Vowel() && !IsMuteEnding(E) && !M.Shares(bFutureInd) && buf.length > 0)
        buf.text[buf.length - 1] = 'y';
    // 10. A final consonant the ending repeats, a d before t, rt before s or t.
    if ((form->Type.Shares(bGroup3) && IsFrenchConsonant(q.last) && q.last == e0()) || (q.last == 'd' && e0() == 't') ||
        (q.EndsWith("rt") && (e0() == 's' || e0() == 't'))) {
        if (q.last == 'd')
            E = nullptr;
        else
            buf.RemoveLast(1);
    }
    // 11. A derived stem of an "ev" root keeps its v before a vowel.
    if (Q != A && EndsWith(A->szText, "ev") && e0Vowel() && clsText[0] != 'e')
        buf.AppendChar('v');
    // 12. Future and conditional: the infinitive's class suffix, less a final e.
    if (M.Shares(bFutureInd.Or(bPresentCond)) && Q == A) {
        if (IsFrenchConsonant(q.last) && q.before == 'e')
            buf.length = ApplyStemVowelChange(buf.text, buf.length, cls, Q);
        buf.Append(clsText);
        if (buf.Last() == 'e')
            buf.RemoveLast(1);
    }
    // 13. g keeps its sound before a, o, u: mange-ons. Not before e, i or
    // e-acute (mangé, not mangeé).
    if (buf.Last() == 'g' && E && e0() != 'e' && e0() != 'i' && e0() != kLowerEAcute)
        buf.AppendChar('e');
    // 14. A mute e after a stem that takes the main endings.
    if ((!E || !IsFrenchVowel(e0())) && StemTakesMainEndings(Q) && !ASSOCIATION::TextContains(form, "oir") &&
        !ASSOCIATION::TextContains(form, "dre") && buf.length >= S)
        buf.AppendChar('e');
    // 15. recev: reçoi before a mute ending (reçois, reçoivent).
    if (StemEndsCev(Q) && IsMuteEnding(E) && ASSOCIATION::TextContains(form, "oir")) {
        buf.ReplaceLast(3, "\xE7oi");
        if (M.Shares(bPers3P))
            buf.AppendChar(q.last);
    }
    // 16. ouv: eu before a mute ending of the present (peux, peuvent).
    if (StemEndsOuv(Q) && IsMuteEnding(E) && ASSOCIATION::TextContains(form, "oir") &&
        M.Shares(bPresentInd.Or(bPresentSub)))
        buf.ReplaceLast(3, M.Shares(bPers3P) ? "euv" : "eu");
    // 17. voir and its kin (revoir, pourvoir...): voi / voy, and the future's
    // r. Only a stem that ends in voi: voiturer and convoiter are regular.
    if (std::strcmp(form->szKey, "prevoir") == 0 ||
        (!StemEndsCev(Q) && !StemEndsOuv(Q) && q.EndsWith("voi"))) {
        const bool future = M.Shares(bFutureInd);
        const int32_t n = future ? 3 : 2;
        const WORD_FLAGS_t heardSingular = bPers1.Or(bPers2).Or(bPers3).Or(bPers3P);
        if (!future && (M.Shares(bPers1P.Or(bPers2P)) || (M.Shares(bPastContInd) && M.Shares(heardSingular))))
            buf.ReplaceLast(n, "oy");
        else if (M.Shares(heardSingular) || future)
            buf.ReplaceLast(n, "oi");
        if (future)
            buf.AppendChar('r');
    }
    // 18. A derived stem in eu takes back the root's last letter before a vowel.
    if (e0Vowel() && Q->nLen > 1 && q.EndsWith("eu") && Q != A && A->nLen > 0)
        buf.AppendChar(A->szText[A->nLen - 1]);
    // 19. itre: the i takes ss before a vowel.
    if (ASSOCIATION::TextContains(form, "itre") && buf.Last() == 'i' && e0Vowel())
        buf.Append("ss");
    // 20. enir: en in the plural of the present, iendr in the future.
    if (const char* at = std::strstr(form->szText, "enir")) {
        const int32_t n = buf.length - static_cast<int32_t>(at - form->szText);
        if (M.Shares(bPresentInd.Or(bPresentSub).Or(bPresentImp)) && M.Shares(bPers1P.Or(bPers2P)))
            buf.ReplaceLast(n, "en");
        else if (M.Shares(bFutureInd))
            buf.ReplaceLast(n, "iendr");
    }
    // 21. e + consonant before a mute ending: e-grave or a doubled consonant.
    if (IsFrenchConsonant(q.last) && q.before == 'e' && IsMuteEnding(E))
        buf.length = ApplyStemVowelChange(buf.text, buf.length, E, Q);
    // 22. fai: fais- before a vowel.
    if (buf.EndsWith("fai") && e0Vowel())
        buf.AppendChar('s');
    // 23. Consonant + i before a vowel, for classes that begin with a consonant.
    if (!IsFrenchVowel(clsText[0]) && EndsWithStemPattern(buf.text, buf.length, "$ci") && e0Vowel())
        buf.AppendChar('s');
    // 24. croire: croi in the singular and the third plural of the present.
    if (ASSOCIATION::TextContains(form, "croire") && M.Shares(bPresentInd.Or(bPresentSub)) &&
        M.Shares(bPers1.Or(bPers2).Or(bPers3).Or(bPers3P)) && buf.length > 0)
        buf.text[buf.length - 1] = 'i';
    // 25. dre: the d comes back without ending or before s.
    static const uint32_t kDreId = Crc32("dre", -1, 0);
    if (cls && cls->uTextId == kDreId && (!E || e0() == 's'))
        buf.AppendChar('d');
    // 26. au: aur- in the future.
    if (buf.EndsWith("au") && M.Shares(bFutureInd))
        buf.AppendChar('r');
    // 27. devoir: devr- in the future.
    if (ASSOCIATION::TextContains(form, "devoir") && M.Shares(bFutureInd)) {
        buf.RemoveLast(cls ? cls->nLen : 0);
        buf.AppendChar('r');
    }
    // 28. The ending.
    if (E)
        buf.Append(E->szText);

    if (pieces) {
        pieces->stem = Q;
        pieces->ending = E;
        std::memcpy(pieces->infix, infix, sizeof pieces->infix);
    }
    if (buffer) {
        WriteOut(buffer, bufferSize, buf.text);
        return nullptr;
    }
    // 30. A form of the lexicon, derived from the verb.
    const WORD_KEY made(buf.text);
    ASSOCIATION* conjugated = CreateConjugatedForm(&made, form->pPrefix, Q, infix, E, M.Or(bVerb), 0);
    if (!conjugated)
        return nullptr;
    ASSOCIATION::LinkForms(form, conjugated);
    conjugated->Type = conjugated->Type.Or(bVerb);
    return conjugated;
}

//-------------------------------------------------------------------------
// [SECTION] Which conjugation gives a word
//-------------------------------------------------------------------------

WORD_FLAGS_t FindFormProducing(ASSOCIATION* verb, const char* keyText, WORD_FLAGS_t tenses, WORD_FLAGS_t persons)
{
    if (!verb || !verb->pSuffix || !keyText || tenses.IsEmpty() || persons.IsEmpty())
        return {};
    char written[ASSOCIATION::kTextMax + 1];
    char key[ASSOCIATION::kTextMax + 1];
    for (int32_t person = 31; person <= 36; ++person) {
        const WORD_FLAGS_t p = WordBit(person);
        if (!persons.Shares(p))
            continue;
        for (int32_t tense = 15; tense <= 23; ++tense) {
            const WORD_FLAGS_t t = WordBit(tense);
            if (!tenses.Shares(t))
                continue;
            const WORD_FLAGS_t asked = t.Or(p);
            if (IsSkippedForm(asked))
                continue;
            written[0] = 0;
            Conjugate(verb, asked, written, static_cast<int32_t>(sizeof written));
            NormaliseKeyText(written, key, true);
            if (std::strcmp(key, keyText) == 0)
                return asked;
        }
    }
    return {};
}

float GuessVerbForm(const char* word, WORD_ROOT* root, const WORD_SUFFIX* suffix, WORD_FLAGS_t* out)
{
    if (!word || !root)
        return 0.0f;
    char key[ASSOCIATION::kTextMax + 1];
    char copy[ASSOCIATION::kTextMax + 1];
    WriteOut(copy, static_cast<int32_t>(sizeof copy), word);
    NormaliseKeyText(copy, key, true);
    const WORD_FLAGS_t m = suffix ? suffix->Type.And(root->Type) : root->Type;
    const WORD_FLAGS_t tenses = m.And(TENSE_MASK);
    const WORD_FLAGS_t persons = m.And(PERSONS);
    if (tenses.IsEmpty() || persons.IsEmpty())
        return 0.0f;
    // Each verb form once: a root and its origin may list the same one.
    DYN_ARRAY<ASSOCIATION*> tried;
    int32_t cursor = 0;
    while (ASSOCIATION* verb = WORD_ROOT::NextVerbForm(root, &cursor)) {
        if (tried.IndexOf(verb) >= 0)
            continue;
        *tried.Push() = verb;
        const WORD_FLAGS_t found = FindFormProducing(verb, key, tenses, persons);
        if (!found.IsEmpty()) {
            if (out)
                *out = found;
            return 1.0f;
        }
    }
    return 0.0f;
}

} // namespace LEXICON

ASSOCIATION* WORD_ROOT::NextVerbForm(WORD_ROOT* root, int32_t* cursor)
{
    if (!root || !cursor)
        return nullptr;
    int32_t offset = 0;
    WORD_ROOT* lists[2] = {root, root->pParent != root ? root->pParent : nullptr};
    for (WORD_ROOT* r : lists) {
        if (!r)
            break;
        while (*cursor - offset >= 0 && *cursor - offset < r->aForms.count) {
            ASSOCIATION* form = r->aForms[*cursor - offset];
            *cursor += 1;
            if (form->Type.Shares(bVerb))
                return form;
        }
        offset += r->aForms.count;
    }
    return nullptr;
}
