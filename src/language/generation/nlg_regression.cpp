// The generator's regression run over the understanding's tests (see
// nlg_regression.h).
//
// The records live in the memory's table of NLG::NLG_TEST, in the order
// they were made; the dump walks that table. A record's relations hold the
// relation said first (the content's own face), then the test's others,
// which the understanding's test run appends after RunNlgTest answers.
//
// Index of this file:
// [SECTION] One test
// [SECTION] The dump
// [SECTION] The run

#include "language/generation/nlg_regression.h"

#include "core/crc32.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_score.h"
#include "language/generation/sentence_entry.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_test_runs.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"

#include <cstring>

namespace NLG {

namespace {

// A sound chain ends long before this; a broken one must not hang the run.
constexpr int32_t kGroupWalkMax = 4096;

TABLE_ELEMENTS* NlgTestTable(MEMORY* memory)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_NLG_TEST)) : nullptr;
    return table ? &table->elements : nullptr;
}

// Cut to the record's 255 characters.
void CopyText(char* to, const char* text)
{
    const size_t length = text ? strnlen(text, NLG_TEST::kTextSize - 1) : 0;
    if (length > 0)
        std::memcpy(to, text, length);
    to[length] = '\0';
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] One test
//-------------------------------------------------------------------------

NLG_TEST* CreateNlgTest(MEMORY* memory, const char* text, float score, int64_t duration)
{
    NLG_TEST* record = memory ? NLG_TEST::Create(memory) : nullptr;
    if (!record)
        return nullptr;
    CopyText(record->generated, text);
    record->score = score;
    record->duration = duration;
    return record;
}

NLG_TEST* RunNlgTest(CONCEPT* speechAct, INTERFACEABLE* content, CONCEPT* speaker, CONCEPT* listener,
                     const char* const* references)
{
    MEMORY* memory = speaker ? INTERFACEABLE::GetMemory(speaker) : nullptr;
    if (!memory && content)
        memory = INTERFACEABLE::GetMemory(content);
    if (!memory)
        return nullptr;

    const int64_t start = platform::PerformanceCounter();
    CONCEPT* node = CONCEPT::Cast(content);
    RELATION* relation = node ? CONCEPT::GetDefiningRelation(node) : RELATION::GetInterface(content);
    GENERATED_SENTENCE* sentence = nullptr;
    if (relation && speaker)
        sentence = GenerateSentenceFromRel(speechAct, relation, speaker, listener, nullptr,
                                           kRegressionGenerationFlags, nullptr, nullptr);
    const int64_t end = platform::PerformanceCounter();
    const char* text = sentence ? sentence->szText : "";

    float best = 0.0f;
    int32_t bestIndex = 0;
    for (int32_t i = 0; references && references[i]; ++i) {
        // The sentence said is compared whole: sharing a meaning with the
        // reference ("Pierre va \xE0 Marie." for "Pierre va chez Marie.") is
        // not saying it.
        const float score = ScoreWholeSentence(text, references[i]);
        if (score > best) {
            best = score;
            bestIndex = i;
        }
    }
    const int64_t frequency = platform::PerformanceFrequency();
    const int64_t duration = frequency > 0 ? (end - start) * 1000 / frequency : 0;

    NLG_TEST* record = CreateNlgTest(memory, text, best, duration);
    if (!record)
        return nullptr;
    CopyText(record->reference, references && references[0] ? references[bestIndex] : "");
    RELATION* said = RELATION::GetInterface(content);
    if (!said)
        said = relation;
    record->AddRelations(&said, 1);
    if (sentence) {
        int32_t walked = 0;
        for (GENERATED_WORD_GROUP* group = sentence->pFirstGroup; group && walked < kGroupWalkMax;
             group = group->pNext, ++walked)
            *record->wordGroups.Push() = group;
    }
    return record;
}

//-------------------------------------------------------------------------
// [SECTION] The dump
//-------------------------------------------------------------------------

void WriteRoleName(JsonStreamWriter* writer, const GENERATED_WORD_GROUP* group)
{
    if (!writer || !group)
        return;
    if (const char* text = GeneratedRoleText(group->uRole))
        writer->WriteString("role", text, kJsonEscaped);
}

namespace {

const char* EndName(const RELATION* relation, int32_t e)
{
    INTERFACEABLE* end = relation->data.End(e);
    const char* name = end ? INTERFACEABLE::GetName(end) : nullptr;
    return name ? name : "";
}

void WriteRecord(JsonStreamWriter* w, const NLG_TEST* record)
{
    w->BeginObject(nullptr);
    // Generated sentences hold double quotes around cited words: every
    // text is escaped, or the file would not parse.
    w->WriteString("sz", record->generated, kJsonEscaped);
    w->WriteString("szRef", record->reference, kJsonEscaped);
    w->WriteFloat("fScore", record->score, kJsonGeneral);
    w->WriteUInt64("msDur", static_cast<uint64_t>(record->duration > 0 ? record->duration : 0));
    w->BeginArray("labels");
    for (STRING* label : record->labels)
        w->WriteString(nullptr, label ? label->c_str() : "", kJsonEscaped);
    w->EndArray();
    for (RELATION* relation : record->relations) {
        if (!relation)
            continue;
        w->BeginObject("rels");
        w->WriteString("actor", EndName(relation, 0), kJsonEscaped);
        w->WriteString("action", EndName(relation, 1), kJsonEscaped);
        w->WriteString("target", EndName(relation, 2), kJsonEscaped);
        if (relation->data.P)
            w->WriteString("object", EndName(relation, 3), kJsonEscaped);
        w->WriteFloat("fTruth", relation->data.fTruth, kJsonGeneral);
        w->EndObject();
    }
    for (void* element : record->wordGroups) {
        const GENERATED_WORD_GROUP* group = static_cast<const GENERATED_WORD_GROUP*>(element);
        if (!group)
            continue;
        w->BeginObject("wordgroup");
        WriteRoleName(w, group);
        for (const GENERATED_WORD* word : group->aWords)
            if (word)
                w->WriteString("word", word->szText, kJsonEscaped);
        w->EndObject();
    }
    w->EndObject();
}

} // namespace

int WriteNlgTestDump(MEMORY* memory, int bWrapped)
{
    // The shared dump is always one object around its records: a wrapped
    // record would need a key of its own there, so bWrapped adds nothing.
    (void)bWrapped;
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "NLG");
    w.BeginArray("tests");
    TABLE_ELEMENTS* table = NlgTestTable(memory);
    const int32_t count = table ? table->count : 0;
    uint64_t totalDuration = 0;
    double scoreSum = 0.0;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        const NLG_TEST* record = static_cast<const NLG_TEST*>((*table)[i]);
        if (!record)
            continue;
        WriteRecord(&w, record);
        ++written;
        totalDuration += static_cast<uint64_t>(record->duration > 0 ? record->duration : 0);
        scoreSum += record->score;
        if (i + 1 < count)
            w.Flush(dump->file, 0);
    }
    w.EndArray();
    w.WriteUInt64("sDur", totalDuration);
    // With no record the mean is 0, not a division by zero.
    w.WriteDouble("fgRes", written > 0 ? scoreSum / written : 0.0, kJsonGeneral);
    w.EndObject();
    return ReleaseTestDump(dump);
}

//-------------------------------------------------------------------------
// [SECTION] The run
//-------------------------------------------------------------------------

int TestJobs(MEMORY* memory, int bWrapped)
{
    if (!memory)
        return 0;
    MEMORY_LOCK lock(memory);
    memory->SetBlockReason(2, "NLG::TestJobs");
    TAL::LoadTests(memory);

    // The speaker and the listener together, for the tests that say "nous".
    CONCEPT* person = memory->FindConceptByNameId(Crc32("person"));
    CONCEPT* group = memory->FindConceptByNameId(Crc32("GroupSpeaker"));
    if (!group && person)
        group = memory->CreateConcept(person, "GroupSpeaker", 0, 1.0f);
    if (group) {
        if (CONCEPT* owner = memory->GetOwnerConcept())
            CONCEPT::AddParent(owner, group, 1.0f);
        if (CONCEPT* user = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr)
            CONCEPT::AddParent(user, group, 1.0f);
    }

    const TAL::GENERATION_TEST_FUNCTION previous = TAL::ExchangeGenerationTestFunction(&RunNlgTest);
    if (TABLE_ELEMENTS* tests = GetTestTable(memory)) {
        for (int32_t i = 0; i < tests->count; ++i) {
            LogPrintf("Running test %d of %d\n", i + 1, tests->count);
            TAL::RunNlgTest(static_cast<TEST*>((*tests)[i]));
        }
    }
    TAL::ExchangeGenerationTestFunction(previous);
    return WriteNlgTestDump(memory, bWrapped);
}

} // namespace NLG
