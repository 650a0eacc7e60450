// The relation-semantics suite: twelve walk checks and the runner.
//
// Every test builds its fixture of scoped concepts inside a
// MEMORY_MODIFICATOR_CHECKER, so nothing of it reaches the memory's tables;
// each check is one TestExpectedRelations record named after its test. In
// the expected lists an inherited expectation of 1 (I below) marks a
// relation that the walk must reach through another element than the one
// walked. Links: the memory's well-known inheriteAction, geoPosAction,
// timePosAction, situationAction and followAction.
//
// Index of this file:
// [SECTION] Fixture helpers
// [SECTION] Inheritance, state and perform
// [SECTION] Situations, follows and positions
// [SECTION] Runner
#include "demos/relation_suite.h"

#include "core/test_dump.h"
#include "demos/relation_checker.h"
#include "demos/scoped_concepts.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/update_deadline.h"
#include "platform/clock.h"

#include <initializer_list>
#include <vector>

namespace RELATIONS_V2_1 {

namespace {

//-------------------------------------------------------------------------
// [SECTION] Fixture helpers
//-------------------------------------------------------------------------

constexpr uint32_t bAction = kConceptAction;
constexpr uint32_t bPerform = 0x40;
// A concept flag, given to a concept when it is made. The literal 0x80 that many fixtures pass to
// Rel, IsA or AddSituation goes into a relation call instead and is not this flag.
constexpr uint32_t bState = 0x80;
constexpr uint32_t bLocked = kConceptFrozen;
constexpr int32_t I = 1; // inherited expectation

// The links of the tables, resolved once per test.
struct LINKS {
    // These concepts belong to the memory and are only borrowed here; the fixtures link to them
    // but neither make nor destroy them.
    CONCEPT* inh;
    CONCEPT* geo;
    CONCEPT* time;
    CONCEPT* sit;
    CONCEPT* fol;
    explicit LINKS(MEMORY* memory)
        : inh(memory->GetAccessConcept(AX_inheriteAction)), geo(memory->GetAccessConcept(AX_geoPosAction)),
          time(memory->GetAccessConcept(AX_timePosAction)), sit(memory->GetAccessConcept(AX_situationAction)),
          fol(memory->GetAccessConcept(AX_followAction))
    {
    }
};

// One test's scope: the guard first, the concepts after it (destroyed first).
struct SCOPE {
    // Members are destroyed in reverse order of declaration. Swapping these two would make the
    // guard compare the tables before the cleanup of the concepts had run.
    MEMORY_MODIFICATOR_CHECKER checker;
    SCOPED_CONCEPTS concepts;
    explicit SCOPE(MEMORY* memory) : checker(memory), concepts(memory) {}
    CONCEPT* operator()(const char* name, uint32_t flags = 0) { return concepts.Make(name, flags); }
};

// Leaves the fourth end null, as the expected records do, so a relation made here can equal one
// built by E from the same three concepts.
RELATION* Rel(CONCEPT* s, CONCEPT* l, CONCEPT* t, float truth = 1.0f, int32_t flags = 0)
{
    return CONCEPT::CreateRelation(s, l, t, nullptr, truth, flags);
}

// Creates a parent relation. It is not the question that CONCEPT::IsA answers, although the call
// looks alike.
RELATION* IsA(CONCEPT* child, CONCEPT* parent, int32_t flags = 0)
{
    return CONCEPT::AddParent(child, parent, 1.0f, flags);
}

// Takes the inherited mark before the truth, the reverse of the EXPECTED_RELATION_t constructor,
// because most lists need only the mark. A negative relation therefore spells out both, as in E(A,
// B, C, 0, -1.0f).
EXPECTED_RELATION_t E(CONCEPT* s, CONCEPT* l, CONCEPT* t, int32_t inherited = 0, float truth = 1.0f)
{
    return EXPECTED_RELATION_t(s, l, t, truth, inherited);
}

// Takes the count from the list itself, so the two cannot drift apart. The limit of 64
// expectations still applies: a longer list scores 0 without a walk.
float Check(CONCEPT* node, std::initializer_list<EXPECTED_RELATION_t> expected, const char* name)
{
    const std::vector<EXPECTED_RELATION_t> list(expected);
    return TestExpectedRelations(node, list.data(), static_cast<int32_t>(list.size()), name);
}

// The tests put their Check calls directly in the braces. A braced list is evaluated from left to
// right, so the records reach the dump in the order written. An empty list gives 0 instead of a
// division by zero.
float Mean(std::initializer_list<float> scores)
{
    float sum = 0.0f;
    for (float s : scores)
        sum += s;
    return scores.size() ? sum / static_cast<float>(scores.size()) : 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Inheritance, state and perform
//-------------------------------------------------------------------------

float TestStateLegacy(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestStateLegacy";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* A = c("A");
    CONCEPT* B = c("B");
    CONCEPT* C = c("C");
    CONCEPT* A_ = c("A_");
    CONCEPT* B_ = c("B_");
    CONCEPT* C_ = c("C_");
    CONCEPT* PA = c("ParentA");
    CONCEPT* PB = c("ParentB");
    CONCEPT* PC = c("ParentC");
    CONCEPT* S1 = c("State1", bAction | bState | bLocked);
    CONCEPT* S1p = c("State1'", bAction | bState | bLocked);
    IsA(A_, A);
    IsA(A, PA);
    IsA(B_, B);
    IsA(B, PB);
    IsA(C_, C);
    IsA(C, PC);
    IsA(S1p, S1);
    // The two states form a chain, A to B by State1 and B to C by State1', whose parent is State1.
    // The relation from A to C is created nowhere, yet the lists expect it, and with the narrower
    // link State1'.
    Rel(A, S1, B);
    Rel(B, S1p, C);
    return Mean({
        Check(PA, {E(A, k.inh, PA), E(A_, k.inh, PA)}, kName),
        Check(PB, {E(B, k.inh, PB), E(B_, k.inh, PB)}, kName),
        Check(PC, {E(C, k.inh, PC), E(C_, k.inh, PC)}, kName),
        Check(A, {E(A, k.inh, PA), E(A_, k.inh, A), E(A, S1, B), E(A, S1, B_, I), E(A, S1p, C), E(A, S1p, C_, I)}, kName),
        Check(B, {E(B, k.inh, PB), E(B_, k.inh, B), E(A_, S1, B, I), E(A, S1, B), E(B, S1p, C), E(B, S1p, C_, I)}, kName),
        Check(C, {E(C, k.inh, PC), E(C_, k.inh, C), E(A, S1p, C), E(A_, S1p, C, I), E(B, S1p, C), E(B_, S1p, C, I)}, kName),
        Check(A_, {E(A_, k.inh, A), E(A_, k.inh, PA), E(A_, S1, B), E(A_, S1, B_, I), E(A_, S1p, C), E(A_, S1p, C_, I)},
              kName),
        Check(B_, {E(B_, k.inh, PB), E(B_, k.inh, B), E(A, S1, B_), E(A_, S1, B_, I), E(B_, S1p, C), E(B_, S1p, C_, I)},
              kName),
        Check(C_, {E(C_, k.inh, PC), E(C_, k.inh, C), E(A, S1p, C_), E(A_, S1p, C_, I), E(B, S1p, C_), E(B_, S1p, C_, I)},
              kName),
    });
}

float TestPerformLegacy(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestPerformLegacy";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* A = c("A");
    CONCEPT* B = c("B", bAction | bLocked);
    CONCEPT* Bp = c("B'");
    CONCEPT* Bsub = c("Bsub");
    CONCEPT* P = c("P");
    CONCEPT* T = c("T");
    CONCEPT* Perform = c("Perform", bAction | bPerform | bLocked);
    Rel(A, Perform, B, 1.0f, 0x80);
    IsA(Bp, B, 0x80);
    // Place and time are attached to the performed link and not to A or B. The checks expect them
    // on A and on B all the same, so they must pass from the link to both ends.
    CONCEPT::AddGeoPos(Perform, P, 1.0f, 0x80);
    CONCEPT::AddTimePos(Perform, T, 1.0f, 0x80);
    AddSituation(B, Bsub, 1.0f, 0x80);
    const float first =
        Check(A, {E(A, Perform, B), E(A, Perform, Bp, I), E(A, Perform, Bsub), E(A, k.geo, P)}, kName);
    // The only change between the first two checks. While A is no action it is expected to take
    // the place P but not the time T; with the flag set, T joins the list. The first check must
    // therefore run before this line.
    A->conceptFlags |= bAction;
    const float second =
        Check(A, {E(A, Perform, B), E(A, Perform, Bp, I), E(A, Perform, Bsub), E(A, k.geo, P), E(A, k.time, T)}, kName);
    // The same fixture walked from the target's side: B takes the place and time of the link, and
    // keeps A as the one who performs it.
    const float third =
        Check(B, {E(A, Perform, B), E(B, k.sit, Bsub), E(B, k.geo, P), E(B, k.time, T), E(Bp, k.inh, B)}, kName);
    return Mean({first, second, third});
}

float TestInheriteLegacy(MEMORY* memory)
{
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* A = c("A");
    CONCEPT* B = c("B");
    CONCEPT* C = c("C");
    CONCEPT* D = c("D");
    CONCEPT* XXX = c("XXX", bAction | bLocked);
    // A has no relation but this one. B stands once as source and once as target below, so the
    // check shows that A replaces its parent at either end: (B, XXX, C) becomes (A, XXX, C) and
    // (D, XXX, B) becomes (D, XXX, A).
    IsA(A, B);
    Rel(B, XXX, C);
    Rel(D, XXX, B);
    B->conceptFlags |= bAction;
    return Check(A, {E(A, k.inh, B), E(A, XXX, C), E(D, XXX, A)}, "RELATIONS_V2_1::TestInheriteLegacy");
}

float TestConsequences(MEMORY* memory)
{
    SCOPE c(memory);
    CONCEPT* R = c("Resulte de", bAction | bState);
    CONCEPT* Cause = c("Cause");
    CONCEPT* Csq = c("Consequence");
    CONCEPT* CsqSuite = c("Consequence(suite)'");
    CONCEPT* Csq1 = c("Consequence'");
    CONCEPT* Csq1Suite = c("Consequence'(suite)");
    CONCEPT* Csq2 = c("Consequence''");
    CONCEPT* Other = c("OtherCause");
    CONCEPT* Trap = c("ParentBoobyTrap");
    Rel(Csq, R, Cause);
    // OtherCause and the parent added next are there to stay out of the result: a walk from Cause
    // must not cross over to another cause of the same consequence, nor climb to what the
    // consequence inherits from.
    Rel(Csq, R, Other);
    IsA(Csq, Trap);
    Rel(CsqSuite, R, Csq);
    IsA(Csq1, Csq);
    Rel(Csq1Suite, R, Csq1);
    IsA(Csq2, Csq1);
    // Two mechanisms meet here. The chain gives Consequence(suite)' the cause of its own cause,
    // with mark 0. Inheritance gives the descendants Consequence' and Consequence'' the same
    // cause, with mark I, and the follow-up of Consequence' is reached through both.
    return Check(Cause,
                 {E(Csq, R, Cause), E(Csq1, R, Cause, I), E(CsqSuite, R, Cause), E(Csq1Suite, R, Cause, I),
                  E(Csq2, R, Cause, I)},
                 "RELATIONS_V2_1::TestConsequences");
}

float TestOverride(MEMORY* memory)
{
    // The deadline is restored after the fixture is gone.
    const int64_t savedDeadline = memory->updateDeadline;
    // Lifts the deadline for the whole fixture, so that the duplicate removal below does not run
    // under whatever limit the memory had at the time.
    memory->updateDeadline = kNoUpdateDeadline;
    float score = 0.0f;
    {
        LINKS k(memory);
        SCOPE c(memory);
        CONCEPT* A = c("A");
        CONCEPT* B = c("B");
        CONCEPT* C = c("C");
        CONCEPT* D = c("D");
        IsA(C, D);
        IsA(B, C);
        IsA(A, B);
        // A walk normally yields distant parents too: TestStateLegacy expects both A and ParentA
        // from A_. After these two calls the walk from A must give its direct parent B alone,
        // without C or D.
        CONCEPT::RemoveDuplicateRelations(A, 1);
        CONCEPT::RemoveDuplicateRelations(B, 1);
        score = Check(A, {E(A, k.inh, B)}, "RELATIONS_V2_1::TestOverride");
    }
    memory->updateDeadline = savedDeadline;
    return score;
}

// Four scopes: the target of a perform passes to the target's descendants,
// with its sign, never to a sibling.
float TestTargetLegacyWithPerform(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestTargetLegacyWithPerform";
    float scores[4] = {};
    // The same fixture with truth 1 and then -1. Each pass has its own scope, so the second starts
    // without the concepts of the first.
    for (int signCase = 0; signCase < 2; ++signCase) {
        const float truth = signCase == 0 ? 1.0f : -1.0f;
        SCOPE c(memory);
        CONCEPT* A = c("A");
        CONCEPT* B = c("B", bAction | bPerform);
        CONCEPT* C = c("C");
        CONCEPT* C1 = c("C'");
        CONCEPT* C2 = c("C''");
        // The relation also gets a concept of its own before the target has any descendants. C'
        // and C'' are attached afterwards, so they must be picked up although the relation is
        // older than they are.
        GetOrCreateRelationConcept(Rel(A, B, C, truth), B);
        IsA(C1, C);
        IsA(C2, C1);
        scores[signCase] = Check(A, {E(A, B, C, 0, truth), E(A, B, C1, I, truth), E(A, B, C2, I, truth)}, kName);
    }
    {
        SCOPE c(memory);
        CONCEPT* A = c("A");
        CONCEPT* B = c("B", bAction | bPerform);
        CONCEPT* C = c("C");
        CONCEPT* C1 = c("C'");
        CONCEPT* C12 = c("C'2");
        GetOrCreateRelationConcept(Rel(A, B, C12, -1.0f), B);
        IsA(C1, C);
        IsA(C12, C);
        // The negative relation aims at one child. One expectation is enough to prove two limits,
        // since the parent C or the sibling C' would each arrive as an extra find and lower the
        // score.
        scores[2] = Check(A, {E(A, B, C12, 0, -1.0f)}, kName);
    }
    {
        SCOPE c(memory);
        CONCEPT* A = c("A");
        CONCEPT* B1 = c("B1", bAction | bPerform);
        CONCEPT* B2 = c("B2", bAction | bPerform);
        CONCEPT* C = c("C");
        CONCEPT* C1 = c("C'");
        // Two links with the same target, to check that one does not hide the other: two
        // relations, each with the target C and its child C', make four expectations.
        GetOrCreateRelationConcept(Rel(A, B1, C, -1.0f), B1);
        GetOrCreateRelationConcept(Rel(A, B2, C, -1.0f), B2);
        IsA(C1, C);
        scores[3] = Check(A,
                          {E(A, B1, C, 0, -1.0f), E(A, B2, C, 0, -1.0f), E(A, B1, C1, I, -1.0f), E(A, B2, C1, I, -1.0f)},
                          kName);
    }
    return Mean({scores[0], scores[1], scores[2], scores[3]});
}

float TestLegacy2(MEMORY* memory)
{
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* Objets = c("Objets");
    CONCEPT* Objet1 = c("Objet1");
    CONCEPT* Objet2 = c("Objet2");
    CONCEPT* Place = c("EndroitDObjet1");
    IsA(Objet1, Objets);
    IsA(Objet2, Objets);
    CONCEPT::AddGeoPos(Objet1, Place, 1.0f, 0);
    // The place of Objet1 must not climb to its parent. If it did, two of two would be found with
    // one extra, and the score would be 1 * (1 - 1/3), about 0.67.
    return Check(Objets, {E(Objet1, k.inh, Objets), E(Objet2, k.inh, Objets)}, "RELATIONS_V2_1::TestLegacy2");
}

float TestModalitySituation(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestModalitySituation";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* LensGens = c("LensGens");
    CONCEPT* Je = c("Je");
    CONCEPT* Veux = c("Veux", bAction | bPerform | bLocked);
    CONCEPT* FaireAB = c("FaireAB", bAction | bPerform | bLocked);
    CONCEPT* A = c("A", bAction | bPerform | bLocked);
    CONCEPT* B = c("B", bAction | bPerform | bLocked);
    CONCEPT* C = c("C");
    // The handle is kept because the second check changes the truth of this relation in place.
    RELATION* wants = Rel(LensGens, Veux, FaireAB);
    Rel(LensGens, A, C);
    Rel(LensGens, B, C);
    IsA(Je, LensGens, 0x80);
    AddSituation(FaireAB, A, 1.0f, 0x80);
    AddSituation(FaireAB, B, 1.0f, 0x80);
    // Je owns nothing but its parent. It must take over what LensGens wants, and the wish for
    // FaireAB must extend to the two situations it contains, A and B.
    const float first = Check(Je,
                              {E(Je, k.inh, LensGens), E(Je, Veux, FaireAB), E(Je, Veux, A), E(Je, Veux, B), E(Je, A, C),
                               E(Je, B, C)},
                              kName);
    // Turns one stored relation negative. The three expected relations that come from it turn to
    // -1 as well, while (Je, A, C) and (Je, B, C) rest on relations of their own and stay at 1.
    // The two checks differ in nothing else.
    if (wants)
        wants->data.SetTruthPropagated(-1.0f);
    const float second = Check(Je,
                               {E(Je, k.inh, LensGens), E(Je, Veux, FaireAB, 0, -1.0f), E(Je, Veux, A, 0, -1.0f),
                                E(Je, Veux, B, 0, -1.0f), E(Je, A, C), E(Je, B, C)},
                               kName);
    return Mean({first, second});
}

//-------------------------------------------------------------------------
// [SECTION] Situations, follows and positions
//-------------------------------------------------------------------------

float TestSituationLegacy(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestSituationLegacy";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* A = c("A", bAction);
    CONCEPT* B = c("B", bAction);
    CONCEPT* C = c("C", bAction);
    CONCEPT* P = c("P");
    CONCEPT* T = c("T");
    CONCEPT* F = c("F", bAction);
    // A contains B and B contains C, and the follower, place and time are given to A alone. Seen
    // from A the containment must reach through to C; seen from B, the three attachments of A must
    // appear as B's own.
    AddSituation(A, B, 1.0f, 0x80);
    AddSituation(B, C, 1.0f, 0x80);
    AddFollower(A, F, 1.0f, 0x80);
    CONCEPT::AddGeoPos(A, P, 1.0f, 0x80);
    CONCEPT::AddTimePos(A, T, 1.0f, 0x80);
    return Mean({
        Check(A, {E(A, k.sit, B), E(A, k.sit, C), E(A, k.geo, P), E(A, k.time, T), E(A, k.fol, F)}, kName),
        Check(B, {E(A, k.sit, B), E(B, k.sit, C), E(B, k.geo, P), E(B, k.time, T), E(B, k.fol, F)}, kName),
    });
}

float TestLoops(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestLoops";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* A = c("A");
    CONCEPT* B = c("B");
    CONCEPT* C = c("C");
    CONCEPT* D = c("D");
    AddFollower(A, B, 1.0f, 0x80);
    AddFollower(B, C, 1.0f, 0x80);
    AddFollower(C, D, 1.0f, 0x80);
    // Closes the ring A, B, C, D, A. TestExpectedRelations puts no cap on its loop, so the walk
    // itself has to notice the ring and stop.
    AddFollower(D, A, 1.0f, 0x80);
    // The loop relation of the walked concept is expected twice.
    return Mean({
        Check(A,
              {E(A, k.fol, B), E(A, k.fol, C), E(A, k.fol, D), E(B, k.fol, A), E(C, k.fol, A), E(D, k.fol, A),
               E(A, k.fol, A), E(A, k.fol, A)},
              kName),
        Check(B,
              {E(B, k.fol, C), E(B, k.fol, D), E(B, k.fol, A), E(A, k.fol, B), E(C, k.fol, B), E(D, k.fol, B),
               E(B, k.fol, B), E(B, k.fol, B)},
              kName),
    });
}

float TestSituation(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestSituation";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* Manger = c("MangerSonPetitDej", bAction | bPerform);
    CONCEPT* JeMange = c("JeMangeMonPetitDej");
    CONCEPT* JeVis = c("JeVisMaVie", bAction | bPerform);
    CONCEPT* JeBois = c("JeBoisDuLait", bAction | bPerform);
    CONCEPT* Tartiner = c("TartinerDuBeurre");
    CONCEPT* CeMatin = c("CeMatin");
    // Makes the bridge for the first check. Tartiner belongs to the general breakfast, and only
    // through its child JeMange is it tied to JeVis and to the morning, which is why those three
    // expectations carry I.
    IsA(JeMange, Manger, 0x80);
    AddSituation(Manger, Tartiner, 1.0f, 0x80);
    CONCEPT::AddTimePos(JeVis, CeMatin, 1.0f, 0x80);
    AddSituation(JeVis, JeMange, 1.0f, 0x80);
    AddSituation(JeMange, JeBois, 1.0f, 0x80);
    // From JeBois the same upward path needs no inheritance, as it is contained in JeMange and
    // that in JeVis; its expectations are all unmarked, the time of JeVis included.
    return Mean({
        Check(Tartiner,
              {E(Manger, k.sit, Tartiner), E(JeMange, k.sit, Tartiner, I), E(JeVis, k.sit, Tartiner, I),
               E(Tartiner, k.time, CeMatin, I)},
              kName),
        Check(JeBois, {E(JeVis, k.sit, JeBois), E(JeMange, k.sit, JeBois), E(JeBois, k.time, CeMatin)}, kName),
    });
}

float TestGeoPosUnisens(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestGeoPosUnisens";
    LINKS k(memory);
    SCOPE c(memory);
    CONCEPT* Generique = c("ActionGenerique", bAction | bPerform);
    CONCEPT* Specifique = c("ActionSpecifique", bAction | bPerform);
    CONCEPT* Position = c("PositonLambda");
    IsA(Specifique, Generique);
    CONCEPT::AddGeoPos(Specifique, Position, 1.0f, 0);
    // Positions do not climb: the place of the specific action must not appear on the generic one,
    // so the inheritance relation is all that is expected. The concepts made below are not linked
    // to these three.
    const float first = Check(Generique, {E(Specifique, k.inh, Generique)}, kName);
    CONCEPT* Vardocq = c("Vardocq");
    CONCEPT* Bonbon = c("MagasinDeBonbon");
    CONCEPT* Parc = c("ParcDAttractions");
    CONCEPT* BarbePapa = c("MagasinDeBarbePapa");
    CONCEPT* Special = c("MagasinDeBonbonSPecial");
    CONCEPT::AddGeoPos(Vardocq, Bonbon, 1.0f, 0x80);
    CONCEPT::AddGeoPos(Bonbon, Parc, 1.0f, 0x80);
    // A second shop in the same park, which Vardocq must not be placed in. Positions add up
    // outwards, from the shop to the park, but the walk must not come back down from the park to
    // its other contents.
    CONCEPT::AddGeoPos(BarbePapa, Parc, 1.0f, 0x80);
    IsA(Special, Bonbon, 0x80);
    // The child of the shop does count as a place of Vardocq, with mark I, since a position passes
    // to the descendants of its target.
    const float second =
        Check(Vardocq, {E(Vardocq, k.geo, Bonbon), E(Vardocq, k.geo, Parc), E(Vardocq, k.geo, Special, I)}, kName);
    return Mean({first, second});
}

//-------------------------------------------------------------------------
// [SECTION] Runner
//-------------------------------------------------------------------------

void RunTests(MEMORY* memory)
{
    if (!memory)
        return;
    // Spans the whole run, in addition to the guards the tests hold themselves. It ends after the
    // dump is released, so a change it detects appears as the memory's block reason and not in the
    // record.
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    // Held open during the run while the checks open and release the dump for themselves; their
    // records fall inside the "Tests" array because it is closed only after the last test.
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "Relations");
    w.BeginArray("Tests");
    using TEST_FN = float (*)(MEMORY*);
    // The order here is the order of the records in the dump. The mean further down divides by a
    // literal 16, so adding or removing a test means changing that number too.
    static const TEST_FN kTests[] = {
        TestStateLegacy,   TestPerformLegacy,     TestInheriteLegacy, TestSituationLegacy,
        TestConsequences,  TestLoops,             TestOverride,       TestTruckHasNoChild,
        TestTargetLegacyWithPerform, TestLegacy2, TestModalitySituation, TestGetNextWord,
        TestSituation,     TestGeoPosUnisens,     TestGetNextElement, TestExistence,
    };
    const int64_t start = platform::PerformanceCounter();
    float sum = 0.0f;
    // A low score does not stop the run: each test adds its 0 to 1 and the next one starts.
    for (TEST_FN test : kTests)
        sum += test(memory);
    // Taken before the closing fields are written, so "sDuration" covers the tests and the records
    // they write themselves.
    const int64_t elapsed = platform::PerformanceCounter() - start;
    w.EndArray();
    w.WriteFloat("sDuration", static_cast<float>(elapsed) / static_cast<float>(platform::PerformanceFrequency()));
    w.WriteFloat("fResult", sum / 16.0f);
    w.EndObject();
    ReleaseTestDump(dump);
}

} // namespace RELATIONS_V2_1
