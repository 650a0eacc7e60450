// The 24 ending tables every memory builds at start, after its dump is
// loaded: French verb endings per tense and mood, per infinitive class, and
// the rules that split a class between the tables of one tense.
//
// Because a rule required by one table excludes the same class in the other
// tables of that tense, the tables split the stems: present indicative of
// "ir", table 3 for the open stems (ouvr-, vien-), table 4 for the others
// (fin-); present indicative of "oir", table 6 for vau-/val-/peu-/pouv-/veu-/
// voul-, table 2 for the others; likewise 11 and 12, 13 and 14, 18 and 19.
// There is no table of the simple past: the conjugation never makes it.
#include "language/understanding/ending_tables.h"

#include "core/crc32.h"
#include "language/understanding/word_pieces.h"

namespace {

// The infinitive classes, in the order the tables name them.
enum CLASS_INDEX : int32_t { ER, RE, IR, TRE, OIR, DRE, R, CLASS_COUNT };
constexpr const char* kClassTexts[CLASS_COUNT] = {"er", "re", "ir", "tre", "oir", "dre", "r"};

constexpr int32_t kClassesMax = 7;
constexpr int32_t kNone = -1;

struct TABLE_ROW {
    WORD_FLAGS_t tense;
    const char* endings[kPersonCount];
    int32_t classes[kClassesMax]; // kNone ends the list
    const char* alternative[kPersonCount]; // all null: no alternative row
    int32_t filterClass; // kNone: no filter
    STEM_PREDICATE filter;
};

#define ENDINGS(a, b, c, d, e, f) {a, b, c, d, e, f}
#define NONE6 {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}

// Endings for the persons 1, 2, 3 singular and 1, 2, 3 plural; null is an
// empty slot. The e-acute of the past participle is the byte 0xE9.
const TABLE_ROW kTables[] = {
    // 1-7: present indicative.
    {bPresentInd, ENDINGS("e", "es", "e", "ons", "ez", "ent"), {ER, kNone}, NONE6, kNone, nullptr},
    {bPresentInd, ENDINGS("s", "s", "t", "ons", "ez", "ent"), {RE, TRE, OIR, kNone}, NONE6, kNone, nullptr},
    {bPresentInd, ENDINGS("e", "es", "e", "ons", "ez", "ent"), {IR, kNone},
     ENDINGS("s", "s", "t", "ons", "ez", "ent"), IR, IsOpenIrRoot},
    {bPresentInd, ENDINGS("is", "is", "it", "issons", "issez", "issent"), {IR, kNone},
     ENDINGS("s", "s", "t", "ons", "ez", "ent"), kNone, nullptr},
    {bPresentInd, ENDINGS("s", "s", "t", "ons", "ez", "ent"), {R, kNone}, NONE6, kNone, nullptr},
    {bPresentInd, ENDINGS("x", "x", "t", "ons", "ez", "ent"), {OIR, kNone}, NONE6, OIR, IsModalOirRoot},
    {bPresentInd, ENDINGS("s", "s", nullptr, "ons", "ez", "ent"), {DRE, kNone}, NONE6, kNone, nullptr},
    // 8: future indicative.
    {bFutureInd, ENDINGS("ai", "as", "a", "ons", "ez", "ont"), {ER, IR, DRE, OIR, RE, TRE, R}, NONE6, kNone, nullptr},
    // 9-14: present imperative.
    {bPresentImp, ENDINGS(nullptr, "e", nullptr, "ons", "ez", nullptr), {ER, kNone}, NONE6, kNone, nullptr},
    {bPresentImp, ENDINGS(nullptr, "s", nullptr, "ons", "ez", nullptr), {DRE, RE, TRE, R, kNone}, NONE6, kNone,
     nullptr},
    {bPresentImp, ENDINGS(nullptr, "e", nullptr, "ons", "ez", nullptr), {OIR, kNone},
     ENDINGS(nullptr, "s", nullptr, "ons", "ez", nullptr), kNone, nullptr},
    {bPresentImp, ENDINGS(nullptr, "x", nullptr, "ons", "ez", nullptr), {OIR, kNone}, NONE6, OIR, IsModalOirRoot},
    {bPresentImp, ENDINGS(nullptr, "es", nullptr, "ons", "ez", nullptr), {IR, kNone},
     ENDINGS(nullptr, "s", nullptr, "ons", "ez", nullptr), IR, IsOpenIrRoot},
    {bPresentImp, ENDINGS(nullptr, "is", nullptr, "issons", "issez", nullptr), {IR, kNone},
     ENDINGS(nullptr, "s", nullptr, "ons", "ez", nullptr), kNone, nullptr},
    // 15-16: present subjunctive.
    {bPresentSub, ENDINGS("e", "es", "e", "ions", "iez", "ent"), {ER, RE, TRE, OIR, R, DRE, kNone}, NONE6, kNone,
     nullptr},
    {bPresentSub, ENDINGS("isse", "isses", "isse", "issions", "issiez", "issent"), {IR, kNone},
     ENDINGS("e", "es", "e", "ions", "iez", "ent"), kNone, nullptr},
    // 17: present conditional.
    {bPresentCond, ENDINGS("ais", "ais", "ait", "ions", "iez", "aient"), {ER, IR, RE, TRE, DRE, OIR, R}, NONE6, kNone,
     nullptr},
    // 18-19: imperfect indicative; table 19's "ir" rule is added below.
    {bPastContInd, ENDINGS("issais", "issais", "issait", "issions", "issiez", "issaient"), {IR, kNone},
     ENDINGS("ais", "ais", "ait", "ions", "iez", "aient"), kNone, nullptr},
    {bPastContInd, ENDINGS("ais", "ais", "ait", "ions", "iez", "aient"), {ER, R, RE, TRE, DRE, OIR, kNone}, NONE6,
     kNone, nullptr},
    // 20: present participle.
    {bPresentPart, ENDINGS("ant", "ant", "ant", "ant", "ant", "ant"), {ER, IR, kNone}, NONE6, kNone, nullptr},
    // 21-24: past participle.
    {bPastPart, NONE6, {IR, kNone}, NONE6, kNone, nullptr},
    {bPastPart, ENDINGS("t", "t", "t", "t", "t", "t"), {RE, TRE, kNone}, NONE6, kNone, nullptr},
    {bPastPart, ENDINGS("\xE9", "\xE9", "\xE9", "\xE9", "\xE9", "\xE9"), {ER, kNone}, NONE6, kNone, nullptr},
    {bPastPart, ENDINGS("u", "u", "u", "u", "u", "u"), {OIR, kNone}, NONE6, kNone, nullptr},
};
#undef ENDINGS
#undef NONE6

constexpr int32_t kTableCount = static_cast<int32_t>(sizeof(kTables) / sizeof(kTables[0]));
static_assert(kTableCount == 24, "24 ending tables");
// The imperfect table whose "ir" rule takes the open stems.
constexpr int32_t kImperfectTable = 18;

bool HasAlternative(const TABLE_ROW& row)
{
    for (const char* ending : row.alternative)
        if (ending)
            return true;
    return false;
}

} // namespace

namespace LEXICON {

void InitConjugation(MEMORY* memory)
{
    if (!memory)
        return;
    WORD_SUFFIX* classes[CLASS_COUNT];
    for (int32_t c = 0; c < CLASS_COUNT; ++c)
        classes[c] = static_cast<WORD_SUFFIX*>(FindSnippetByKey(memory, Crc32(kClassTexts[c], -1, 0), WORD_SNIPPET::kSuffix));
    for (int32_t t = 0; t < kTableCount; ++t) {
        const TABLE_ROW& row = kTables[t];
        // A class the lexicon lacks ends the table's list where it stands.
        WORD_SUFFIX* list[kClassesMax];
        int32_t count = 0;
        while (count < kClassesMax && row.classes[count] != kNone) {
            list[count] = classes[row.classes[count]];
            ++count;
        }
        ENDING_TAB* table = AddEndingTab(memory, row.tense, row.endings, list, count);
        if (!table)
            continue;
        if (HasAlternative(row))
            ENDING_TAB::SetEndings(table, memory, row.tense, row.alternative, 1);
        if (row.filter)
            ENDING_TAB::AddFilterFor(table, row.filter, classes[row.filterClass], row.tense);
        if (t == kImperfectTable && classes[IR])
            ENDING_RULE::AddFilter(ENDING_TAB::AddClass(table, classes[IR]), IsOpenIrRoot);
    }
}

} // namespace LEXICON
