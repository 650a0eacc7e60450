// The fixed bench of sentence generation (see generation_test_bench.h).
//
// Notation of the rows below: Rel(S, L, T[, P]) is a relation of truth 1.0;
// Face(r) the concept that stands for relation r; Def(c) the relation that
// defines concept c; New(cls) a new unnamed concept under the class. The
// speaker is the agent (the memory's owner) and the listener Tobrel unless
// a row says otherwise.
//
// Index of this file:
// [SECTION] Named concepts
// [SECTION] The bench

#include "language/generation/generation_test_bench.h"

#include "core/crc32.h"
#include "core/log.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

namespace HLG2 {

//-------------------------------------------------------------------------
// [SECTION] Named concepts
//-------------------------------------------------------------------------

namespace {

// Every concept the rows find by name, checked before anything is made.
enum BENCH_NAME : int {
    BN_person, BN_vehicle, BN_pharmacy, BN_askAction, BN_informAction, BN_eatAction, BN_mushroom, BN_time,
    BN_movePosAction, BN_doctorPlace, BN_bread, BN_wantAction, BN_stopMovePosAction, BN_apple, BN_goalAction,
    BN_parkingAction, BN_suggestAction, BN_nowDO_NOT_USE, BN_leftPosAction, BN_rightPosAction, BN_parkingSpot,
    BN_smallAction, BN_frontAction, BN_sideSpot, BN_truck, BN_geoPosOverAction, BN_reasonAction,
    BN_geoPosAfterAction, BN_closeAction, BN_continueAction, BN_driveVehicleAction, BN_road, BN_findAction,
    BN_medicineTool, BN_stopAction, BN_buyAction, BN_street, BN_geoPosInsideAction, BN_warnAction, BN_detourAction,
    BN_needAction, BN_oppositionAction, BN_additionAction, BN_stage, BN_apologizeAction, BN_abilityAction,
    BN_disableParkingSpace, BN_arriveAction, BN_searchAction, BN_geoPosition, BN_hour14, BN_COUNT
};

constexpr const char* kBenchNames[BN_COUNT] = {
    "person", "vehicle", "pharmacy", "askAction", "informAction", "eatAction", "mushroom", "time",
    "movePosAction", "doctorPlace", "bread", "wantAction", "stopMovePosAction", "apple", "goalAction",
    "parkingAction", "suggestAction", "nowDO_NOT_USE", "leftPosAction", "rightPosAction", "parkingSpot",
    "smallAction", "frontAction", "sideSpot", "truck", "geoPosOverAction", "reasonAction",
    "geoPosAfterAction", "closeAction", "continueAction", "driveVehicleAction", "road", "findAction",
    "medicineTool", "stopAction", "buyAction", "street", "geoPosInsideAction", "warnAction", "detourAction",
    "needAction", "oppositionAction", "additionAction", "stage", "apologizeAction", "abilityAction",
    "disableParkingSpace", "arriveAction", "searchAction", "geoPosition", "14:hour",
};

// The well-known handles the rows use, with the names logged when one is missing.
struct BENCH_HANDLE {
    ACCESS_INDEX index;
    const char* name;
};
constexpr BENCH_HANDLE kBenchHandles[] = {
    {AX_geoPosAction, "geoPosAction"},     {AX_timePosAction, "timePosAction"},
    {AX_followAction, "followAction"},     {AX_performAction, "performAction"},
    {AX_situationAction, "situationAction"}, {AX_sayAction, "sayAction"},
    {AX_inheriteAction, "inheriteAction"}, {AX_timeAction, "timeAction"},
    {AX_whWord, "whWord"},
};

// Instance levels the rows give their samples.
constexpr int32_t kLevelHundred = 100;
constexpr int32_t kLevelThousand = 1000;
constexpr int32_t kLevelTenThousand = 10000;
// Relation record flag the rows set on what is said only as a situation.
constexpr uint32_t kBenchRecordFlag20 = 0x20;

struct BENCH {
    MEMORY* memory = nullptr;
    CONCEPT* named[BN_COUNT] = {};
    CONCEPT* owner = nullptr;
    CONCEPT* tobrel = nullptr;
    CONCEPT* command = nullptr;
    CONCEPT* geoTarget = nullptr;
    GENERATED_SENTENCE* kept = nullptr; // row 2's sentence

    CONCEPT* N(BENCH_NAME name) const { return named[name]; }
    CONCEPT* H(ACCESS_INDEX index) const { return memory->GetAccessConcept(index); }
    CONCEPT* New(CONCEPT* cls) const { return cls ? memory->CreateConcept(cls, nullptr, 0, 1.0f) : nullptr; }
    static RELATION* Rel(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p = nullptr,
                         float truth = 1.0f)
    {
        return s && l ? CONCEPT::CreateRelation(s, l, t, p, truth, 0) : nullptr;
    }
    static CONCEPT* Face(RELATION* relation) { return relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr; }
    static RELATION* Def(CONCEPT* node) { return node ? CONCEPT::GetDefiningRelation(node) : nullptr; }
    static void Level(INTERFACEABLE* element, int32_t level)
    {
        if (element)
            INTERFACEABLE::SetInstanceLevel(element, level, 1);
    }
    static void Pending(INTERFACEABLE* element)
    {
        if (element)
            INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(element), 1);
    }
    static void Flag20(RELATION* relation)
    {
        if (relation)
            relation->data.flags |= kBenchRecordFlag20;
    }

    // Says the relation, logs the sentence, and from row 2 on copies it
    // into row 2's sentence.
    void Say(int row, CONCEPT* act, RELATION* relation, uint32_t flags, CONCEPT* speaker = nullptr,
             CONCEPT* listener = nullptr)
    {
        GENERATED_SENTENCE* sentence =
            relation ? GenerateSentenceFromRel(act, relation, speaker ? speaker : owner, listener ? listener : tobrel,
                                               nullptr, flags, nullptr, nullptr)
                     : nullptr;
        LogPrintf("HLG2::TestGeneration %d: %s\n", row, sentence ? sentence->szText : "");
        if (row == 2)
            kept = sentence;
        else if (row > 2 && kept && sentence)
            kept->CopyStateFrom(sentence);
    }
};

// All named concepts and handles found; false, the first missing one
// logged, otherwise.
bool FindNamed(BENCH* b)
{
    for (int i = 0; i < BN_COUNT; ++i) {
        b->named[i] = b->memory->FindConceptByNameId(Crc32(kBenchNames[i]));
        if (!b->named[i]) {
            LogPrintf("HLG2::TestGeneration: no concept named \"%s\"\n", kBenchNames[i]);
            return false;
        }
    }
    for (const BENCH_HANDLE& handle : kBenchHandles)
        if (!b->H(handle.index)) {
            LogPrintf("HLG2::TestGeneration: no concept named \"%s\"\n", handle.name);
            return false;
        }
    b->owner = b->memory->GetOwnerConcept();
    b->command = b->memory->GetGrammarConcept(GX_commandToPerformAction);
    b->geoTarget = GetGeoPositionTarget(b->memory);
    const char* missing = !b->owner ? "the agent" : !b->command ? "commandToPerformAction"
                                                   : !b->geoTarget ? "the geo-position class" : nullptr;
    if (missing)
        LogPrintf("HLG2::TestGeneration: no concept named \"%s\"\n", missing);
    return !missing;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] The bench
//-------------------------------------------------------------------------

int TestGeneration(MEMORY* memory)
{
    if (!memory)
        return -1;
    memory->SetBlockReason(2, "HLG2::TestGeneration");
    BENCH b;
    b.memory = memory;
    if (!FindNamed(&b))
        return -1;
    CONCEPT* const person = b.N(BN_person);
    CONCEPT* const ask = b.N(BN_askAction);
    CONCEPT* const inform = b.N(BN_informAction);
    CONCEPT* const owner = b.owner;
    CONCEPT* const geoPos = b.H(AX_geoPosAction);
    CONCEPT* const timePos = b.H(AX_timePosAction);

    // The samples.
    b.tobrel = memory->CreateConcept(person, "Tobrel", 0, 1.0f);
    CONCEPT::AddWordForText(b.tobrel, "Tobrel");
    CONCEPT* ferant = memory->CreateConcept(person, "Ferant", 0, 1.0f);
    CONCEPT::AddWordForText(ferant, "Ferant");
    CONCEPT* tobrel = b.tobrel;
    CONCEPT* vehicle = b.New(b.N(BN_vehicle));
    b.New(CONCEPT::GetSubElement(geoPos, 2, 0));
    CONCEPT* groupSpeaker = memory->CreateConcept(person, "GroupSpeaker", 0, 1.0f);
    CONCEPT::AddParent(tobrel, groupSpeaker, 1.0f);
    CONCEPT::AddParent(owner, groupSpeaker, 1.0f);
    CONCEPT* ph0 = b.New(b.N(BN_pharmacy));

    // 1: a question about eating.
    RELATION* r1 = BENCH::Rel(owner, b.N(BN_eatAction), b.N(BN_mushroom));
    b.Say(1, ask, BENCH::Def(BENCH::Face(r1)), 0x6000);
    // 2: when it happens.
    CONCEPT* when = CreateWhWordConcept(memory, b.N(BN_time), 0);
    RELATION* r2 = BENCH::Rel(BENCH::Face(r1), timePos, when);
    b.Say(2, ask, BENCH::Def(BENCH::Face(r2)), 0x6000);
    // 3: Tobrel goes to the doctor's.
    RELATION* r3 = BENCH::Rel(tobrel, b.N(BN_movePosAction), b.N(BN_doctorPlace));
    b.Say(3, inform, BENCH::Def(BENCH::Face(r3)), 0x6000);
    // 4: someone wants the agent to eat bread, said by Tobrel to the agent.
    RELATION* r4 = BENCH::Rel(owner, b.N(BN_eatAction), b.N(BN_bread));
    RELATION* r4b = BENCH::Rel(person, b.N(BN_wantAction), BENCH::Face(r4));
    b.Say(4, inform, BENCH::Def(BENCH::Face(r4b)), 0x6000, tobrel, owner);
    // 5: stop, with eating an apple as its goal.
    RELATION* r5 = BENCH::Rel(tobrel, b.N(BN_stopMovePosAction), b.N(BN_movePosAction));
    RELATION* r5b = BENCH::Rel(tobrel, b.N(BN_eatAction), b.N(BN_apple));
    BENCH::Rel(BENCH::Face(r5b), b.N(BN_goalAction), BENCH::Face(r5));
    b.Say(5, b.command, BENCH::Def(BENCH::Face(r5)), 0x6000);
    // 6: a suggestion to park near a pharmacy, now.
    CONCEPT* ph1 = b.New(b.N(BN_pharmacy));
    CONCEPT* pharmacyPos = memory->CreateConcept(b.geoTarget, "Pharmacy12Pos", 0, 1.0f);
    CONCEPT* robotPos = memory->CreateConcept(b.geoTarget, "RobotPos", 0, 1.0f);
    BENCH::Rel(ph1, geoPos, pharmacyPos);
    BENCH::Rel(owner, geoPos, robotPos);
    RELATION* r6 = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    RELATION* r6b = BENCH::Rel(owner, b.N(BN_suggestAction), tobrel, BENCH::Face(r6));
    BENCH::Rel(BENCH::Face(r6), geoPos, pharmacyPos);
    BENCH::Rel(BENCH::Face(r6), timePos, b.N(BN_nowDO_NOT_USE));
    BENCH::Rel(ph1, b.N(BN_leftPosAction), robotPos);
    b.Say(6, inform, BENCH::Def(BENCH::Face(r6b)), 0xa000);
    // 7: the same at a pharmacy on the agent's right.
    CONCEPT* ph2 = b.New(b.N(BN_pharmacy));
    RELATION* r7 = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    RELATION* r7b = BENCH::Rel(owner, b.N(BN_suggestAction), tobrel, BENCH::Face(r7));
    BENCH::Rel(BENCH::Face(r7), geoPos, ph2);
    BENCH::Rel(BENCH::Face(r7), timePos, b.N(BN_nowDO_NOT_USE));
    BENCH::Rel(ph2, b.N(BN_rightPosAction), owner);
    b.Say(7, inform, BENCH::Def(BENCH::Face(r7b)), 0xa000);
    // 8: a small parking spot in front of a pharmacy.
    CONCEPT* ps1 = b.New(b.N(BN_parkingSpot));
    CONCEPT* ph3 = b.New(b.N(BN_pharmacy));
    RELATION* r8 = BENCH::Rel(ps1, b.N(BN_smallAction), b.N(BN_parkingAction));
    BENCH::Level(BENCH::Rel(ps1, b.N(BN_frontAction), ph3), kLevelTenThousand);
    BENCH::Rel(ph3, b.N(BN_leftPosAction), owner);
    b.Say(8, inform, BENCH::Def(BENCH::Face(r8)), 0x8010);
    // 9: parking over a side spot.
    CONCEPT* ps2 = b.New(b.N(BN_parkingSpot));
    CONCEPT* sideSpot = b.New(b.N(BN_sideSpot));
    b.New(b.N(BN_truck));
    RELATION* r9 = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    BENCH::Rel(BENCH::Face(r9), b.N(BN_geoPosOverAction), sideSpot);
    b.Say(9, inform, r9, 0x8000);
    // 10: the same, for the reason that the spot is small.
    b.New(b.N(BN_parkingSpot));
    RELATION* r10 = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    BENCH::Rel(BENCH::Face(r10), b.N(BN_geoPosOverAction), sideSpot);
    RELATION* r10b = BENCH::Rel(ps2, b.N(BN_smallAction), vehicle);
    BENCH::Rel(BENCH::Face(r10b), b.N(BN_leftPosAction), owner);
    BENCH::Rel(BENCH::Face(r10), b.N(BN_reasonAction), BENCH::Face(r10b));
    b.Say(10, inform, r10, 0x4000);
    // 11: a pharmacy after a truck.
    CONCEPT* ph4 = b.New(b.N(BN_pharmacy));
    CONCEPT* truck = b.New(b.N(BN_truck));
    BENCH::Pending(truck);
    RELATION* r11 = BENCH::Rel(ph4, b.N(BN_geoPosAfterAction), truck);
    BENCH::Level(BENCH::Rel(ph4, b.N(BN_rightPosAction), owner), kLevelTenThousand);
    b.Say(11, inform, BENCH::Def(BENCH::Face(r11)), 0x8200);
    // 12: a closed pharmacy.
    CONCEPT* ph5 = b.New(b.N(BN_pharmacy));
    RELATION* r12 = CONCEPT::AddParent(ph5, CONCEPT::GetSubElement(b.N(BN_closeAction), 2, 0), 1.0f);
    BENCH::Level(BENCH::Rel(ph5, b.N(BN_leftPosAction), owner), kLevelTenThousand);
    b.Say(12, inform, BENCH::Def(BENCH::Face(r12)), 0x8010);
    // 13: the agent goes on driving.
    RELATION* r13 = BENCH::Rel(owner, b.N(BN_continueAction), b.N(BN_driveVehicleAction));
    b.Say(13, inform, BENCH::Def(BENCH::Face(r13)), 0);
    // 14: the agent finds the pharmacy on a road.
    CONCEPT* rd1 = b.New(b.N(BN_road));
    RELATION* r14 = BENCH::Rel(owner, b.N(BN_findAction), ph0);
    BENCH::Rel(BENCH::Face(r14), b.N(BN_geoPosOverAction), rd1);
    b.Say(14, inform, BENCH::Def(BENCH::Face(r14)), 0x4000);
    // 15: Tobrel does not want to stop; buying medicine is the goal of stopping.
    CONCEPT* medicine = b.New(b.N(BN_medicineTool));
    BENCH::Level(medicine, kLevelHundred);
    RELATION* r15 = BENCH::Rel(tobrel, b.N(BN_stopAction), vehicle);
    RELATION* r15b = BENCH::Rel(tobrel, b.N(BN_wantAction), BENCH::Face(r15), nullptr, 0.0f);
    RELATION* r15c = BENCH::Rel(tobrel, b.N(BN_buyAction), medicine);
    BENCH::Rel(BENCH::Face(r15c), b.N(BN_goalAction), BENCH::Face(r15));
    b.Say(15, inform, BENCH::Def(BENCH::Face(r15b)), 0x6000);
    // 16: a closed pharmacy in a street.
    CONCEPT* ph6 = b.New(b.N(BN_pharmacy));
    BENCH::Level(ph6, kLevelHundred);
    CONCEPT* street = b.New(b.N(BN_street));
    RELATION* r16 = CONCEPT::AddParent(ph6, CONCEPT::GetSubElement(b.N(BN_closeAction), 2, 0), 1.0f);
    BENCH::Level(BENCH::Rel(BENCH::Face(r16), b.N(BN_geoPosInsideAction), street), kLevelThousand);
    b.Say(16, inform, BENCH::Def(BENCH::Face(r16)), 0x8000);
    // 17: a warning followed by the agent being at the pharmacy.
    RELATION* r17 = BENCH::Rel(owner, geoPos, ph0);
    RELATION* r17b = BENCH::Rel(owner, b.N(BN_warnAction), tobrel);
    BENCH::Rel(BENCH::Face(r17b), b.H(AX_followAction), BENCH::Face(r17));
    BENCH::Flag20(r17b);
    BENCH::Flag20(r17);
    b.Say(17, inform, BENCH::Def(BENCH::Face(r17b)), 0x6000);
    // 18: finding a pharmacy on a road, against a detour Tobrel needs.
    CONCEPT* ph7 = b.New(b.N(BN_pharmacy));
    b.New(CONCEPT::GetSubElement(b.N(BN_detourAction), 2, 0));
    CONCEPT* rd2 = b.New(b.N(BN_road));
    RELATION* r18 = BENCH::Rel(owner, b.N(BN_findAction), ph7);
    BENCH::Rel(BENCH::Face(r18), b.N(BN_geoPosOverAction), rd2);
    CONCEPT* detour = b.New(CONCEPT::GetSubElement(b.N(BN_detourAction), 5, 1));
    RELATION* r18b = BENCH::Rel(tobrel, b.H(AX_performAction), detour);
    RELATION* r18c = BENCH::Rel(tobrel, b.N(BN_needAction), BENCH::Face(r18b));
    BENCH::Rel(BENCH::Face(r18), b.N(BN_oppositionAction), BENCH::Face(r18c));
    BENCH::Level(BENCH::Rel(BENCH::Face(r18b), b.H(AX_timeAction), memory->CreateDuration(5)), kLevelTenThousand);
    CONCEPT* stage = b.New(b.N(BN_stage));
    BENCH::Pending(stage);
    RELATION* r18d = BENCH::Rel(owner, b.N(BN_additionAction), rd1, stage);
    RELATION* r18e = BENCH::Rel(tobrel, b.N(BN_wantAction), BENCH::Face(r18d), nullptr, 0.0f);
    AddSituation(BENCH::Face(r18), BENCH::Face(r18e), 1.0f, 0);
    b.Say(18, inform, BENCH::Def(BENCH::Face(r18)), 0x6000);
    // 19: an apology: the speakers cannot go to the pharmacy.
    CONCEPT* ph8 = b.New(b.N(BN_pharmacy));
    RELATION* r19 = BENCH::Rel(owner, b.N(BN_apologizeAction), owner);
    RELATION* r19b = BENCH::Rel(groupSpeaker, b.N(BN_movePosAction), ph8);
    RELATION* r19c = BENCH::Rel(groupSpeaker, b.N(BN_abilityAction), BENCH::Face(r19b), nullptr, -1.0f);
    BENCH::Flag20(r19c);
    BENCH::Rel(BENCH::Face(r19), b.N(BN_reasonAction), BENCH::Face(r19c));
    b.Say(19, inform, BENCH::Def(BENCH::Face(r19)), 0x4000);
    // 20: an apology in the situation of a pharmacy off the road.
    CONCEPT* ph9 = b.New(b.N(BN_pharmacy));
    BENCH::Level(ph9, kLevelHundred);
    CONCEPT* rd3 = b.New(b.N(BN_road));
    RELATION* r20 = BENCH::Rel(owner, b.N(BN_apologizeAction), owner);
    RELATION* r20b = BENCH::Rel(ph9, b.N(BN_geoPosOverAction), rd3, nullptr, -1.0f);
    AddSituation(BENCH::Face(r20), BENCH::Face(r20b), 1.0f, 0);
    b.Say(20, inform, BENCH::Def(BENCH::Face(r20)), 0x4000);
    // 21 and 22: parking on a space for the disabled, which the agent cannot do.
    CONCEPT* dps = b.New(b.N(BN_disableParkingSpace));
    BENCH::Pending(dps);
    RELATION* r21 = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    RELATION* r21b = BENCH::Rel(tobrel, b.N(BN_wantAction), BENCH::Face(r21));
    BENCH::Rel(BENCH::Face(r21), geoPos, dps);
    RELATION* r21c = BENCH::Rel(owner, b.N(BN_parkingAction), vehicle);
    BENCH::Rel(BENCH::Face(r21c), geoPos, dps);
    RELATION* r21d = BENCH::Rel(dps, b.H(AX_inheriteAction), b.N(BN_disableParkingSpace));
    RELATION* r21e = BENCH::Rel(owner, b.N(BN_abilityAction), BENCH::Face(r21c), nullptr, -1.0f);
    AddSituation(BENCH::Face(r21e), BENCH::Face(r21d), 1.0f, 0);
    b.Say(21, inform, BENCH::Def(BENCH::Face(r21b)), 0x4000, tobrel, owner);
    b.Say(22, inform, BENCH::Def(BENCH::Face(r21e)), 0x4000);
    // 23: the speakers arrive at a pharmacy.
    CONCEPT* ph10 = b.New(b.N(BN_pharmacy));
    RELATION* r23 = BENCH::Rel(groupSpeaker, b.N(BN_arriveAction), ph10);
    b.Say(23, inform, BENCH::Def(BENCH::Face(r23)), 0x4000);
    // 24: the agent looks for a parking spot.
    CONCEPT* ps3 = b.New(b.N(BN_parkingSpot));
    RELATION* r24 = BENCH::Rel(owner, b.N(BN_searchAction), ps3);
    b.Say(24, inform, BENCH::Def(BENCH::Face(r24)), 0x4000);
    // 25: Tobrel told the agent where it needs to go.
    CONCEPT* where = b.New(b.N(BN_geoPosition));
    CONCEPT::AddParent(where, b.H(AX_whWord), 1.0f);
    RELATION* r25 = BENCH::Rel(owner, b.N(BN_movePosAction), where);
    RELATION* r25b = BENCH::Rel(owner, b.N(BN_needAction), BENCH::Face(r25));
    RELATION* r25c = BENCH::Rel(tobrel, b.H(AX_sayAction), owner, BENCH::Face(r25b));
    b.Say(25, inform, BENCH::Def(BENCH::Face(r25c)), 0x6000);
    // 26: a warning that the speakers cannot be at the doctor's at two.
    CONCEPT* dp = b.New(b.N(BN_doctorPlace));
    RELATION* r26 = BENCH::Rel(groupSpeaker, geoPos, dp);
    RELATION* r26b = BENCH::Rel(groupSpeaker, b.N(BN_abilityAction), BENCH::Face(r26), nullptr, -1.0f);
    CONCEPT::AddTimePos(BENCH::Face(r26), b.N(BN_hour14), 1.0f);
    RELATION* r26c = BENCH::Rel(owner, b.N(BN_warnAction), tobrel);
    AddSituation(BENCH::Face(r26c), BENCH::Face(r26b), 1.0f, 0);
    b.Say(26, inform, BENCH::Def(BENCH::Face(r26c)), 0x6000);
    return 0;
}

} // namespace HLG2
