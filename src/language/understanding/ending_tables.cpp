// Conjugation ending tables: stem predicates, rules, tables and their
// look-ups (see ending_tables.h).
//
// Index of this file:
// [SECTION] Stem predicates
// [SECTION] ENDING_RULE
// [SECTION] ENDING_TAB
// [SECTION] Look-ups
#include "language/understanding/ending_tables.h"

#include "core/crc32.h"
#include "language/understanding/word_pieces.h"
#include "memory/model/element_memory.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <new>

//-------------------------------------------------------------------------
// [SECTION] Stem predicates
//-------------------------------------------------------------------------

namespace {

// One byte, as in Windows-1252 text. The stem tests compare single chars, so a two-byte UTF-8
// letter would never match.
constexpr char kEAcute = '\xE9';

// The text of a stem with its length, last letter L and the one before, P
// (0 where the text is too short to have them).
struct STEM_TEXT {
    // The members are initialised in declaration order, and n, last and before are each computed
    // from the ones above them, so this order must stay.
    const char* text;
    int32_t n;
    char last;
    char before;

    // A null stem is read as an empty text, so last and before are 0 and predicates built on this
    // struct answer false without a null test of their own.
    explicit STEM_TEXT(const WORD_SNIPPET* stem)
        : text(stem ? stem->szText : ""), n(static_cast<int32_t>(std::strlen(text))), last(n >= 1 ? text[n - 1] : 0),
          before(n >= 2 ? text[n - 2] : 0)
    {
    }
    bool EndsWith(const char* tail) const
    {
        const int32_t m = static_cast<int32_t>(std::strlen(tail));
        return n >= m && std::memcmp(text + n - m, tail, static_cast<size_t>(m)) == 0;
    }
};

// Whatever is not in the vowel list counts as a consonant, including accented letters other than
// e-acute. The 0 that stands for a missing letter is excluded, so a one-letter stem never passes
// as having two consonants.
bool IsConsonant(char c)
{
    return c != 0 && !IsFrenchVowel(c);
}

} // namespace

bool IsFrenchVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y' || c == kEAcute;
}

bool StemEndsConsonantROrEn(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    return (t.last == 'r' && IsConsonant(t.before)) || t.EndsWith("en");
}

bool StemIsValPeuVeu(const WORD_SNIPPET* stem)
{
    // The text ids of vau, val, peu, pouv, veu and voul.
    static constexpr uint32_t kModalStems[] = {0xF3B412A5u, 0x97DFBA65u, 0x9355AB13u,
                                               0xE2DEAA27u, 0x97D8D7A1u, 0x3AD70C81u};
    // Unlike the predicates that go through STEM_TEXT, this one reads the stem directly, so null
    // must be turned away first.
    if (!stem)
        return false;
    for (uint32_t id : kModalStems)
        if (stem->uTextId == id)
            return true;
    return false;
}

bool StemEndsTwoConsonants(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    // An n before the last letter disqualifies the stem: "perd" (r, d) passes, "prend" (n, d) does
    // not.
    return IsConsonant(t.last) && IsConsonant(t.before) && t.before != 'n';
}

bool StemEndsVowelSOrN(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    return (t.last == 's' || t.last == 'n') && t.before != 0 && IsFrenchVowel(t.before);
}

bool StemEndsEAcuteConsonant(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    return IsConsonant(t.last) && t.before == kEAcute;
}

bool StemEndsRTOrRDGroup3(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    // The letter tests must come before the type test: a null stem has before equal to 0, so
    // evaluation stops before stem is dereferenced.
    return t.before == 'r' && (t.last == 't' || t.last == 'd') && stem->Type.Shares(bGroup3);
}

bool StemEndsEn(const WORD_SNIPPET* stem)
{
    return STEM_TEXT(stem).EndsWith("en");
}

bool StemTakesMainEndings(const WORD_SNIPPET* stem)
{
    if (!stem)
        return false;
    const STEM_TEXT t(stem);
    // The g test catches stems such as "mang", which the two-consonant test refuses because of the
    // n before the g.
    const bool shape = StemEndsTwoConsonants(stem) || StemEndsVowelSOrN(stem) || StemEndsEAcuteConsonant(stem) ||
                       t.last == 'g';
    // The exceptions override the shape. "ven" has a vowel and n but ends with "en", so it is
    // refused; "perd" has two consonants but is refused when its type shares bGroup3.
    return shape && !StemEndsEn(stem) && !StemEndsRTOrRDGroup3(stem);
}

bool StemEndsCev(const WORD_SNIPPET* stem)
{
    return STEM_TEXT(stem).EndsWith("cev");
}

bool StemEndsOuv(const WORD_SNIPPET* stem)
{
    return STEM_TEXT(stem).EndsWith("ouv");
}

bool StemEndsVowelConsonant(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    return IsConsonant(t.last) && t.before != 0 && IsFrenchVowel(t.before);
}

bool StemEndsDOrT(const WORD_SNIPPET* stem)
{
    const STEM_TEXT t(stem);
    return t.last == 'd' || t.last == 't';
}

bool IsMuteEnding(const WORD_SUFFIX* ending)
{
    if (!ending)
        return false;
    const char* t = ending->szText;
    const size_t n = std::strlen(t);
    // With a leading e, "e", "es" and "ent" pass. "er" and "ez" fail because a consonant after the
    // e counts only in endings of three letters or more. Testing n == 1 first keeps the terminator
    // from being examined as a second letter.
    if (t[0] == 'e')
        return n == 1 || t[1] == 's' || (IsConsonant(t[1]) && n >= 3);
    return n == 1 && (t[0] == 's' || t[0] == 't' || t[0] == 'x');
}

bool FormDoublesRootLetter(const ASSOCIATION* form)
{
    // The infix must be exactly one character: an empty one or one of two or more letters is
    // refused before the root is looked at.
    if (!form || !form->pRoot || form->szInfix[0] == 0 || form->szInfix[1] != 0)
        return false;
    const STEM_TEXT root(form->pRoot);
    return root.last != 0 && form->szInfix[0] == root.last;
}

const char* FindSubstring(const char* text, int32_t length, const char* sought)
{
    if (!text || !sought || length <= 0)
        return nullptr;
    // The search stops at the terminator or at length, whichever comes first, so text need not be
    // terminated within length characters. A match must lie wholly inside that span.
    const int32_t available = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
    const int32_t m = static_cast<int32_t>(std::strlen(sought));
    for (int32_t p = 0; p + m <= available; ++p)
        if (std::memcmp(text + p, sought, static_cast<size_t>(m)) == 0)
            return text + p;
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] ENDING_RULE
//-------------------------------------------------------------------------

void ENDING_RULE::Clear(ENDING_RULE* rule)
{
    if (!rule)
        return;
    rule->pInfinitive = nullptr;
    rule->aExcluding.count = 0;
    rule->aRequired.count = 0;
}

bool ENDING_RULE::Accepts(const ENDING_RULE* rule, const WORD_SNIPPET* stem)
{
    // A rule with both lists empty accepts every stem, even null. Once a STEM_TEXT predicate is
    // required, a null stem is refused, since that predicate answers false for it.
    if (!rule)
        return false;
    for (STEM_PREDICATE required : rule->aRequired)
        if (!required(stem))
            return false;
    for (STEM_PREDICATE excluding : rule->aExcluding)
        if (excluding(stem))
            return false;
    return true;
}

namespace {

// Every other table of the rule's memory with the same tense, each with its
// rule for the same class.
template <typename VISIT>
void ForSameTenseAndClass(const ENDING_TAB* table, const WORD_SUFFIX* cls, VISIT visit)
{
    // A null table, or one without an owner, simply visits nothing. The table itself is skipped
    // below, so a rule never ends up excluding its own requirement.
    TYPE_TABLE* tables = table && table->owner ? table->owner->GetTableFor(StaticType(ST_ENDING_TAB)) : nullptr;
    if (!tables)
        return;
    for (void* element : tables->elements) {
        auto* other = static_cast<ENDING_TAB*>(element);
        if (other == table || !(other->Tense == table->Tense))
            continue;
        if (ENDING_RULE* rule = ENDING_TAB::FindRule(other, cls))
            visit(rule);
    }
}

} // namespace

void ENDING_RULE::AddFilter(ENDING_RULE* rule, STEM_PREDICATE filter)
{
    // Requiring the filter here and excluding it in the sibling rules keeps the tables of one
    // tense and class apart: with filter f on table A, a stem that satisfies f is refused by B,
    // and one that does not is refused by A. With filters f and g on A, B refuses a stem that
    // satisfies either one.
    if (!rule || !filter)
        return;
    *rule->aRequired.Push() = filter;
    ForSameTenseAndClass(rule->pTable, rule->pInfinitive,
                         [filter](ENDING_RULE* other) { *other->aExcluding.Push() = filter; });
}

//-------------------------------------------------------------------------
// [SECTION] ENDING_TAB
//-------------------------------------------------------------------------

ENDING_TAB::~ENDING_TAB()
{
    // The table owns its rules, which AddClass allocates with new. The suffixes in the ending rows
    // belong to the lexicon and are left alone.
    for (ENDING_RULE* rule : aRules)
        delete rule;
}

ENDING_TAB* ENDING_TAB::Create(MEMORY* memory, WORD_FLAGS_t tense)
{
    TYPE_DESC* desc = StaticType(ST_ENDING_TAB);
    TYPE_TABLE* tables = memory && desc ? memory->GetTableFor(desc) : nullptr;
    // The memory's table is checked before a cell is taken, so this early return leaves no cell
    // behind.
    if (!tables)
        return nullptr;
    void* cell = desc->Take();
    if (!cell)
        return nullptr;
    auto* table = new (cell) ENDING_TAB(memory, tense);
    tables->Add(table, 0);
    return table;
}

int32_t ENDING_TAB::PersonSlot(WORD_FLAGS_t mask)
{
    static constexpr WORD_FLAGS_t kPersons[kPersonCount] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
    // The comparison is for equality, not overlap: a mask with no person bit, such as a plain
    // infinitive, or with several person bits matches no entry and falls back to slot 0.
    const WORD_FLAGS_t persons = mask.And(PERSONS);
    for (int32_t slot = 0; slot < kPersonCount; ++slot)
        if (persons == kPersons[slot])
            return slot;
    return 0;
}

void ENDING_TAB::SetEnding(ENDING_TAB* table, WORD_FLAGS_t tense, WORD_SUFFIX* suffix, WORD_FLAGS_t person,
                           int32_t row)
{
    if (!table || !suffix)
        return;
    // The bits are added to what the suffix already has, so a suffix shared by several tables or
    // persons, such as "e", gathers the tenses and persons of all of them.
    suffix->Type = suffix->Type.Or(tense).Or(person);
    WORD_SUFFIX** slots = row == 1 ? table->apAltEndings : table->apEndings;
    slots[PersonSlot(person)] = suffix;
}

void ENDING_TAB::SetEndings(ENDING_TAB* table, MEMORY* memory, WORD_FLAGS_t tense,
                            const char* const texts[kPersonCount], int32_t row)
{
    static constexpr WORD_FLAGS_t kPersons[kPersonCount] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
    if (!table || !texts)
        return;
    for (int32_t p = 0; p < kPersonCount; ++p) {
        if (!texts[p])
            continue;
        // A text unknown to the lexicon gives null here, which SetEnding ignores; the other
        // persons are still filed.
        auto* suffix =
            static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(memory, Crc32(texts[p], -1, 0), WORD_SNIPPET::kSuffix));
        SetEnding(table, tense, suffix, kPersons[p], row);
    }
}

WORD_SUFFIX* ENDING_TAB::GetEnding(const ENDING_TAB* table, WORD_FLAGS_t mask, int32_t mainOnly)
{
    if (!table)
        return nullptr;
    // An empty alternative slot falls through to the main row person by person, so the alternative
    // row needs only the endings that differ.
    const int32_t slot = PersonSlot(mask);
    if (!mainOnly && table->apAltEndings[slot])
        return table->apAltEndings[slot];
    return table->apEndings[slot];
}

ENDING_RULE* ENDING_TAB::FindRule(const ENDING_TAB* table, const WORD_SUFFIX* cls)
{
    if (!table || !cls)
        return nullptr;
    // Classes are compared by pointer, so the caller must pass the lexicon's own suffix object,
    // not another with the same text.
    for (ENDING_RULE* rule : table->aRules)
        if (rule->pInfinitive == cls)
            return rule;
    return nullptr;
}

ENDING_RULE* ENDING_TAB::AddClass(ENDING_TAB* table, WORD_SUFFIX* cls)
{
    if (!table)
        return nullptr;
    auto* rule = new ENDING_RULE;
    rule->pTable = table;
    rule->pInfinitive = cls;
    *table->aRules.Push() = rule;
    // This is the counterpart of AddFilter for tables built later: the new rule takes over as
    // exclusions what its siblings already require. Nothing has to flow the other way, since the
    // new rule requires nothing yet.
    ForSameTenseAndClass(table, cls, [rule](ENDING_RULE* other) {
        for (STEM_PREDICATE required : other->aRequired)
            *rule->aExcluding.Push() = required;
    });
    return rule;
}

void ENDING_TAB::AddFilterFor(ENDING_TAB* table, STEM_PREDICATE filter, WORD_SUFFIX* cls, WORD_FLAGS_t tense)
{
    // The tense must equal the table's exactly; a mask that also carries a person bit would leave
    // the rule unchanged.
    if (!table || !(table->Tense == tense))
        return;
    if (ENDING_RULE* rule = FindRule(table, cls))
        ENDING_RULE::AddFilter(rule, filter);
}

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

namespace LEXICON {

ENDING_TAB* AddEndingTab(MEMORY* memory, WORD_FLAGS_t tense, const char* const endings[kPersonCount],
                         WORD_SUFFIX* const* classes, int32_t count)
{
    ENDING_TAB* table = ENDING_TAB::Create(memory, tense);
    if (!table)
        return nullptr;
    ENDING_TAB::SetEndings(table, memory, tense, endings, 0);
    // The count is tested before the entry is read, so an array with no closing null is not
    // overrun.
    for (int32_t i = 0; i < count && classes[i]; ++i)
        ENDING_TAB::AddClass(table, classes[i]);
    return table;
}

ENDING_TAB* FindEndingTab(WORD_FLAGS_t tense, WORD_SUFFIX* cls, const WORD_SNIPPET* stem)
{
    MEMORY* memory = cls ? MemoryOf(cls) : nullptr;
    TYPE_TABLE* tables = memory ? memory->GetTableFor(StaticType(ST_ENDING_TAB)) : nullptr;
    if (!tables)
        return nullptr;
    for (void* element : tables->elements) {
        auto* table = static_cast<ENDING_TAB*>(element);
        if (!(table->Tense == tense))
            continue;
        const ENDING_RULE* rule = ENDING_TAB::FindRule(table, cls);
        // A rule that refuses the stem does not end the search; a later table of the same tense
        // may accept it. Without a stem the rules are not consulted, so the earliest table serving
        // the class wins.
        if (rule && (!stem || ENDING_RULE::Accepts(rule, stem)))
            return table;
    }
    return nullptr;
}

WORD_SUFFIX* FindEnding(WORD_FLAGS_t mask, WORD_ROOT* root, WORD_SUFFIX* cls)
{
    // Person and other bits are stripped because FindEndingTab compares tenses for equality. The
    // full mask is still passed to GetEnding below, which needs the person.
    const WORD_FLAGS_t tense = mask.And(TENSE_MASK.Or(bPresentPart));
    const ENDING_TAB* table = FindEndingTab(tense, cls, root);
    if (!table)
        return nullptr;
    // A root with the main-row shape skips the alternative endings; any other root, null included,
    // takes the alternative one where its slot is filled.
    return ENDING_TAB::GetEnding(table, mask, StemTakesMainEndings(root) ? 1 : 0);
}

} // namespace LEXICON
