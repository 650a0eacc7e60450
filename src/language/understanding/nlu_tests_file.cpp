// The tests file reader (see nlu_tests_file.h).
#include "language/understanding/nlu_tests_file.h"

#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/text.h"
#include "language/understanding/nlu_test_records.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_interface.h"

#include <string>

namespace {

// Keys of the tests file.
const uint32_t kKeyPOIs = 0x7938CE89u;       // "POIs"
const uint32_t kKeySpeaker = 0x7B85DB61u;    // "speaker"
const uint32_t kKeyListener = 0x959C3422u;   // "listener"
const uint32_t kKeyFocus = 0x5947739Cu;      // the focus concept
const uint32_t kKeyExpected = 0x63B3833Du;   // "NLUres"
const uint32_t kKeySpeechAct = 0xBD3ED218u;  // "Struct"
const uint32_t kKeyUnwanted = 0x824D3DAEu;   // "NLUunWantedRes"
const uint32_t kKeyActorRef = 0x5AB94F39u;   // "actorRef"
const uint32_t kKeyTargetRef = 0x5FEDB615u;  // "targetRef"

// Hashes a key name so that it can be compared with the keyId of a JSON node; the spelling must
// match the file's exactly.
uint32_t Key(const char* text)
{
    return Crc32(text, -1, 0);
}

// Raised before the file is opened, so a missing or malformed file is not tried again until
// ForgetLoadedTests lowers it.
bool g_testsLoaded = false;
// Empty selects the default file beside the executable.
std::string g_testsPath;

bool IsText(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText);
}

// The node's text in Windows-1252 (the file is UTF-8); "" for another node.
STRING AnsiText(const JSON_NODE* node)
{
    STRING text;
    if (IsText(node))
        text.AssignMaybeUtf8(node->value.text.chars, true);
    return text;
}

CONCEPT* TestConceptNamed(MEMORY* memory, const JSON_NODE* node)
{
    if (!IsText(node))
        return nullptr;
    // The name is converted before it is hashed, so an accented name is looked up by the CRC of
    // its Windows-1252 bytes, not of the file's UTF-8 ones.
    const STRING name = AnsiText(node);
    return memory->FindConceptByNameId(Key(name.c_str()));
}

// A reference end points at record k of the same understanding.
INTERFACEABLE* RecordReference(TAL::UNDERSTANDING* understanding, int32_t k)
{
    // The result is the address of a record slot under an element's type: it must not be used as
    // an element, and it holds only while the understanding stays where it is. Slot k may still be
    // unread, which is what lets a reference point forward.
    return reinterpret_cast<INTERFACEABLE*>(&understanding->records[k]);
}

// A test the understanding cannot hold as written: why, or null when sound.
const char* CheckTest(const TEST* test, int32_t expectedRead, int32_t unwantedRead, int32_t badReference)
{
    if (test->sentences.count == 0)
        return "it has no sentence (\"sz\")";
    // The count is of what the file asks for, not of what was stored, since storing stops at 16.
    // Nine relations that each name a known speech act make 18 and are refused; nine relations
    // with seven acts make 16 and pass.
    if (expectedRead > TAL::UNDERSTANDING::kRecordsMax)
        return "it expects more than 16 relations, speech acts included";
    if (unwantedRead > TAL::UNDERSTANDING::kRecordsMax)
        return "it lists more than 16 unwanted relations";
    if (badReference)
        return "a reference names no relation of its list";
    return nullptr;
}

// Every reference of the understanding designates one of its records.
bool ReferencesHold(const TAL::UNDERSTANDING* understanding, const int32_t* references, int32_t count)
{
    // The indexes are already known to be zero or more, so the upper bound is enough: with three
    // records, 0 to 2 hold and 3 does not.
    for (int32_t i = 0; i < count; ++i)
        if (references[i] >= understanding->count)
            return false;
    return true;
}

} // namespace

namespace TAL {

bool AreTestsLoaded()
{
    return g_testsLoaded;
}

void SetTestsFilePath(const char* path)
{
    // The new path takes effect at the next read, which needs ForgetLoadedTests too when tests
    // were already loaded.
    g_testsPath = path ? path : "";
}

void ForgetLoadedTests()
{
    // Lowers the flag and nothing else: tests already read into a memory stay there.
    g_testsLoaded = false;
}

namespace {

// The record index a reference names, -1 for a number outside the records
// (nan and 1e10 included, which convert to no integer).
int32_t ReferenceIndex(const JSON_NODE* ref)
{
    const double number = JSON_NODE::GetNumber(ref, false);
    // The range is tested on the double, before the cast, because converting an out-of-range value
    // to an integer is undefined. 15 gives 15, 16 gives -1, and 2.7 is cut to 2, which is why the
    // loader also asks for an integer node.
    return number >= 0.0 && number < UNDERSTANDING::kRecordsMax ? static_cast<int32_t>(number) : -1;
}

} // namespace

bool ReadTestRelation(MEMORY* memory, const JSON_NODE* object, UNDERSTANDING* understanding)
{
    if (!memory || !understanding || understanding->count >= UNDERSTANDING::kRecordsMax)
        return false;
    const int32_t n = understanding->count;
    // The slot is counted before its ends are read, so an incomplete relation still occupies its
    // place and the later ones keep the index that references use for them.
    understanding->count = n + 1;
    RELATION_DATA_t& record = understanding->records[n];
    record.Clear();
    // The order of these keys is the order of the record's ends from S on, because the loop below
    // uses one index for both; the two must change together.
    const uint32_t endKeys[4] = {Key("actor"), Key("action"), Key("target"), Key("object")};
    const uint32_t truthKey = Key("truth");
    JSON_CHILDREN fields = JSON_NODE::GetChildren(object);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == truthKey) {
            record.fTruth = static_cast<float>(JSON_NODE::GetNumber(field, true));
            continue;
        }
        for (int32_t i = 0; i < 4; ++i)
            if (field->keyId == endKeys[i] && IsText(field))
                (&record.S)[i] = memory->ResolveConceptName(AnsiText(field).c_str());
    }
    // References may point forward: the loader checks them once the test is read.
    if (const JSON_NODE* ref = JSON_NODE::FindChild(object, kKeyActorRef)) {
        const int32_t k = ReferenceIndex(ref);
        // Runs after the loop over the fields, so a reference replaces an end given by name,
        // wherever each stands in the object. An unusable number leaves the end null.
        record.S = k >= 0 ? RecordReference(understanding, k) : nullptr;
    }
    if (const JSON_NODE* ref = JSON_NODE::FindChild(object, kKeyTargetRef)) {
        const int32_t k = ReferenceIndex(ref);
        record.T = k >= 0 ? RecordReference(understanding, k) : nullptr;
    }
    // The fourth end may be missing. On false the record nevertheless stays in the understanding,
    // with the ends that were found.
    return record.S && record.L && record.T;
}

void LoadTests(MEMORY* memory)
{
    if (g_testsLoaded || !memory)
        return;
    g_testsLoaded = true;
    char path[kExeDirectoryCapacity + 64];
    if (g_testsPath.empty())
        MakeExePath(path, "Res/NLU_tests.json");
    const char* file = g_testsPath.empty() ? path : g_testsPath.c_str();
    // Some thousands of test sentences.
    constexpr size_t kTestsMaxBytes = 16u << 20;
    JSON_DOC doc;
    // Must be set before parsing. The texts are converted later, one by one, as they are copied
    // out.
    doc.parser.flags |= JSON_PARSER::kTextsUtf8;
    doc.LoadAndParse(file, kTestsMaxBytes);
    if (!IsReadJsonObject(doc, file))
        return;
    // A memory that ran its tests holds their sentences: it is not written back.
    memory->SetBlockReason(2, "TAL::LoadTests");

    // These two stand in for a speaker or listener that the test leaves out or names by an unknown
    // concept.
    CONCEPT* defaultSpeaker = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    CONCEPT* defaultListener = memory->GetOwnerConcept();
    if (const JSON_NODE* pois = JSON_NODE::FindChild(&doc.root, kKeyPOIs))
        if (MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices(); services.readPointsOfInterest)
            services.readPointsOfInterest(memory, pois);

    const uint32_t keySentence = Key("sz");
    const uint32_t keyLabels = Key("labels");
    const uint32_t keyFocus = Key("focus");
    JSON_CHILDREN tests = JSON_NODE::GetChildren(JSON_NODE::FindChild(&doc.root, Key("tests")));
    for (int32_t t = 0; t < tests.count; ++t) {
        const JSON_NODE* object = tests.first + t;
        TEST* test = TEST::Create(memory);
        if (!test)
            break;
        // Entry l belongs to expected record l: both lists grow by one for each expected relation
        // read, null being kept for a relation without a known speech act.
        CONCEPT* speechActs[UNDERSTANDING::kRecordsMax] = {};
        int32_t speechActCount = 0;
        // These two go on counting past the capacity of the understandings, which is how CheckTest
        // learns that something was left out.
        int32_t expectedRead = 0;
        int32_t unwantedRead = 0;
        // References by understanding: the index each one names.
        int32_t expectedRefs[2 * UNDERSTANDING::kRecordsMax];
        int32_t unwantedRefs[2 * UNDERSTANDING::kRecordsMax];
        int32_t expectedRefCount = 0;
        int32_t unwantedRefCount = 0;
        int32_t badReference = 0;
        // Notes the indexes from the JSON itself, since a record keeps pointers, and a bad number
        // there has become a plain null.
        auto noteReferences = [&](const JSON_NODE* relation, int32_t* refs, int32_t* refCount) {
            for (uint32_t key : {kKeyActorRef, kKeyTargetRef})
                if (const JSON_NODE* ref = JSON_NODE::FindChild(relation, key)) {
                    const int32_t k = ReferenceIndex(ref);
                    // A fraction such as 2.5 would pass the range test as 2, so the node must also
                    // be an integer.
                    if (k < 0 || !(ref->flags & kJsonInteger))
                        badReference = 1;
                    else if (*refCount < 2 * UNDERSTANDING::kRecordsMax)
                        refs[(*refCount)++] = k;
                }
        };
        // Walks the fields instead of looking them up by key, because a key may repeat: each "sz"
        // adds a sentence and each "NLUres" a relation.
        JSON_CHILDREN fields = JSON_NODE::GetChildren(object);
        for (int32_t f = 0; f < fields.count; ++f) {
            const JSON_NODE* field = fields.first + f;
            const uint32_t key = field->keyId;
            if (key == keySentence && IsText(field)) {
                TEST_SENTENCE_t* sentence = test->sentences.Push();
                sentence->text.AssignMaybeUtf8(field->value.text.chars, true);
                sentence->keyId = TestSentenceKey(sentence->text.c_str());
            } else if (key == kKeySpeaker) {
                if (CONCEPT* found = TestConceptNamed(memory, field))
                    test->speaker = found;
            } else if (key == kKeyListener) {
                if (CONCEPT* found = TestConceptNamed(memory, field))
                    test->listener = found;
            } else if (key == keyLabels) {
                JSON_CHILDREN labels = JSON_NODE::GetChildren(field);
                for (int32_t l = 0; l < labels.count; ++l)
                    if (IsText(labels.first + l))
                        *test->labels.Push() = InternLabel(AnsiText(labels.first + l).c_str());
            } else if (key == kKeyFocus || key == keyFocus) {
                if (CONCEPT* found = TestConceptNamed(memory, field))
                    *test->focus.Push() = found;
            } else if (key == kKeyExpected) {
                ++expectedRead;
                noteReferences(field, expectedRefs, &expectedRefCount);
                ReadTestRelation(memory, field, &test->expected);
                if (speechActCount < UNDERSTANDING::kRecordsMax)
                    speechActs[speechActCount++] = TestConceptNamed(memory, JSON_NODE::FindChild(field, kKeySpeechAct));
            } else if (key == kKeyUnwanted) {
                ++unwantedRead;
                noteReferences(field, unwantedRefs, &unwantedRefCount);
                ReadTestRelation(memory, field, &test->unwanted);
            }
        }
        // Waits until all fields are read, as they may come in any order, and precedes the
        // speech-act records, which copy both concepts.
        if (!test->speaker)
            test->speaker = defaultSpeaker;
        if (!test->listener)
            test->listener = defaultListener;
        // Speech acts are appended after all the relations so that these keep their indexes. With
        // three relations and acts on the first and third, the acts become records 3 and 4,
        // pointing at records 0 and 2.
        for (int32_t l = 0; l < speechActCount; ++l) {
            if (!speechActs[l])
                continue;
            // Counted before the capacity check, so an act that finds no room still gets the test
            // refused.
            ++expectedRead;
            if (test->expected.count >= UNDERSTANDING::kRecordsMax)
                continue;
            // The fourth end designates a record: it is written as it is,
            // never read as an element (Set would read its level).
            RELATION_DATA_t& act = test->expected.records[test->expected.count++];
            act.Clear();
            act.S = test->speaker;
            act.L = speechActs[l];
            act.T = test->listener;
            act.P = RecordReference(&test->expected, l);
            act.fTruth = 1.0f;
        }
        // Possible only now that both lists are complete, since a reference may name a relation
        // written after its own. Each list is checked against its own understanding.
        if (!badReference)
            badReference = !ReferencesHold(&test->expected, expectedRefs, expectedRefCount) ||
                           !ReferencesHold(&test->unwanted, unwantedRefs, unwantedRefCount);
        // A refused test is destroyed whole, and the loop goes on with the next one; the number
        // logged is its position in the file, from 0.
        if (const char* why = CheckTest(test, expectedRead, unwantedRead, badReference)) {
            LogPrintf("TAL::LoadTests : test %d (\"%s\") refused: %s\n", t, test->FirstSentence(), why);
            TEST::Destroy(test);
        }
    }
}

} // namespace TAL
