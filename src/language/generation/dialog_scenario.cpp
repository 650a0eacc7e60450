// Dialog scenarios and situations (see dialog_scenario.h).
//
// Index of this file:
// [SECTION] Registration and records
// [SECTION] Loading
// [SECTION] Points of interest
// [SECTION] Playing and scoring
//
// Keys are compared by their CRC-32. Names of scenarios, pointed objects,
// POI types and POI names are looked up by the CRC-32 of their Windows-1252
// text, the encoding of the memory's names (the files are UTF-8).
#include "language/generation/dialog_scenario.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "language/generation/relation_json.h"
#include "memory/engine/least_type.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "voting/vote_rand.h"

#include <cstdio>
#include <new>

// Both descriptors stay null until g_dialogTypesStarter is constructed during static
// initialisation. They are what the creation functions and the scenario table lookup are keyed on.
TYPE_DESC* g_DialogScenarioType = nullptr;
TYPE_DESC* g_DialogSituationType = nullptr;

namespace {

// Keys of the scenario file.
const uint32_t kKeyPOIs = 0x7938CE89u;         // "POIs"
// LoadSteps and LoadSituation use several of these keys as case labels, so they have to remain
// compile-time constants with distinct values.
const uint32_t kKeySituations = 0x6053C93Fu;   // "situations"
const uint32_t kKeyScenarios = 0x9338D025u;    // "scenarios"
const uint32_t kKeyScenario = 0x3E45C8D8u;     // "scenario"
const uint32_t kKeyTask = 0x527EDB25u;         // "task": the situation's number
const uint32_t kKeyResults = 0x9FA3E414u;      // "results"
const uint32_t kKeyDialog = 0x4561D862u;       // "dialog"
const uint32_t kKeyInstruction = 0x7BBAE156u;  // "instruction"
const uint32_t kKeyIntervention = 0xD11814ABu; // "intervention"
const uint32_t kKeyPointing = 0x368690FDu;     // "pointing"
const uint32_t kKeyName = 0x5E237E06u;         // "name"
const uint32_t kKeyComment = 0x9474526Cu;      // "comment"
const uint32_t kKeyInfo = 0xCB893157u;         // "info"
const uint32_t kKeyType = 0x8CDE5729u;         // "type"
const uint32_t kKeyValue = 0x1D775834u;        // "value"
const uint32_t kKeyRel = 0xF4BAD7BDu;          // "rel"
const uint32_t kKeyWG = 0x5C9B0D5Fu;           // "WG"

// Null when nobody listens. LoadPOIs calls it once for each point of interest it finds or creates.
DIALOG::POI_CALLBACK g_poiCallback = nullptr;

//-------------------------------------------------------------------------
// [SECTION] Registration and records
//-------------------------------------------------------------------------

struct DIALOG_TYPES_STARTER {
    // Runs before main through the global object below. Each static type is completed with its
    // size and its destroy function first, and its descriptor is published in the global pointer
    // afterwards.
    DIALOG_TYPES_STARTER()
    {
        TYPE_DESC* scenario = StaticType(ST_DIALOG_SCENARIO);
        CompleteLeastType(scenario, static_cast<int32_t>(sizeof(DIALOG::SCENARIO)), DestroyPooled<DIALOG::SCENARIO>,
                          nullptr, nullptr);
        g_DialogScenarioType = DescOfSize<DIALOG::SCENARIO>(scenario);
        TYPE_DESC* situation = StaticType(ST_DIALOG_SITUATION);
        CompleteLeastType(situation, static_cast<int32_t>(sizeof(DIALOG::SITUATION)),
                          DestroyPooled<DIALOG::SITUATION>, nullptr, nullptr);
        g_DialogSituationType = DescOfSize<DIALOG::SITUATION>(situation);
    }
};
DIALOG_TYPES_STARTER g_dialogTypesStarter;

const JSON_NODE* Child(const JSON_NODE* node, uint32_t key)
{
    return JSON_NODE::FindChild(node, key);
}

bool IsText(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText);
}

} // namespace

namespace DIALOG {

// The arrays construct and destroy their slots themselves: a pushed slot is
// a live record, reset here (a slot may have held an earlier record).
STEP_t* SITUATION::PushStep()
{
    // The kind set here is what a member with an unknown key keeps in LoadSteps. Its relation
    // stays empty, so Apply passes over it. Callers fill the slot before they push another.
    STEP_t* step = steps.Push();
    step->kind = STEP_SIMULATOR_INPUT;
    step->relation = RELATION_DATA_t();
    step->text.Assign(nullptr, -1);
    return step;
}

EXPECTED_t* SITUATION::PushExpected()
{
    EXPECTED_t* result = expected.Push();
    result->kind = 0;
    result->pattern = RELATION_DATA_t();
    // Waiting is the only state that NotifyEvent and MarkMissed change, so each result leaves it
    // once at most.
    result->state = EXPECTED_WAITING;
    return result;
}

void SITUATION::SetDefaultDescription()
{
    for (const STEP_t& step : steps) {
        // The first dialog step gives the text: with the steps "Bonjour" and then "Merci" the
        // description is "User dit : Bonjour". Without a dialog step it stays as it was.
        if (step.kind == STEP_DIALOG_INPUT) {
            description.Format("User dit : %s", step.text.c_str());
            return;
        }
    }
}

SCENARIO::SCENARIO(vMEMORY* owner) : memory(vMEMORY::FindMemory(owner)) {}

// Links both ways: the list entry and the situation's back pointer. It does not take the situation
// out of a former scenario's list, so LoadSituation calls it only while no scenario is set.
void SCENARIO::AddSituation(SITUATION* situation)
{
    if (!situation)
        return;
    *situations.Push() = situation;
    situation->scenario = this;
}

int32_t SCENARIO::CountExpected() const
{
    int32_t n = 0;
    for (const SITUATION* s : situations)
        n += s->expected.count;
    return n;
}

int32_t SCENARIO::CountReached() const
{
    int32_t n = 0;
    for (const SITUATION* s : situations)
        for (const EXPECTED_t& e : s->expected)
            n += e.state == EXPECTED_REACHED;
    return n;
}

int32_t SCENARIO::CountInteractive() const
{
    int32_t n = 0;
    // LoadSteps sets the flag to 0 or 1, which makes the sum a number of situations.
    for (const SITUATION* s : situations)
        n += s->interactive;
    return n;
}

SCENARIO* CreateScenario(MEMORY* memory)
{
    // The scenario has no name yet; GetScenario is what gives it a name and the matching id.
    return CreateElement<SCENARIO>(g_DialogScenarioType, memory);
}

SITUATION* CreateSituation(MEMORY* memory)
{
    return CreateElement<SITUATION>(g_DialogSituationType, memory);
}

//-------------------------------------------------------------------------
// [SECTION] Loading
//-------------------------------------------------------------------------

void LoadScenarioFile(MEMORY* memory, const char* path)
{
    if (!memory || !path)
        return;
    // Held until the function returns, because the load creates concepts, relations and records in
    // the memory throughout.
    MEMORY_LOCK lock(memory);
    // The file is UTF-8: its escapes are decoded to UTF-8 too, and every text
    // is converted once read.
    JSON_DOC doc;
    if (doc.Load(path)) {
        // The flag has to be set between loading and parsing, as it decides how the parser decodes
        // escapes.
        doc.parser.flags |= JSON_PARSER::kTextsUtf8;
        doc.Parse();
    }
    if (doc.result == 0) {
        LogPrintf("LoadScenarioFile : %s is missing or not valid\n", path);
        return;
    }
    // Points of interest come first, so that the situations of the same file can point at objects
    // created here by their names.
    if (const JSON_NODE* pois = Child(&doc.root, kKeyPOIs))
        LoadPOIs(memory, pois);
    // Situations at the top level of the file go to the default scenario, which is looked up or
    // made only when such a list is present.
    if (const JSON_NODE* list = Child(&doc.root, kKeySituations))
        LoadSituations(memory, list, GetScenario(memory, kDefaultScenarioName));
    JSON_CHILDREN scenarios = JSON_NODE::GetChildren(Child(&doc.root, kKeyScenarios));
    for (int32_t i = 0; i < scenarios.count; ++i) {
        const JSON_NODE* object = scenarios.first + i;
        const JSON_NODE* name = Child(object, kKeyName);
        // Without a text name the object is skipped whole, its situations included.
        if (!IsText(name))
            continue;
        // A name already known gives the existing scenario: loading a second object of that name
        // adds its situations to the first ones and replaces the comment if it has one.
        SCENARIO* scenario = GetScenario(memory, name->value.text.chars);
        if (!scenario)
            continue;
        if (const JSON_NODE* list = Child(object, kKeySituations))
            LoadSituations(memory, list, scenario);
        if (const JSON_NODE* comment = Child(object, kKeyComment); IsText(comment))
            scenario->comment.AssignFromUtf8(comment->value.text.chars);
    }
}

SCENARIO* GetScenario(MEMORY* memory, const char* name)
{
    if (!memory || !name)
        return nullptr;
    // Finds or creates. The name is converted and cut to 1023 characters before its CRC is taken,
    // and the same cut text is stored, so nameId always matches the name. Two longer names that
    // differ only after the cut give the same scenario.
    STRING converted;
    converted.AssignFromUtf8(name);
    char text[1024];
    std::snprintf(text, sizeof text, "%s", converted.c_str());
    const uint32_t id = Crc32(text);
    if (TYPE_TABLE* table = memory->GetTableFor(g_DialogScenarioType))
        for (void* element : table->elements)
            if (SCENARIO* scenario = static_cast<SCENARIO*>(element); scenario && scenario->nameId == id)
                return scenario;
    SCENARIO* scenario = CreateScenario(memory);
    if (!scenario)
        return nullptr;
    scenario->name.Assign(text, -1);
    scenario->nameId = id;
    return scenario;
}

// The scenario is only a default: a situation that names its own goes there instead.
void LoadSituations(MEMORY* memory, const JSON_NODE* list, SCENARIO* scenario)
{
    JSON_CHILDREN children = JSON_NODE::GetChildren(list);
    for (int32_t i = 0; i < children.count; ++i)
        LoadSituation(memory, children.first + i, scenario);
}

namespace {

void LoadExpected(MEMORY* memory, SITUATION* situation, const JSON_NODE* list)
{
    JSON_CHILDREN results = JSON_NODE::GetChildren(list);
    for (int32_t i = 0; i < results.count; ++i) {
        const JSON_NODE* object = results.first + i;
        // A record is pushed for each entry, even one without a type or a value. Its kind then
        // stays 0 or its pattern empty, and it still counts in CountExpected.
        EXPECTED_t* result = situation->PushExpected();
        // The hash of the type text is what NotifyEvent compares with the kind of the event.
        if (const JSON_NODE* type = Child(object, kKeyType); IsText(type))
            result->kind = Crc32(type->value.text.chars, type->value.text.length);
        if (const JSON_NODE* value = Child(object, kKeyValue))
            ReadRelationObject(memory, value, &result->pattern);
    }
}

void LoadSteps(MEMORY* memory, SITUATION* situation, const JSON_NODE* info)
{
    // The members are walked and not looked up by key, so their order in the file is the order in
    // which Apply plays them, and a key such as "dialog" may occur several times.
    JSON_CHILDREN members = JSON_NODE::GetChildren(info);
    int32_t interactive = 0;
    char name[1024];
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* member = members.first + i;
        STEP_t* step = situation->PushStep();
        // Null for a member that is not text, which is then handed to the string assignment as it
        // is.
        const char* text = IsText(member) ? member->value.text.chars : nullptr;
        switch (member->keyId) {
        case kKeyRel:
            step->kind = STEP_SIMULATOR_INPUT;
            ReadRelationObject(memory, member, &step->relation);
            // Relations, dialog lines and pointed objects are the steps that Apply acts on, so
            // they make a situation interactive. One holding nothing but instructions and
            // interventions keeps 0.
            interactive = 1;
            break;
        case kKeyDialog:
            step->kind = STEP_DIALOG_INPUT;
            step->text.AssignFromUtf8(text);
            interactive = 1;
            break;
        case kKeyInstruction:
            step->kind = STEP_INSTRUCTION;
            step->text.AssignFromUtf8(text);
            break;
        case kKeyIntervention:
            step->kind = STEP_INTERVENTION;
            step->text.AssignFromUtf8(text);
            break;
        case kKeyPointing: {
            step->kind = STEP_POINTED_OBJECT;
            // Looked up in Windows-1252: an accented name written in UTF-8
            // would never be found otherwise.
            const char* ansi = JsonNodeTextAnsi(member, name, sizeof name);
            // The pointed object is kept in the subject end of the step's relation. An unknown
            // name leaves it null, and Apply then keeps the object pointed at before.
            step->relation.S = ansi ? memory->FindConceptByNameId(Crc32(ansi)) : nullptr;
            interactive = 1;
            break;
        }
        default:
            break;
        }
    }
    situation->interactive = interactive;
}

} // namespace

// Reads the members in whatever order the file gives them. What depends on several of them, the
// default description and the default scenario, is therefore settled after the loop.
SITUATION* LoadSituation(MEMORY* memory, const JSON_NODE* node, SCENARIO* defaultScenario)
{
    SITUATION* situation = memory ? CreateSituation(memory) : nullptr;
    if (!situation)
        return nullptr;
    JSON_CHILDREN members = JSON_NODE::GetChildren(node);
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* member = members.first + i;
        const char* text = IsText(member) ? member->value.text.chars : nullptr;
        switch (member->keyId) {
        case kKeyComment:
            situation->comment.AssignFromUtf8(text);
            break;
        case kKeyScenario:
            // Its own scenario wins over the list it is loaded from.
            if (text && !situation->scenario)
                if (SCENARIO* own = GetScenario(memory, text))
                    own->AddSituation(situation);
            break;
        case kKeyTask: {
            // A number no situation number holds (nan, 1e10) is none.
            const double number = JSON_NODE::GetNumber(member, true);
            // The range is tested before the cast because converting a number out of range is
            // undefined in C++. A fraction is dropped: 3.7 gives 3, and 1e10 gives 0.
            situation->number = number >= -2147483648.0 && number <= 2147483647.0 ? static_cast<int32_t>(number) : 0;
            break;
        }
        case kKeyName:
            situation->description.AssignFromUtf8(text);
            break;
        case kKeyResults:
            LoadExpected(memory, situation, member);
            break;
        case kKeyInfo:
            LoadSteps(memory, situation, member);
            break;
        default:
            break;
        }
    }
    // Needs the steps to be loaded, and must not replace a name that comes after them in the file.
    if (situation->description.Length() == 0)
        situation->SetDefaultDescription();
    // Reached without a scenario when the file names none, or when the one it names could not be
    // obtained.
    if (!situation->scenario) {
        SCENARIO* scenario = defaultScenario ? defaultScenario : GetScenario(memory, kDefaultScenarioName);
        if (scenario)
            scenario->AddSituation(situation);
    }
    return situation;
}

POI_CALLBACK ExchangePoiCallback(POI_CALLBACK callback)
{
    // The former callback is returned so that a caller can put it back when it is done; null
    // switches the notification off.
    POI_CALLBACK previous = g_poiCallback;
    g_poiCallback = callback;
    return previous;
}

//-------------------------------------------------------------------------
// [SECTION] Points of interest
//-------------------------------------------------------------------------

void LoadPOIs(MEMORY* memory, const JSON_NODE* list)
{
    if (!memory)
        return;
    CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR);
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    JSON_CHILDREN objects = JSON_NODE::GetChildren(list);
    char text[256];
    for (int32_t i = 0; i < objects.count; ++i) {
        const JSON_NODE* object = objects.first + i;
        const char* typeName = JsonTextAnsi(object, kKeyType, text, sizeof text);
        // The type name is hashed at once because the buffer is used again for the object's name
        // below. An object whose type names no known concept is skipped.
        CONCEPT* type = typeName ? memory->FindConceptByNameId(Crc32(typeName)) : nullptr;
        if (!type)
            continue;
        const char* name = JsonTextAnsi(object, kKeyName, text, sizeof text);
        CONCEPT* poi = name ? memory->FindConceptByNameId(Crc32(name)) : nullptr;
        // Remembered because only a new concept takes its name from the file; one found by name
        // already has it.
        const bool created = poi == nullptr;
        if (created)
            poi = memory->CreateConcept(type, nullptr, 0, 1.0f);
        if (!poi)
            continue;
        // Called before the members are read, so a concept just created has no name, text or
        // relations from the file at this point.
        if (g_poiCallback)
            g_poiCallback(poi);
        JSON_CHILDREN members = JSON_NODE::GetChildren(object);
        for (int32_t k = 0; k < members.count; ++k) {
            const JSON_NODE* member = members.first + k;
            if (member->keyId == kKeyWG && IsText(member)) {
                CONCEPT::SetTextValue(poi, member->value.text.chars, 1, nominal);
            } else if (member->keyId == kKeyName && created) {
                if (const char* own = JsonNodeTextAnsi(member, text, sizeof text))
                    poi->SetName("%s", own);
            } else if (member->keyId == kKeyRel) {
                RELATION_DATA_t record;
                ReadRelationObject(memory, member, &record);
                // The subject, the link and the third end are required, while the fourth may be
                // empty. The subject is the one the record names, which need not be this point of
                // interest.
                if (CONCEPT* s = CONCEPT::Cast(record.S); s && record.L && record.T)
                    CONCEPT::CreateRelation(s, record.L, record.T, record.P, record.fTruth, 0);
            }
        }
        // Tested after the members, so a random place is given only when neither the existing
        // concept nor its relations provide a position.
        if (!IPOSITION3D::GetInterface(poi)) {
            // The classic run-time recurrence of the vote engine: tests pin it.
            const float a = static_cast<float>(VoteRand() % 200 - 100);
            const float b = static_cast<float>(VoteRand() % 200 - 100);
            // The first draw goes to the third coordinate and the second to the first, so swapping
            // the draws would move the points. Each lies between -100 and 99: remainders of 150
            // and then 20 give a = 50 and b = -80, hence {-80, 0, 50}.
            const float position[3] = {b, 0.0f, a};
            CONCEPT::SetPosition3D(poi, geoPos, position);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Playing and scoring
//-------------------------------------------------------------------------

namespace {

// Clears every pointed mark: the marked clusters are the memory's pending list.
void ClearPointedMarks(MEMORY* memory)
{
    // Counting down keeps the indices still to visit valid when an unmarked cluster leaves the
    // list.
    for (int32_t i = memory->pendingClusters.count - 1; i >= 0; --i)
        INTERFACEABLE::CLUSTER::SetPending(memory->pendingClusters[i], 0);
}

void MarkPointed(MEMORY* memory, CONCEPT* node)
{
    // The mark is set on the node's cluster, not on the node, and this is also what the final
    // clearing in Apply undoes.
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(node);
    (void)memory;
    INTERFACEABLE::CLUSTER::SetPending(cluster, 1);
}

} // namespace

// Plays the steps in order. Instructions and interventions have no case here and change nothing.
void SITUATION::Apply(MEMORY* memory)
{
    if (!memory)
        return;
    // Keeps the last object pointed at, so that its mark lasts through the steps that follow, such
    // as the dialog line that refers to it, and is removed only at the end.
    CONCEPT* pointed = nullptr;
    for (int32_t i = 0; i < steps.count; ++i) {
        STEP_t& step = steps[i];
        switch (step.kind) {
        case STEP_SIMULATOR_INPUT:
            if (CONCEPT* s = CONCEPT::Cast(step.relation.S); s && step.relation.L && step.relation.T)
                CONCEPT::CreateRelation(s, step.relation.L, step.relation.T, step.relation.P, step.relation.fTruth, 0);
            break;
        case STEP_DIALOG_INPUT:
            if (memory->io.inputCallback)
                memory->io.inputCallback(memory, step.text.c_str());
            break;
        case STEP_POINTED_OBJECT:
            if (CONCEPT* node = CONCEPT::Cast(step.relation.S)) {
                // Older marks go first, so one object at most is pointed at when the next step
                // runs.
                ClearPointedMarks(memory);
                MarkPointed(memory, node);
                if (memory->io.focusCallback)
                    memory->io.focusCallback(node);
                pointed = node;
            }
            break;
        default:
            break;
        }
    }
    // The callbacks run by later steps may have destroyed the object, so it is checked again
    // before its cluster is touched.
    if (pointed && !IsDestroyedElement(pointed) && INTERFACEABLE::GetMemory(pointed) == memory)
        INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(pointed), 0);
}

void SITUATION::NotifyEvent(RELATION* relation, uint32_t kind)
{
    if (!relation)
        return;
    for (EXPECTED_t& result : expected) {
        // One event reaches one result at most. With two identical expected results the first
        // event marks the first of them, and a second event is needed for the other. Results
        // already reached or missed are not considered again.
        if (result.kind == kind && result.state == EXPECTED_WAITING &&
            relation->data.MatchScore(&result.pattern, 0) != 0.0f) {
            result.state = EXPECTED_REACHED;
            return;
        }
    }
}

void SITUATION::MarkMissed()
{
    // Closes the scoring: a result marked missed is no longer waiting, so a later event cannot
    // reach it.
    for (EXPECTED_t& result : expected)
        if (result.state == EXPECTED_WAITING)
            result.state = EXPECTED_MISSED;
}

SITUATION* GetRunningSituation(MEMORY* memory)
{
    // The memory keeps the situation as an untyped pointer, so the cast relies on
    // SetRunningSituation being what stores it.
    return memory ? static_cast<SITUATION*>(memory->io.runningSituation) : nullptr;
}

void SetRunningSituation(MEMORY* memory, SITUATION* situation)
{
    // One situation runs at a time in a memory: a new one replaces the former, and null stops the
    // delivery of events.
    if (memory)
        memory->io.runningSituation = situation;
}

} // namespace DIALOG

void NotifyScenarioEvent(RELATION* relation, uint32_t kind)
{
    // The relation's own memory decides which situation hears of the event. Without a relation or
    // a running situation the event is dropped.
    MEMORY* memory = relation ? INTERFACEABLE::GetMemory(relation) : nullptr;
    if (DIALOG::SITUATION* running = DIALOG::GetRunningSituation(memory))
        running->NotifyEvent(relation, kind);
}
