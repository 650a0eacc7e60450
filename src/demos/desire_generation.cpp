// The desire-generation self-tests: each builds its event in the memory,
// hands the event's relation to the behaviour loop's two steps directly (on
// the caller's thread, outside the memory's update cycle) and compares the
// relation the agent comes to want with the one expected.
//
// Base concepts: "person", "apple", "eatAction", "commandToPerformAction",
// "nonLogicalAction", "sayNonLogicalAction"; a missing one fails its test
// with a log line naming it.
#include "demos/desire_generation.h"

#include "behaviour/behaviour_loop.h"
#include "core/log.h"
#include "core/test_dump.h"
#include "demos/base_concepts.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "platform/clock.h"

#include <cstdarg>
#include <initializer_list>

namespace {

// The base concepts named so, in order, into found; false (with a log line
// naming the first one missing) when one is absent.
bool NeededConcepts(MEMORY* memory, const char* test, std::initializer_list<const char*> names, CONCEPT** found)
{
    // The caller's array needs one slot per name. On failure the slots after the missing concept
    // are left unwritten, so callers must not read the array when the answer is false.
    for (const char* name : names) {
        *found = BaseConcept(memory, name);
        if (!*found++) {
            LogPrintf("%s: the memory has no concept %s\n", test, name);
            return false;
        }
    }
    return true;
}

} // namespace

CONCEPT* StampWithNewTime(MEMORY* memory, CONCEPT* first, ...)
{
    CONCEPT* timeParent = memory->GetAccessConcept(AX_time);
    if (!timeParent)
        return nullptr;
    // Made only once the parent is known, so a memory without it gains nothing. A null first
    // concept still gets a time made and returned, attached to nothing.
    CONCEPT* time = memory->CreateConcept(timeParent, nullptr, 0, 1.0f);
    va_list list;
    va_start(list, first);
    for (CONCEPT* node = first; node; node = va_arg(list, CONCEPT*))
        CONCEPT::AddTimePos(node, time, 1.0f, 0);
    va_end(list);
    return time;
}

// A null relation, a memory without a behaviour loop and a null expected record skip the loop but
// still write a record with 0, so a test that could not run shows up as failed.
float CheckDesire(RELATION* r, const RELATION_DATA_t* expected, const char* name)
{
    float result = 0.0f;
    MEMORY* memory = r ? INTERFACEABLE::GetMemory(r) : nullptr;
    if (memory && memory->behaviourLoop && expected) {
        BehaviourBegin(memory->behaviourLoop);
        RELATION* desire = RELATION::Cast(BehaviourProcess(memory->behaviourLoop, r));
        // The answer is the relation of wanting; what is wanted is its target, so the target is
        // what gets compared. A non-zero match score counts as a full 1.
        RELATION* desired = desire ? RELATION::Cast(desire->data.T) : nullptr;
        if (desired && desired->data.MatchScore(expected, 0) != 0.0f)
            result = 1.0f;
    }
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    // The record has no name of its own because it is an element of the "Tests" array that
    // DesireGeneration holds open.
    BeginTestRecord(&w, nullptr);
    w.WriteFloat("fRes", result);
    w.WriteString("Name", name, kJsonQuoted);
    w.EndObject();
    ReleaseTestDump(dump);
    return result;
}

float TestPerformAskedAction(MEMORY* memory)
{
    static const char* const kName = "PerformAskedAction";
    memory->SetBlockReason(2, "Test DESIRE_GEN::PerformAskedAction ");
    CONCEPT* base[4];
    CONCEPT* owner = memory->GetOwnerConcept();
    // NeededConcepts stands first so that base is filled, or the missing name logged, before the
    // owner is looked at.
    if (!NeededConcepts(memory, kName, {"person", "apple", "eatAction", "commandToPerformAction"}, base) || !owner)
        return CheckDesire(nullptr, nullptr, kName);
    CONCEPT *person = base[0], *apple = base[1], *eat = base[2], *command = base[3];
    CONCEPT* p = memory->CreateConcept(person, nullptr, 0, 1.0f);
    // The inner relation comes first: its concept c1 is the fourth member of the command, which
    // must exist before r2 can refer to it.
    RELATION* r1 = CONCEPT::CreateRelation(owner, eat, apple, nullptr, 1.0f, 0);
    CONCEPT* c1 = GetOrCreateRelationConcept(r1, nullptr);
    RELATION* r2 = CONCEPT::CreateRelation(p, command, owner, c1, 1.0f, 0x10);
    CONCEPT* c2 = GetOrCreateRelationConcept(r2, nullptr);
    // Both concepts get the same time. The end marker is cast because va_arg reads a CONCEPT
    // pointer; a null c1 would end the list before c2.
    StampWithNewTime(memory, c1, c2, static_cast<CONCEPT*>(nullptr));
    RELATION* expected = CONCEPT::GetDefiningRelation(c1);
    RELATION* processed = CONCEPT::GetDefiningRelation(c2);
    return CheckDesire(processed, expected ? &expected->data : nullptr, kName);
}

float TestInformNonLogicalEventAction(MEMORY* memory)
{
    static const char* const kName = "InformNonLogicalEventAction";
    memory->SetBlockReason(2, "Test DESIRE_GEN::InformNonLogicalEventAction ");
    CONCEPT* base[5];
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* sentence = memory->GetAccessConcept(AX_sentence);
    if (!NeededConcepts(memory, kName, {"person", "apple", "eatAction", "nonLogicalAction", "sayNonLogicalAction"}, base) ||
        !owner || !sentence)
        return CheckDesire(nullptr, nullptr, kName);
    CONCEPT *person = base[0], *apple = base[1], *eat = base[2], *nonLogical = base[3], *say = base[4];
    CONCEPT* p = memory->CreateConcept(person, nullptr, 0, 1.0f);
    RELATION* r = CONCEPT::CreateRelation(p, eat, apple, nullptr, 1.0f, 0x10);
    CONCEPT* c = GetOrCreateRelationConcept(r, nullptr);
    CONCEPT::AddParent(c, nonLogical, 1.0f, 0);
    // A local record that is only compared with the desire and never added to the memory. It has
    // to live until CheckDesire returns.
    const RELATION_DATA_t expected(owner, say, p, sentence, 1.0f, 0);
    return CheckDesire(CONCEPT::GetDefiningRelation(c), &expected, kName);
}

void DesireGeneration(MEMORY* memory)
{
    if (!memory)
        return;
    // Taken before the lock, so the duration includes any wait for it.
    const int64_t start = platform::PerformanceCounter();
    MEMORY_LOCK lock(memory);
    // A memory keeps its first block reason, so the reasons the two tests set later do not replace
    // this one.
    memory->SetBlockReason(2, "Test DesireGeneration");
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "DesireGeneration");
    w.BeginArray("Tests");
    // C++ leaves the order of these two calls open, so their records are told apart by "Name" and
    // not by position.
    const float sum = TestPerformAskedAction(memory) + TestInformNonLogicalEventAction(memory);
    w.EndArray();
    // One pass and one failure give 0.5.
    w.WriteFloat("fResult", sum / 2.0f);
    w.WriteFloat("sDuration", static_cast<float>(platform::PerformanceCounter() - start) /
                                  static_cast<float>(platform::PerformanceFrequency()));
    w.EndObject();
    ReleaseTestDump(dump);
}
