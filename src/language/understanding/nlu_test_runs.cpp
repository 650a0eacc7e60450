// Runs, scores and the dump of the understanding's regression tests (see
// nlu_test_runs.h).
//
// Index of this file:
// [SECTION] Scoring
// [SECTION] One run
// [SECTION] The dump
// [SECTION] Generation tests
#include "language/understanding/nlu_test_runs.h"

#include "core/log.h"
#include "core/test_dump.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_tests_file.h"
#include "language/understanding/test_run_reset.h"
#include "memory/engine/relation_routines.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "platform/clock.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Cleared at the start of each DumpTests and filled test by test. The score is a running sum
// during the loop and becomes the mean after it, so GetDumpSums is meaningful only once a dump has
// ended.
TAL::NLU_DUMP_SUMS g_dumpSums;
// While this is null, RunNlgTest still builds the relations but generates nothing.
TAL::GENERATION_TEST_FUNCTION g_generationTest = nullptr;

// The explanation text of one test stops here.
constexpr size_t kExplanationMax = 100000;
// Size of the buffer for one printed record. Lines that show two records take twice this plus room
// for the score and the arrow.
constexpr int32_t kPrintMax = 512;

RELATION_DATA_ARRAY ArrayOf(const TAL::UNDERSTANDING* understanding)
{
    RELATION_DATA_ARRAY array;
    array.count = understanding->count;
    // A view, not a copy: the array type wants a non-const pointer, and the callers here only
    // resolve ends through it. It must not outlive the understanding.
    array.records = const_cast<RELATION_DATA_t*>(understanding->records);
    return array;
}

INTERFACEABLE* ResolvedLink(const TAL::UNDERSTANDING* understanding, const RELATION_DATA_t* record)
{
    const RELATION_DATA_ARRAY array = ArrayOf(understanding);
    // End 1 is the link. It is resolved because a record may name another record as its link, and
    // the flags to test are those of the concept finally designated.
    return RELATION_DATA_ARRAY::ResolveEnd(&array, record, 1);
}

bool IsInheritanceLink(INTERFACEABLE* link)
{
    return (ConceptFlagsOf(link) & kConceptInheritanceLink) != 0;
}

// The record printed with every reference replaced by what it resolves to.
char* PrintResolved(const RELATION_DATA_t* record, const TAL::UNDERSTANDING* understanding, char* buffer,
                    int32_t size)
{
    // The ends are replaced in a copy, while resolving goes on reading the original record, so
    // printing leaves the understanding's references intact.
    RELATION_DATA_t shown(*record);
    if (understanding) {
        const RELATION_DATA_ARRAY array = ArrayOf(understanding);
        for (int32_t e = 0; e < 4; ++e)
            shown.SetEndNoLink(e, RELATION_DATA_ARRAY::ResolveEnd(&array, record, e));
    }
    return shown.Print(buffer, size);
}

void AppendBounded(std::string* text, const char* piece)
{
    if (text->size() >= kExplanationMax)
        return;
    const size_t room = kExplanationMax - text->size();
    const size_t length = std::strlen(piece);
    // With 99990 characters held, the room is 10: a piece of 9 is added whole, a piece of 10 or
    // more is cut to 7 and "..." brings the text to 100000, after which further pieces are
    // dropped.
    if (length < room) {
        text->append(piece, length);
    } else {
        text->append(piece, room > 3 ? room - 3 : 0);
        text->append("...");
    }
}

// The created record was matched by one of the expected records.
bool MatchedBy(const DYN_ARRAY<TEST_RESULT_t>* results, const RELATION_DATA_t* created)
{
    // Compares addresses, not contents: two equal created records remain distinct, and the results
    // must point into the same array as the record asked about.
    for (const TEST_RESULT_t& r : *results)
        if (r.match == created)
            return true;
    return false;
}

void SetFocusPending(TEST* test, int on)
{
    // Callers use this in pairs, on before the dialog or generation call and off after it, so that
    // the focus concepts are pending only during that call.
    for (CONCEPT* focus : test->focus)
        if (focus)
            INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(focus), on);
}

// A deep copy: nothing of the memory's context is shared.
void CopyStep(TAL::STEP_TRACE* to, const TAL::STEP_TRACE& from)
{
    to->Reset();
    for (const TAL::MODEL_TRACE& model : from.models) {
        TAL::MODEL_TRACE* copy = to->models.Push();
        // The tries are emptied by hand, so that the copy holds only the tries pushed below
        // whatever the new slot contained.
        copy->tries.count = 0;
        for (const TAL::TRY_TRACE& t : model.tries)
            copy->tries.Push()->Copy(t);
        copy->bestTry = model.bestTry;
        copy->model = model.model;
        copy->time = model.time;
        // Cleared instead of copied, so the kept trace does not lead back to the holder of the run
        // it came from.
        copy->holder = nullptr;
        copy->index = model.index;
    }
    for (const RELATION_DATA_t& relation : from.relations)
        *to->relations.Push() = relation;
    for (CONCEPT* word : from.words)
        *to->words.Push() = word;
    for (const WORD_FLAGS_t& mask : from.masks)
        *to->masks.Push() = mask;
    to->chosenTry.Copy(from.chosenTry);
    to->totalTime = from.totalTime;
    to->modelsTime = from.modelsTime;
    to->restTime = from.restTime;
    to->bestTry = from.bestTry;
    to->start = from.start;
}

} // namespace

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Scoring
//-------------------------------------------------------------------------

bool MatchInstanceKinds(INTERFACEABLE* expected, INTERFACEABLE* created)
{
    // Two concepts that both carry the lowest flag bit match by kind and need not be the same: the
    // created one must have every parent that the expected one truly has. An expected concept
    // without such a parent matches any created one that carries the bit.
    if (!(ConceptFlagsOf(expected) & 1) || !(ConceptFlagsOf(created) & 1))
        return false;
    CONCEPT* e = CONCEPT::Cast(expected);
    CONCEPT* y = CONCEPT::Cast(created);
    if (!e || !y)
        return false;
    RITER parents(e, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (true) {
        // The walk ends with an entry whose relation is null, not with a null entry.
        COMPLETE_RELATION* entry = CONCEPT::NextParent(e, &parents, 0);
        if (!entry->relation)
            break;
        const RELATION_DATA_t& data = entry->relation->data;
        CONCEPT* parent = CONCEPT::Cast(data.T);
        // Skips entries where the expected concept is not the subject, whose truth is not
        // positive, or whose target is not a concept; they neither help nor prevent a match.
        if (data.S != e || data.fTruth <= 0.0f || !parent)
            continue;
        if (!CONCEPT::IsA(y, parent))
            return false;
    }
    return true;
}

INTERFACEABLE* ResolveExpectedEnd(const RELATION_DATA_t* record, const UNDERSTANDING* understanding,
                                  const DYN_ARRAY<TEST_RESULT_t>* results, int32_t e)
{
    INTERFACEABLE* end = record ? record->End(e) : nullptr;
    const int32_t k = understanding ? TAL::RecordIndexOf(understanding, end) : -1;
    if (k < 0)
        return end;
    // An end that designates record k becomes the link of the created record that k matched.
    // Results are pushed in record order, so this works only for records already scored; for a
    // later or unmatched one the end is returned as it stands.
    if (results && k < results->count && (*results)[k].match)
        return (*results)[k].match->L;
    return end;
}

float ScoreUnderstanding(MEMORY* memory, UNDERSTANDING* understanding, DYN_ARRAY<TEST_RESULT_t>* results,
                         DYN_ARRAY<RELATION_DATA_t>* created, const DYN_ARRAY<TEST_RESULT_t>* exclusion)
{
    // Pushes one result per record and returns the mean of their totals. The results must be empty
    // on entry, since result k is taken to belong to record k, and the created array must have
    // spare capacity for the inheritances that get appended.
    if (!understanding || !results || !created || understanding->count <= 0)
        return 0.0f;
    float total = 0.0f;
    for (int32_t i = 0; i < understanding->count; ++i) {
        const RELATION_DATA_t& record = understanding->records[i];
        const int32_t n = record.EndCount();
        TEST_RESULT_t* r = results->Push();
        *r = TEST_RESULT_t();
        INTERFACEABLE* link = ResolvedLink(understanding, &record);
        if (IsInheritanceLink(link)) {
            // An inheritance is checked against what the memory now holds, not against the created
            // records: it is met as soon as the subject is a kind of the target. If it is not met,
            // the record falls through to the ordinary comparison below.
            CONCEPT* s = CONCEPT::Cast(ResolveExpectedEnd(&record, understanding, results, 0));
            CONCEPT* t = CONCEPT::Cast(ResolveExpectedEnd(&record, understanding, results, 2));
            if (s && t && CONCEPT::IsA(s, t)) {
                // The array was reserved for these records: results keep pointers into it.
                RELATION_DATA_t* met = created->Push();
                *met = RELATION_DATA_t();
                // Makes up a created record for the met inheritance, so that the result has a
                // match to show and later records can refer to it. It also becomes a candidate for
                // the records scored after this one.
                met->Set(s, memory ? memory->GetAccessConcept(AX_inheriteAction) : link, t, nullptr, 1.0f);
                r->match = met;
                r->endScores[0] = r->endScores[1] = r->endScores[2] = 1.0f;
                r->total = 1.0f;
                total += r->total;
                continue;
            }
        }
        for (RELATION_DATA_t& c : *created) {
            // Only records with the same number of ends are compared; a record without ends is
            // skipped, which also keeps the division by n below from dividing by zero.
            if (c.EndCount() != n || n == 0)
                continue;
            TEST_RESULT_t candidate;
            float sum = 0.0f;
            for (int32_t e = 0; e < n; ++e) {
                INTERFACEABLE* expectedEnd = record.End(e);
                float truth = record.fTruth;
                const int32_t k = TAL::RecordIndexOf(understanding, expectedEnd);
                // An expected end that designates another expected record is compared through that
                // record's link, and with that record's truth instead of this one's, so that a
                // negated inner record is matched as negated.
                if (k >= 0) {
                    const RELATION_DATA_ARRAY array = ArrayOf(understanding);
                    expectedEnd = RELATION_DATA_ARRAY::ResolveEnd(&array, &understanding->records[k], 1);
                    truth = understanding->records[k].fTruth;
                }
                INTERFACEABLE* y = c.End(e);
                CONCEPT* yc = CONCEPT::Cast(y);
                CONCEPT* ec = CONCEPT::Cast(expectedEnd);
                float score;
                // Tried in this order: instances by their kinds, then created actions, where an
                // expected truth of 0 asks for the negated form, then plain inheritance. An end
                // that is not a concept scores 0 in the last two.
                if (MatchInstanceKinds(expectedEnd, y))
                    score = 1.0f;
                else if (ConceptFlagsOf(y) & kConceptAction)
                    score = (yc && ec && IsAOrNegated(yc, ec, truth == 0.0f)) ? 1.0f : 0.0f;
                else
                    score = (yc && ec && CONCEPT::IsA(yc, ec)) ? 1.0f : 0.0f;
                candidate.endScores[e] = score;
                sum += score;
            }
            // With three ends of which two match, the total is 2 / 3, about 0.67.
            candidate.total = sum / static_cast<float>(n);
            // Strictly greater, so the first of equal candidates is kept and a candidate that
            // scores 0 leaves the match null. The exclusion keeps a created record that met an
            // expected one from also counting as unwanted.
            if (candidate.total > r->total && !(exclusion && MatchedBy(exclusion, &c))) {
                for (int32_t e = 0; e < 4; ++e)
                    r->endScores[e] = candidate.endScores[e];
                r->total = candidate.total;
                r->match = &c;
                // Nothing can beat a full score, so the search stops here.
                if (r->total == 1.0f)
                    break;
            }
        }
        total += r->total;
    }
    // Totals of 1.0 and 0.5 over two records give 0.75.
    return total / static_cast<float>(understanding->count);
}

void KeepCreatedShown(TEST* test)
{
    if (!test)
        return;
    test->createdShown.clear();
    test->createdShown.reserve(static_cast<size_t>(test->created.count));
    char record[kPrintMax];
    // One entry per created record in the same order, so that an index into the created array
    // serves for both. An absent end keeps identifier -1 and an empty name.
    for (const RELATION_DATA_t& c : test->created) {
        CREATED_SHOWN_t shown;
        shown.text = c.Print(record, sizeof record);
        for (int32_t e = 0; e < 4; ++e) {
            INTERFACEABLE* end = c.End(e);
            if (!end)
                continue;
            shown.ids[e] = end->id;
            const char* name = INTERFACEABLE::GetName(end);
            shown.names[e] = name ? name : "";
        }
        test->createdShown.push_back(std::move(shown));
    }
}

bool CreatedStillShown(const TEST* test, int32_t i)
{
    // Both bounds are checked because the two arrays are filled separately: created records
    // without a kept text count as no longer shown.
    if (!test || i < 0 || i >= test->created.count || static_cast<size_t>(i) >= test->createdShown.size())
        return false;
    const CREATED_SHOWN_t& shown = test->createdShown[static_cast<size_t>(i)];
    for (int32_t e = 0; e < 4; ++e) {
        INTERFACEABLE* end = test->created[i].End(e);
        if (!end)
            continue;
        // A destroyed cell is read as bytes only; a reused one is another
        // element under the same identifier, told by its name.
        if (IsDestroyedElement(end) || ElementIdOf(end) != shown.ids[e])
            return false;
        const char* name = INTERFACEABLE::GetName(end);
        if (shown.names[e] != (name ? name : ""))
            return false;
    }
    return true;
}

const char* CreatedShownText(const TEST* test, int32_t i)
{
    if (!test || i < 0 || static_cast<size_t>(i) >= test->createdShown.size())
        return "";
    // Points into the kept string, so it is valid only until the next KeepCreatedShown clears the
    // list.
    return test->createdShown[static_cast<size_t>(i)].text.c_str();
}

void PrintTestResults(const char* title, std::string* text, const DYN_ARRAY<TEST_RESULT_t>* results,
                      const UNDERSTANDING* understanding, const TEST* shownBy)
{
    AppendBounded(text, title);
    char line[2 * kPrintMax + 64];
    char record[kPrintMax];
    char match[kPrintMax];
    for (int32_t i = 0; results && i < results->count && i < understanding->count; ++i) {
        const TEST_RESULT_t& r = (*results)[i];
        PrintResolved(&understanding->records[i], understanding, record, sizeof record);
        // The index of the match in the test's created array, found from its address. It selects
        // the text kept at the end of the run, because printing the record itself could read ends
        // deleted since. Without shownBy the record is printed as it is now.
        const int32_t kept = shownBy && r.match ? static_cast<int32_t>(r.match - shownBy->created.data) : -1;
        if (kept >= 0 && kept < shownBy->created.count)
            std::snprintf(match, sizeof match, "%s", CreatedShownText(shownBy, kept));
        else if (r.match)
            r.match->Print(match, sizeof match);
        std::snprintf(line, sizeof line, "\t[%.02f] %s -> %s\n", r.total, record, r.match ? match : "NULL");
        AppendBounded(text, line);
    }
}

uint32_t DurationColour(float milliseconds)
{
    // Goes from green at 0 ms to red at 500 ms. For 250 ms l is 0.5, both parts are 127 and the
    // colour is 0xFF007F7F; at 1000 ms the parts 510 and -255 are clamped to 255 and 0, giving
    // 0xFF0000FF.
    const float l = milliseconds / 500.0f;
    int32_t red = static_cast<int32_t>(l * 255.0f);
    int32_t green = static_cast<int32_t>((1.0f - l) * 255.0f);
    red = red > 255 ? 255 : (red < 0 ? 0 : red);
    green = green < 0 ? 0 : (green > 255 ? 255 : green);
    return 0xFF000000u + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(red);
}

//-------------------------------------------------------------------------
// [SECTION] One run
//-------------------------------------------------------------------------

void RunTest(TEST* test)
{
    if (!test)
        return;
    // Done before the check for sentences, so a test without any is reset too and then left
    // without a run. Scoring appends to the results and relies on their being empty.
    ResetTestRun(test);
    if (test->sentences.count == 0)
        return;
    MEMORY* owner = test->GetOwner();

    SetFocusPending(test, 1);
    const char* text = test->FirstSentence();
    // The two counter readings enclose only the dialog event; copying and scoring are not part of
    // the duration.
    const int64_t start = platform::PerformanceCounter();
    if (auto registration = GetMemoryDialogServices().registerDialogEvent)
        registration(owner, text, test->speaker, test->listener);
    else
        RegisterLeastDialogEvent(owner, text, test->speaker, test->listener);
    const int64_t end = platform::PerformanceCounter();
    SetFocusPending(test, 0);

    // The context read below is that of the speaker's memory, which may differ from the test's
    // owner; the owner serves when there is no speaker or it has no memory.
    MEMORY* memory = test->speaker ? INTERFACEABLE::GetMemory(test->speaker) : owner;
    if (!memory)
        memory = owner;
    memory->pipeline.MarkAllFree();

    const uint64_t frequency = static_cast<uint64_t>(platform::PerformanceFrequency());
    // Whole microseconds first, then milliseconds: 25000 ticks at 10000000 per second are 2500
    // microseconds, or 2.5 ms. A frequency of 0 gives a duration of 0.
    const uint64_t microseconds =
        frequency ? static_cast<uint64_t>(end - start) * 1000000u / frequency : 0u;
    test->duration = static_cast<float>(microseconds) / 1000.0f;
    test->colour = DurationColour(test->duration);
    // A coloured span of the log: form feed, 't' and six hexadecimal digits
    // open it, form feed and "/t" close it.
    LogPrintf("\t---> Test duration of \"%s\" :\ft%06X %gms \f/t\n", text, test->colour & 0xFFFFFFu,
              static_cast<double>(test->duration));

    CONTEXT* context = GetContext(memory);
    // The relations are copied into the test's own array, since the matches will point there and
    // not into the context.
    test->created.EnsureCapacity(context->relations.count);
    for (const RELATION_DATA_t& relation : context->relations)
        *test->created.Push() = relation;
    if (!test->stepTraces)
        test->stepTraces = new DYN_ARRAY<STEP_TRACE>;
    for (const STEP_TRACE& step : context->steps)
        CopyStep(test->stepTraces->Push(), step);

    // An upper bound for the reserve: each inheritance record, expected or unwanted, appends at
    // most one created record. With 4 created and 2 inheritances, room for 6 keeps the array from
    // moving while matches point into it.
    int32_t inheritances = 0;
    for (UNDERSTANDING* u : {&test->expected, &test->unwanted})
        for (int32_t i = 0; i < u->count; ++i)
            inheritances += IsInheritanceLink(ResolvedLink(u, &u->records[i]));
    // Scoring appends the met inheritances; results point into the array.
    test->created.EnsureCapacity(test->created.count + inheritances);

    // The expected records go first because their matches are the exclusion list for the unwanted
    // ones.
    test->score = ScoreUnderstanding(memory, &test->expected, &test->expectedResults, &test->created, nullptr);
    if (test->unwanted.count > 0) {
        const float u = ScoreUnderstanding(memory, &test->unwanted, &test->unwantedResults, &test->created,
                                           &test->expectedResults);
        // The mean of the expected score and of how far the unwanted records stayed away: 1.0
        // expected with 0.5 unwanted gives (1.0 + 1 - 0.5) / 2 = 0.75.
        test->score = (test->score + 1.0f - u) / 2.0f;
    }
    // Comes after scoring so that the appended inheritances get a kept text too, and before
    // another test can delete their ends.
    KeepCreatedShown(test);
}

void RunTests(MEMORY* memory)
{
    if (!memory)
        return;
    // Held until the function returns, so loading, all runs and the dump happen under one lock.
    MEMORY_LOCK lock(memory);
    LoadTests(memory);
    if (TABLE_ELEMENTS* table = GetTestTable(memory))
        for (int32_t i = 0; i < table->count && (*table)[i]; ++i)
            RunTest(static_cast<TEST*>((*table)[i]));
    DumpTests(memory);
}

//-------------------------------------------------------------------------
// [SECTION] The dump
//-------------------------------------------------------------------------

const NLU_DUMP_SUMS& GetDumpSums()
{
    return g_dumpSums;
}

void DumpTests(MEMORY* memory)
{
    g_dumpSums = NLU_DUMP_SUMS();
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    std::string explanation;
    explanation.reserve(kExplanationMax);
    BeginTestRecord(&w, "NLU");
    w.BeginArray("tests");
    TABLE_ELEMENTS* table = GetTestTable(memory);
    const int32_t count = table ? table->count : 0;
    int32_t j = 0;
    for (int32_t i = 0; i < count; ++i) {
        TEST* test = static_cast<TEST*>((*table)[i]);
        if (!test)
            continue;
        ++j;
        w.BeginObject(nullptr);
        w.WriteString("sz", test->FirstSentence(), kJsonEscaped);
        w.WriteFloat("msDur", test->duration, kJsonGeneral);
        // The -1 marks a test that expects nothing and appears only in its own entry; the global
        // mean adds the test's score itself.
        w.WriteFloat("fgRes", test->expected.count > 0 ? test->score : -1.0f, kJsonGeneral);
        explanation.clear();
        PrintTestResults("Results : \n", &explanation, &test->expectedResults, &test->expected, test);
        if (test->unwanted.count > 0)
            PrintTestResults("Unwanted Results : \n", &explanation, &test->unwantedResults, &test->unwanted, test);
        AppendBounded(&explanation, "Created relations : \n");
        // The extra bytes leave room for the tab, the line feed and the terminator.
        char line[kPrintMax + 8];
        // As the records were when the run ended: a later test may have
        // deleted some of their ends.
        for (int32_t c = 0; c < test->created.count; ++c) {
            std::snprintf(line, sizeof line, "\t%s\n", CreatedShownText(test, c));
            AppendBounded(&explanation, line);
        }
        w.WriteString("expl", explanation.c_str(), kJsonEscaped);
        if (test->labels.count > 0) {
            w.BeginArray("labels");
            for (STRING* label : test->labels)
                w.WriteString(nullptr, label ? label->c_str() : "", kJsonEscaped);
            w.EndArray();
        }
        w.EndObject();
        g_dumpSums.duration += test->duration;
        g_dumpSums.score += test->score;
        // j counts tests and count counts slots, so the flush is left out only after the last test
        // of a table without empty slots.
        if (j != count)
            w.Flush(dump->file, 0);
    }
    w.EndArray();
    // The sum becomes the mean over the tests found, not over the slots: 3.5 over 4 tests gives
    // 0.875, logged as 87.5%. Without tests it is 0, which avoids a division by zero.
    g_dumpSums.score = j > 0 ? g_dumpSums.score / j : 0.0;
    w.WriteDouble("fgRes", g_dumpSums.score, kJsonGeneral);
    w.WriteDouble("sDur", g_dumpSums.duration / 1000.0, kJsonGeneral);
    // Closes the record opened by BeginTestRecord. The global values come after the array because
    // they are known only once every test has been added.
    w.EndObject();
    ReleaseTestDump(dump);
    LogPrintf("Total NLU tests duration = %gsec score : %.3g%c\n", g_dumpSums.duration / 1000.0,
              g_dumpSums.score * 100.0, '%');
}

//-------------------------------------------------------------------------
// [SECTION] Generation tests
//-------------------------------------------------------------------------

GENERATION_TEST_FUNCTION ExchangeGenerationTestFunction(GENERATION_TEST_FUNCTION function)
{
    // Returning the previous function lets a caller put it back afterwards; passing null turns
    // generation off.
    GENERATION_TEST_FUNCTION previous = g_generationTest;
    g_generationTest = function;
    return previous;
}

void RunNlgTest(TEST* test)
{
    if (!test)
        return;
    // The relations are built from a copy: the test's own records keep
    // their references for the next understanding run.
    UNDERSTANDING u;
    u.count = test->expected.count;
    for (int32_t i = 0; i < u.count; ++i) {
        u.records[i] = test->expected.records[i];
        for (int32_t e = 0; e < 4; ++e) {
            const int32_t k = TAL::RecordIndexOf(&test->expected, test->expected.records[i].End(e));
            // The copied end still points into the test's records. It is moved to the same index
            // in the copy, so that RecordIndexOf on u finds it. The indexing from S relies on the
            // ends lying one after the other in end order.
            if (k >= 0)
                (&u.records[i].S)[e] = reinterpret_cast<INTERFACEABLE*>(&u.records[k]);
        }
    }
    DYN_ARRAY<RELATION*> made;
    // The relation built for each record. An entry stays null for a record not reached yet, for
    // one whose link has a model structure, and when no relation could be created.
    RELATION* byRecord[UNDERSTANDING::kRecordsMax] = {};
    CONCEPT* act = nullptr;
    INTERFACEABLE* content = nullptr;
    bool actFound = false;
    for (int32_t i = 0; i < u.count; ++i) {
        RELATION_DATA_t& record = u.records[i];
        // A link without a model structure makes an ordinary relation to build; the first record
        // whose link has one supplies the act and its content, and later ones of that sort are
        // ignored.
        if (!GetTalModelStructure(record.L)) {
            const int32_t n = record.EndCount();
            for (int32_t e = 0; e < n; ++e) {
                if (e == 1)
                    continue;
                const int32_t k = TAL::RecordIndexOf(&u, record.End(e));
                if (k < 0)
                    continue;
                // A reference to a relation already built becomes the concept standing for it,
                // which also replaces that record's link so that later resolving gives the same
                // concept. A reference to a record not built yet takes its plain link, so the
                // order of the records matters.
                if (byRecord[k]) {
                    CONCEPT* face = GetOrCreateRelationConcept(byRecord[k], nullptr);
                    record.SetEndNoLink(e, face);
                    u.records[k].SetEndNoLink(1, face);
                } else {
                    (&record.S)[e] = u.records[k].L;
                }
            }
            // Only now are the references among the subject, target and fourth end replaced, so
            // the relation is not built on addresses inside the local copy.
            RELATION* relation = record.CreateRelation(0, kTruthUnset);
            byRecord[i] = relation;
            *u.concepts.Push() = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
            if (relation)
                *made.Push() = relation;
        } else if (!actFound) {
            actFound = true;
            act = CONCEPT::Cast(record.L);
            // A content that is a relation of the test: the concept standing for it.
            const int32_t k = TAL::RecordIndexOf(&u, record.P);
            if (k >= 0 && byRecord[k]) {
                content = GetOrCreateRelationConcept(byRecord[k], nullptr);
            } else if (k >= 0) {
                // The content designates a record without a relation, for instance one that comes
                // later in the test, so what its link resolves to is used instead.
                const RELATION_DATA_ARRAY array = ArrayOf(&u);
                content = RELATION_DATA_ARRAY::ResolveEnd(&array, &u.records[k], 1);
            } else {
                content = record.P;
            }
        }
    }
    // Leaves before the focus is set pending, so there is nothing to undo on this path.
    if (!content || !g_generationTest)
        return;
    SetFocusPending(test, 1);
    // Four slots but at most three sentences are copied, so the last one stays null.
    const char* references[4] = {};
    for (int32_t i = 0; i < 3 && i < test->sentences.count; ++i)
        references[i] = test->sentences[i].text.c_str();
    if (NLG::NLG_TEST* record = g_generationTest(act, content, test->speaker, test->listener, references)) {
        for (RELATION* relation : made)
            if (relation->data.L != content)
                record->AddRelations(&relation, 1);
        // The record shares the test's STRINGs; only the pointers are added.
        for (STRING* label : test->labels)
            *record->labels.Push() = label;
    }
    // Reached whether or not a generation record came back, so the focus does not stay pending.
    SetFocusPending(test, 0);
}

} // namespace TAL
