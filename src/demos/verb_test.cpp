// The verb conjugation self-test: reading the reference conjugations,
// conjugating and analysing each person, and the "TestVerb" record.
//
// The statistics live in the process-wide VerbTestStats, cleared at the
// start of every run so that its failure lists and comparison counts are
// this run's. The run's records come from CONJUGATION_TEST's pool and go
// back to it at the end of the run.
//
// Index of this file:
// [SECTION] Reference file
// [SECTION] One record
// [SECTION] Run and results
#include "demos/verb_test.h"

#include "core/crc32.h"
#include "core/directory_path.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "demos/test_records.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"

#include <cstring>
#include <string>

namespace {

// The grammatical person masks, first singular to third plural.
const WORD_FLAGS_t kPersonMasks[6] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};

// The start must be a reading of the same counter. Scaling happens in double before the division,
// so fractions survive: 25 ticks at 10,000,000 per second give 2.5.
double MicrosecondsSince(int64_t start)
{
    return static_cast<double>(platform::PerformanceCounter() - start) * 1e6 /
           static_cast<double>(platform::PerformanceFrequency());
}

// The failure keeps the tense's index, not its mask, so NoteTested must have entered the tense
// first; otherwise the index is -1.
void RecordConjugationFailure(DYN_ARRAY<VERB_TEST_FAILURE>* list, ASSOCIATION* verb, uint64_t tenseMask, int32_t person)
{
    *list->Push() = {VerbTestStats::Get().tenses.IndexOf(tenseMask), person, verb};
}

// The array of failures under its name; nothing for an empty list.
void WriteFailures(JsonStreamWriter* w, const char* name, const DYN_ARRAY<VERB_TEST_FAILURE>& list)
{
    if (list.count == 0)
        return;
    w->BeginArray(name);
    for (int32_t i = 0; i < list.count; ++i) {
        w->BeginObject(nullptr);
        // An index into the "Tenses" array of the same record; "p" counts persons from 0, so 3 is
        // the first person plural.
        w->WriteInt("t", list[i].tense);
        w->WriteString("v", list[i].verb ? list[i].verb->szText : "", kJsonQuoted);
        w->WriteInt("p", list[i].person);
        w->EndObject();
    }
    w->EndArray();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Reference file
//-------------------------------------------------------------------------

uint64_t TenseMaskFromName(const char* name)
{
    static const struct {
        const char* name;
        WORD_FLAGS_t mask;
    } kTenses[] = {
        {"FUTURE_INDICATIVE", bFutureInd},     {"PRESENT_INDICATIVE", bPresentInd},
        {"PAST_CONT_INDICATIVE", bPastContInd}, {"PRESENT_CONDITIONAL", bPresentCond},
        {"PRESENT_SUBJUNCTIVE", bPresentSub},  {"PRESENT_IMPERATIVE", bPresentImp},
    };
    // A null name is tested again in the loop, so the placeholder id 0 can never select a tense.
    // An unknown name falls through to 0, the mask a fresh record already has.
    const uint32_t id = name ? Crc32(name, -1, 0) : 0;
    for (const auto& tense : kTenses)
        if (name && Crc32(tense.name, -1, 0) == id)
            return tense.mask.Bits();
    return 0;
}

CONJUGATION_TEST* ParseConjugationTest(DYN_ARRAY<CONJUGATION_TEST*>* table, MEMORY* memory, const JSON_NODE* element)
{
    CONJUGATION_TEST* record = CONJUGATION_TEST::Take();
    if (!record)
        return nullptr;
    // The record enters the table before its members are read, so even one with missing members is
    // released with the others at the end of the run.
    int32_t index = 0;
    *table->Push(&index) = record;
    record->marker = index;
    const JSON_CHILDREN members = JSON_NODE::GetChildren(element);
    for (int32_t m = 0; m < members.count; ++m) {
        const JSON_NODE* member = members.first + m;
        const bool isText = (member->flags & kJsonText) != 0;
        // Members are recognised by the CRC of their key, in whatever order they come; other keys
        // are passed over. The text flag is checked before value.text is read.
        if (member->keyId == Crc32("pP", -1, 0)) {
            const JSON_CHILDREN items = JSON_NODE::GetChildren(member);
            // The place in the array is the person. An item that is not text leaves its person
            // empty without moving the later ones, and items past the sixth are dropped.
            for (int32_t p = 0; p < items.count && p < 6; ++p)
                if (items.first[p].flags & kJsonText)
                    record->persons[p].AssignFromUtf8(items.first[p].value.text.chars);
        } else if (member->keyId == Crc32("tense", -1, 0) && isText) {
            record->tenseMask = TenseMaskFromName(member->value.text.chars);
        } else if (member->keyId == Crc32("sz", -1, 0) && isText) {
            // The lookup key is hashed from the converted STRING, not from the UTF-8 characters of
            // the file. A verb that stays null is counted by TestConjugation but never compared.
            STRING infinitive;
            infinitive.AssignFromUtf8(member->value.text.chars);
            const uint32_t key = Crc32(infinitive.c_str(), -1, 0);
            record->verb = static_cast<ASSOCIATION*>(
                vMEMORY::FindByNameId(memory, StaticType(ST_ASSOCIATION), &key));
        }
    }
    return record;
}

void LoadVerbsTest(DYN_ARRAY<CONJUGATION_TEST*>* table, MEMORY* memory, const char* path)
{
    // Conjugation tables of a few thousand verbs: a larger file is refused.
    constexpr size_t kVerbsTestMaxBytes = 16u << 20;
    JSON_DOC doc;
    // Set before parsing, because ParseConjugationTest reads the texts with AssignFromUtf8.
    doc.parser.flags |= JSON_PARSER::kTextsUtf8;
    doc.LoadAndParse(path, kVerbsTestMaxBytes);
    // An unreadable file leaves the table as it was; TestVerbs then finds it empty and reports the
    // path in its "error" text.
    if (!IsReadJsonObject(doc, path))
        return;
    const JSON_NODE* tests = JSON_NODE::FindChild(&doc.root, Crc32("tests", -1, 0));
    const JSON_CHILDREN elements = JSON_NODE::GetChildren(tests);
    for (int32_t e = 0; e < elements.count; ++e)
        ParseConjugationTest(table, memory, elements.first + e);
}

//-------------------------------------------------------------------------
// [SECTION] One record
//-------------------------------------------------------------------------

void TestConjugation(ASSOCIATION* verb, uint64_t tenseMask, const char* const forms[6])
{
    VerbTestStats& stats = VerbTestStats::Get();
    // Counted before the null test: with 10 records of which 2 have no verb, verbCount is 10
    // though at most 8 * 6 = 48 forms are compared.
    stats.head.verbCount += 1;
    if (!verb)
        return;
    // Must come before the loop, since recording a failure looks the tense up in the list filled
    // here.
    stats.NoteTested(verb, tenseMask);
    MEMORY* memory = INTERFACEABLE::GetMemory(verb);
    for (int32_t p = 0; p < 6; ++p) {
        // A person without reference text is compared in neither direction.
        const char* reference = forms[p] ? forms[p] : "";
        if (!*reference)
            continue;
        // The record supplies the tense bits and the loop adds one person, so each pass asks for a
        // single form.
        const WORD_FLAGS_t mask = WORD_FLAGS_t::FromBits(tenseMask).Or(kPersonMasks[p]);
        // Zeroed for each person, so a call that writes nothing compares as an empty text and
        // fails, instead of being judged on the previous person's form.
        char buffer[256] = {};
        int64_t start = platform::PerformanceCounter();
        LEXICON::Conjugate(verb, mask, buffer, static_cast<int32_t>(sizeof buffer));
        // The time is taken before the comparison, so the total covers the Conjugate calls alone.
        stats.head.conjugationMicroseconds += MicrosecondsSince(start);
        stats.generationComparisons += 1;
        if (std::strcmp(buffer, reference) != 0)
            RecordConjugationFailure(&stats.head.generationFailures, verb, tenseMask, p);

        WORD_ANALYSIS_t analysis;
        analysis.Clear();
        start = platform::PerformanceCounter();
        // Analyses the reference text, not the buffer: a wrongly conjugated form cannot cause a
        // second failure on the analysis side.
        ASSOCIATION* found = WORD_ANALYSIS_t::Analyse(&analysis, memory, reference, 3);
        stats.head.analysisMicroseconds += MicrosecondsSince(start);
        stats.analysisComparisons += 1;
        // Two answers pass: an association whose text is the reference itself, or the infinitive's
        // own association. Finding nothing is a failure.
        if (!found || (std::strcmp(found->szText, reference) != 0 && found != verb))
            RecordConjugationFailure(&stats.head.analysisFailures, verb, tenseMask, p);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Run and results
//-------------------------------------------------------------------------

void TestVerbs(MEMORY* memory, const char* path)
{
    // Declared at function level because path may point into it until the error text is built,
    // well after the block that fills it.
    char defaultPath[1024];
    if (!path) {
        MakeExePath(defaultPath, "Res/VerbsTest.json");
        path = defaultPath;
    }
    VerbTestStats& stats = VerbTestStats::Get();
    // Must precede the tests, which add to these totals. A null memory leaves the table empty, yet
    // the record is still written, with an error and scores of 0.
    stats.Reset();
    DYN_ARRAY<CONJUGATION_TEST*> table;
    if (memory)
        LoadVerbsTest(&table, memory, path);

    const int64_t start = platform::PerformanceCounter();
    for (int32_t i = 0; i < table.count; ++i) {
        const CONJUGATION_TEST* record = table[i];
        const char* forms[6];
        // Borrowed pointers into the record's own texts, valid during the call because the records
        // are released only at the end of the run.
        for (int32_t p = 0; p < 6; ++p)
            forms[p] = record->persons[p].c_str();
        TestConjugation(record->verb, record->tenseMask, forms);
    }
    // The first figure spans the whole loop, comparisons and bookkeeping included, so it exceeds
    // the sum of the two others. The count is six per record, whether or not each person had a
    // reference.
    LogPrintf("Test verb duration : %gms (NLG=%gms/NLU=%gms) for %d conjugations/analysis\n",
              MicrosecondsSince(start) / 1000.0, stats.head.conjugationMicroseconds / 1000.0,
              stats.head.analysisMicroseconds / 1000.0, stats.head.verbCount * 6);
    // The folder "Tests/" in the current directory, made when missing.
    CreateDirectoryPath("Tests");

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestVerb");
    w.BeginArray("Verbs");
    for (int32_t v = 0; v < stats.verbs.count; ++v) {
        w.BeginObject(nullptr);
        w.WriteString("sz", stats.verbs[v]->szText, kJsonQuoted);
        // A bit set over the "Tenses" array written next: 3 means the verb was tested in its
        // entries 0 and 1.
        w.WriteInt("tenses", static_cast<int32_t>(stats.tenseBits[v]));
        w.EndObject();
    }
    w.EndArray();
    w.BeginArray("Tenses");
    for (int32_t t = 0; t < stats.tenses.count; ++t)
        w.WriteString(nullptr, WORD_FLAGS_t::ToText(WORD_FLAGS_t::FromBits(stats.tenses[t]), 0), kJsonQuoted);
    w.EndArray();
    w.WriteDouble("tNLU_us", stats.head.analysisMicroseconds);
    w.WriteDouble("tNLG_us", stats.head.conjugationMicroseconds);
    // Six per record, so it can be larger than the number of forms compared; the scores below
    // divide by the comparison counts instead.
    w.WriteUInt64("nTestVerbs", static_cast<uint64_t>(stats.head.verbCount) * 6);
    // Both counts rise once per compared person, so they reach zero together: either the table is
    // empty or no record had both a verb and a reference text.
    if (stats.generationComparisons == 0 || stats.analysisComparisons == 0) {
        // Nothing compared: no score to give, and a reason instead of a division by 0.
        const std::string error = table.count == 0 ? std::string("no reference conjugation in ") + path
                                                   : std::string("no known verb in ") + path;
        LogPrintf("TestVerbs: %s\n", error.c_str());
        w.WriteString("error", error.c_str(), kJsonQuoted);
        w.WriteFloat("fResNLU", 0.0f);
        w.WriteFloat("fResNLG", 0.0f);
    } else {
        // 3 failures in 120 comparisons give 1 - 3/120 = 0.975. The cast to double keeps the
        // division from being done on integers.
        w.WriteFloat("fResNLU", static_cast<float>(1.0 - static_cast<double>(stats.head.analysisFailures.count) /
                                                             stats.analysisComparisons));
        w.WriteFloat("fResNLG", static_cast<float>(1.0 - static_cast<double>(stats.head.generationFailures.count) /
                                                             stats.generationComparisons));
    }
    WriteFailures(&w, "FailedNLU", stats.head.analysisFailures);
    WriteFailures(&w, "FailedNLG", stats.head.generationFailures);
    w.EndObject();
    ReleaseTestDump(dump);

    // The table holds only pointers, so each record goes back to its pool before the table is
    // freed. The statistics outlive this: their failures point to the verbs, not to the records.
    for (int32_t i = 0; i < table.count; ++i)
        CONJUGATION_TEST::Release(table[i]);
    table.Free();
}
