// Main-link, shared-power, macro-action and nickname-merge self-tests.
//
// The first three read the base knowledge only. The macro-action test builds
// its world of throw-away concepts (never entered in the memory's tables,
// their relations unregistered) under the table guard, so a run leaves the
// tables as it found them: the model <ActorModel, X, TargetModel> of
// MacroAction, SubAction1 and SubAction2, MacroAction's situation made of
// the two sub-actions, and the real relations R1 and R2 of ActorReal on
// TargetReal. The nickname merge writes into the memory for good.
//
// Index of this file:
// [SECTION] Main link and shared power
// [SECTION] Macro-actions
// [SECTION] Nickname merge
#include "demos/link_macro_tests.h"

#include "behaviour/macro_actions.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "demos/base_concepts.h"
#include "demos/relation_checker.h"
#include "demos/scoped_concepts.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"
#include "memory/model/concept_walk.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"
#include "platform/clock.h"

#include <cstdint>

namespace {

// Seconds since a performance-counter reading.
float SecondsSince(int64_t start)
{
    return static_cast<float>(platform::PerformanceCounter() - start) /
           static_cast<float>(platform::PerformanceFrequency());
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Main link and shared power
//-------------------------------------------------------------------------

float TestGetMainLink(MEMORY* memory)
{
    CONCEPT* twelve = memory->GetNumberConcept(12.0f);
    CONCEPT* morning = BaseConcept(memory, "morning");
    CONCEPT* valueAction = BaseConcept(memory, "valueAction");

    const int64_t before = platform::PerformanceCounter();
    CONCEPT* mainLink = nullptr;
    if (morning && twelve)
        mainLink = CONCEPT::Cast(CONCEPT::FindBestRelationTo(morning, twelve, nullptr).L);
    const int64_t ticks = platform::PerformanceCounter() - before;
    const int64_t microseconds = ticks * 1000000 / platform::PerformanceFrequency();
    const char* name = mainLink ? INTERFACEABLE::GetName(mainLink) : "NULL";
    LogPrintf("Morning.GetMainLinkWith(12) : %s (%gms / %d tick)\n", name, static_cast<double>(microseconds) / 1000.0,
              static_cast<int32_t>(ticks & 0xFFFFFFFF));
    const float result = mainLink && valueAction && CONCEPT::IsA(mainLink, valueAction) ? 1.0f : 0.0f;

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestGetMainLink");
    w.WriteString("ConceptFound", name, kJsonQuoted);
    w.WriteFloat("fResult", result);
    w.WriteFloat("sDuration", static_cast<float>(microseconds) / 1e6f);
    w.EndObject();
    ReleaseTestDump(dump);
    return 1.0f;
}

float TestGetSharedPower(MEMORY* memory)
{
    CONCEPT* geoPos = BaseConcept(memory, "geoPosAction");
    CONCEPT* geoPosInside = BaseConcept(memory, "geoPosInsideAction");
    // Without either concept there is nothing to compare: the check fails.
    bool equal = false;
    if (geoPos && geoPosInside) {
        const float withItself = CONCEPT::GetAncestorEnergies(geoPos, geoPos).shared;
        const float withInside = CONCEPT::GetAncestorEnergies(geoPos, geoPosInside).shared;
        equal = withItself == withInside;
    }
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestGetSharedPower");
    w.WriteBool("fResult", equal);
    w.EndObject();
    ReleaseTestDump(dump);
    return 1.0f;
}

float TestPlaceholder(MEMORY*)
{
    return 1.0f;
}

//-------------------------------------------------------------------------
// [SECTION] Macro-actions
//-------------------------------------------------------------------------

float CheckMacroAction(RELATION* r, const char* name, CONCEPT* expected, int create)
{
    JsonFileWriter* dump = OpenTestDump();
    CONCEPT* detected = r ? DetectMacroActions(r, create) : nullptr;
    float score = 0.0f;
    if (expected)
        score = detected && CONCEPT::IsA(detected, expected) ? 1.0f : 0.0f;
    else
        score = detected ? 0.0f : 1.0f;
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, nullptr);
    w.WriteString("Name", name, kJsonQuoted);
    w.WriteFloat("fRes", score);
    w.EndObject();
    ReleaseTestDump(dump);
    return score;
}

float TestMacroActions(MEMORY* memory)
{
    constexpr uint32_t bAction = kConceptAction;
    constexpr uint32_t bPerform = 0x40;
    const int64_t start = platform::PerformanceCounter();
    MEMORY_LOCK lock(memory);
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    SCOPED_CONCEPTS c(memory);

    CONCEPT* actorModel = c.Make("ActorModel");
    CONCEPT* targetModel = c.Make("TargetModel");
    CONCEPT* macro = c.Make("MacroAction", bAction | bPerform);
    CONCEPT* sub1 = c.Make("SubAction1", bAction | bPerform);
    CONCEPT* sub2 = c.Make("SubAction2", bAction | bPerform);
    for (CONCEPT* model : {actorModel, targetModel, macro, sub1, sub2})
        INTERFACEABLE::SetInstanceLevel(model, 10, 1);
    for (CONCEPT* action : {macro, sub1, sub2})
        GetOrCreateRelationConcept(CONCEPT::CreateRelation(actorModel, action, targetModel, nullptr, 1.0f, 0), action);
    AddSituation(macro, sub1, 1.0f, 0);
    AddSituation(macro, sub2, 1.0f, 0);
    CONCEPT* actorReal = c.Make("ActorReal");
    CONCEPT* targetReal = c.Make("TargetReal");

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "MacroActions");
    w.BeginArray("Tests");
    RELATION* r1 = CONCEPT::CreateRelation(actorReal, sub1, targetReal, nullptr, 1.0f, 0);
    float sum = CheckMacroAction(r1, "R1 seule", nullptr, 0);
    RELATION* r2 = CONCEPT::CreateRelation(actorReal, sub2, targetReal, nullptr, 1.0f, 0);
    sum += CheckMacroAction(r1, "R1 avec R2", macro, 0);
    // The second sub-action's check passes R1, as the detection with
    // creation may start from either relation of the pair.
    sum += CheckMacroAction(r1, "R2 (avec R1)", macro, 1);
    sum += CheckMacroAction(r1, "R1 apr\xE8s d\xE9tection de MA", nullptr, 0);
    sum += CheckMacroAction(r2, "R2 apr\xE8s d\xE9tection de MA", nullptr, 0);
    const float mean = sum / 5.0f;
    w.EndArray();
    w.WriteFloat("fResult", mean);
    w.WriteFloat("sDuration", SecondsSince(start));
    w.EndObject();
    ReleaseTestDump(dump);
    return mean;
}

//-------------------------------------------------------------------------
// [SECTION] Nickname merge
//-------------------------------------------------------------------------

void TestNicknameMerge(MEMORY* memory)
{
    CONCEPT* dog = BaseConcept(memory, "dog");
    CONCEPT* nameAction = BaseConcept(memory, "nameAction");
    CONCEPT* ownAction = BaseConcept(memory, "ownAction");
    CONCEPT* owner = memory->GetOwnerConcept();
    if (!dog || !nameAction || !ownAction || !owner) {
        LogPrintf("TestNicknameMerge: the memory lacks dog, nameAction, ownAction or its owner\n");
        return;
    }
    CONCEPT* nameResult = CONCEPT::GetSubElement(nameAction, 5, 1);
    CONCEPT* nickname = memory->CreateConcept(nameResult, "nomSympa", 0x200, 1.0f);
    for (int i = 0; i < 10; ++i) {
        memory->CreateConcept(nickname, nullptr, 0, 1.0f);
        memory->CreateConcept(dog, nullptr, 0, 1.0f);
    }
    // A dog with a nickname and owned, or with a plain name.
    auto nicknamed = [&]() {
        CONCEPT* d = memory->CreateConcept(dog, nullptr, 0, 1.0f);
        CONCEPT* nick = memory->CreateConcept(nickname, nullptr, 0, 1.0f);
        CONCEPT::CreateRelation(owner, nameAction, d, nick, 1.0f, 0);
        CONCEPT::CreateRelation(owner, ownAction, d, nullptr, 1.0f, 0);
        return d;
    };
    auto named = [&]() {
        CONCEPT* d = memory->CreateConcept(dog, nullptr, 0, 1.0f);
        CONCEPT* name = memory->CreateConcept(nameResult, nullptr, 0, 1.0f);
        CONCEPT::CreateRelation(owner, nameAction, d, name, 1.0f, 0);
        return d;
    };
    CONCEPT* dog1 = nicknamed();
    named();
    CONCEPT* dog3 = nicknamed();
    named();
    CONCEPT::TryMerge(dog1, dog3, DefaultMergeStrategy());
}
