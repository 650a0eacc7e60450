// CONCEPT_WALK: building and restoring walks, the upward and downward steps,
// and the two-walk searches of common ancestors and their energies.
//
// Index of this file:
// [SECTION] Walk record and marks
// [SECTION] Steps
// [SECTION] Two-walk searches
#include "memory/model/concept_walk.h"

#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/update_deadline.h"
#include "memory/model/visit_list.h"
#include "platform/clock.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Walk record and marks
//-------------------------------------------------------------------------

CONCEPT_WALK::CONCEPT_WALK(int markStart, CONCEPT* start, CONCEPT_VISITOR walkVisitor, void* userData,
                           int32_t continueAnswer, int32_t skipAnswer, uint32_t kind)
    : undo(FRAME_ARRAY<SAVED_MARK>::CreateReserved(1000))
{
    // A fresh serial in the mark keeps two walks apart even when they share start and kind, so
    // leftovers of one are not taken for the other's.
    mark[0] = static_cast<uint32_t>(NextVisitListSerial());
    mark[1] = kind;
    mark[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(start));
    flags = (markStart ? kMarkStart : 0) | 0x2 | kMarks;
    undoAtStart = undo.Count();
    user = userData;
    visitor = walkVisitor;
    continueCode = continueAnswer;
    // A skip answer of 0 beside a continue answer that is not 0 means that no skip code is wanted.
    // It then equals the continue code, and 0 ends the walk like another foreign answer.
    skipCode = (skipAnswer == 0 && continueAnswer != 0) ? continueAnswer : skipAnswer;
    // Marking the start keeps a path that leads back to it from entering it again.
    if ((flags & kMarkStart) && (flags & kMarks) && start)
        CONCEPT::MarkVisited(this, start, mark);
}

// Marks are put back in reverse order, so a concept saved twice ends with its oldest mark. For the
// same reason nested walks must end in the reverse order of their creation.
CONCEPT_WALK::~CONCEPT_WALK()
{
    if (flags & kMarks)
        for (int32_t i = undo.Count() - 1; i >= undoAtStart; --i)
            std::memcpy(undo[i].node->visitMark, undo[i].mark, sizeof(undo[i].mark));
}

// Answers 1 when the concept gets the mark now and 0 when it already had it. Walk relies on this
// to visit and mark in one test.
int32_t CONCEPT::MarkVisited(CONCEPT_WALK* walk, CONCEPT* node, const uint32_t mark[3])
{
    if (std::memcmp(node->visitMark, mark, sizeof(node->visitMark)) == 0)
        return 0;
    // Every previous mark is kept, zero ones too, so that no mark outlives its walk.
    CONCEPT_WALK::SAVED_MARK* saved = walk->undo.Push();
    saved->node = node;
    std::memcpy(saved->mark, node->visitMark, sizeof(saved->mark));
    std::memcpy(node->visitMark, mark, sizeof(node->visitMark));
    return 1;
}

bool CONCEPT_WALK::Carries(const CONCEPT* node) const
{
    return std::memcmp(node->visitMark, mark, sizeof(mark)) == 0;
}

//-------------------------------------------------------------------------
// [SECTION] Steps
//-------------------------------------------------------------------------

namespace {

// The concept's level was raised: its relations and the kept is-a answers
// follow.
void RaiseRelationLevels(CONCEPT* node)
{
    NoteLevelChanged(node);
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        // Relation levels are raised here and not lowered, so a relation that already has a higher
        // level keeps it.
        if (entry->relation && entry->relation->data.level < node->level)
            entry->relation->data.level = node->level;
    }
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (memory && memory->highestLevel < node->level)
        memory->highestLevel = node->level;
}

// The concept must stand as T of a true inheritance relation from another element that is not
// flagged against expansion. This is the downward counterpart of IsPlainParentEntry.
bool IsPlainChildEntry(const CONCEPT* node, const COMPLETE_RELATION* entry)
{
    const RELATION* relation = entry->relation;
    if (!relation || entry->EndIndex() != 2 || !entry->IsInheritanceEnd())
        return false;
    const RELATION_DATA_t& data = relation->data;
    return data.T == node && data.S && data.S != data.T && data.fTruth > 0.0f && !(data.flags & kRelationNoExpand);
}

// One step of the current path: a concept and the position of its next relation end. Keeping the
// path in an array means a deep hierarchy does not use up the call stack.
struct WALK_FRAME {
    CONCEPT* node;
    int32_t next;
};


} // namespace

int32_t CONCEPT_WALK::StepUp(CONCEPT* node, RELATION* through)
{
    return Walk(node, through, true, false);
}

int32_t CONCEPT_WALK::StepDown(CONCEPT* node, RELATION* through)
{
    return Walk(node, through, false, false);
}

// Marks each concept after its visit, so the visitor can still read the mark an earlier walk left
// on it. StepUp and StepDown mark before the visit.
int32_t CONCEPT_WALK::StepUpMarked(CONCEPT* node, RELATION* through)
{
    return Walk(node, through, true, true);
}

// Visits depth first, each concept before its neighbours and the start included. The continue code
// is returned both for a finished walk and for one cut by a deadline, so a caller cannot tell them
// apart.
int32_t CONCEPT_WALK::Walk(CONCEPT* start, RELATION* through, bool up, bool markAfterVisit)
{
    if (!start || !visitor)
        return continueCode;
    // The visitor's answer for one concept: true when the walk passes through it.
    int32_t stop = 0;
    bool stopped = false;
    auto enter = [&](CONCEPT* node, RELATION* relation) {
        int32_t a = visitor(node, relation, this);
        if (a == continueCode) {
            // When marking follows the visit, a concept that the visitor skips stays unmarked and
            // can be visited again along another path.
            if (markAfterVisit && (flags & kMarks))
                CONCEPT::MarkVisited(this, node, mark);
            return true;
        }
        // A skip code prunes this branch; any other code ends the whole walk.
        if (a != skipCode) {
            stop = a;
            stopped = true;
        }
        return false;
    };
    // The upward and downward steps are timed: after each step into a
    // neighbour returns, a passed deadline ends the walk with the continue
    // code. The marked upward walk runs to its end.
    const MEMORY* memory = markAfterVisit ? nullptr : INTERFACEABLE::GetMemory(start);
    bool timedOut = false;
    FRAME_ARRAY<WALK_FRAME> path = FRAME_ARRAY<WALK_FRAME>::CreateReserved(32);
    if (enter(start, through))
        *path.Push() = {start, 0};
    while (!stopped && !timedOut && path.Count() > 0) {
        WALK_FRAME& top = path[path.Count() - 1];
        CONCEPT* at = top.node;
        COMPLETE_RELATION* entry = nullptr;
        if (up) {
            // The position is kept in the frame, so the search resumes behind the last parent when
            // the path comes back to this concept.
            while (COMPLETE_RELATION* candidate = CONCEPT::NextSubjectEnd(at, &top.next))
                if (IsPlainParentEntry(at, candidate)) {
                    entry = candidate;
                    break;
                }
        } else {
            while (top.next < at->relationEnds.count) {
                COMPLETE_RELATION* candidate = at->relationEnds[top.next++];
                if (!candidate)
                    break;
                if (IsPlainChildEntry(at, candidate)) {
                    entry = candidate;
                    break;
                }
            }
        }
        if (!entry) {
            // No neighbour is left, so the path goes back one step.
            path.array.count -= 1;
            // The step into this concept returned to the one below it.
            if (path.Count() > 0 && DeadlinePassed(memory))
                timedOut = true;
            continue;
        }
        RELATION* relation = entry->relation;
        CONCEPT* next = CONCEPT::Cast(up ? relation->data.T : relation->data.S);
        if (!next)
            continue;
        // Levels follow the graph: a parent above its child lifts the child.
        if (up && next->level > at->level) {
            // A parent at level 3 over a child at level 2 moves the child to 4; equal levels are
            // left alone. This comes before the mark test, so a relation to an already visited
            // concept is corrected too.
            at->level = static_cast<uint16_t>(next->level + 1);
            RaiseRelationLevels(at);
        } else if (!up && at->level > next->level) {
            next->level = static_cast<uint16_t>(at->level + 1);
            RaiseRelationLevels(next);
        }
        if (flags & kMarks) {
            // In the late mode the mark is merely tested, as enter sets it afterwards. Otherwise
            // testing and marking happen together. Either way an already marked concept is not
            // entered again, which ends cycles.
            if (markAfterVisit ? Carries(next) : !CONCEPT::MarkVisited(this, next, mark))
                continue;
        }
        // A concept the visitor refuses returns at once without a frame, so the deadline is
        // checked here and not when a frame is removed.
        if (enter(next, relation))
            *path.Push() = {next, 0};
        else if (!stopped && DeadlinePassed(memory))
            timedOut = true;
    }
    return stopped ? stop : continueCode;
}

//-------------------------------------------------------------------------
// [SECTION] Two-walk searches
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kGoOn = 2;
constexpr int32_t kSkip = 1;

int32_t PassThrough(CONCEPT*, RELATION*, CONCEPT_WALK*)
{
    // Used for the first walk when its marks are all that is wanted.
    return kGoOn;
}

// True for a concept the first walk reached, its start included. It has to be asked before the
// second walk replaces the mark.
bool CarriesFirstMark(const CONCEPT* node, const COMMON_WALK_DATA* data)
{
    return std::memcmp(node->visitMark, data->firstMark, sizeof(data->firstMark)) == 0;
}

// A higher level counts as more specific; among equal levels the concept met first is kept.
int32_t KeepMostSpecific(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    COMMON_WALK_DATA* data = static_cast<COMMON_WALK_DATA*>(walk->user);
    CONCEPT** best = static_cast<CONCEPT**>(data->user);
    if (CarriesFirstMark(node, data) && (!*best || node->level > (*best)->level))
        *best = node;
    return kGoOn;
}

int32_t AddAsParent(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    COMMON_WALK_DATA* data = static_cast<COMMON_WALK_DATA*>(walk->user);
    CONCEPT* c = static_cast<CONCEPT*>(data->user);
    // A concept that is not shared may still have shared ones above it, so the walk goes on.
    if (!CarriesFirstMark(node, data))
        return kGoOn;
    if (CONCEPT::IsA(c, node))
        return kSkip; // nothing above it is missing
    CONCEPT::AddParent(c, node, 1.0f, 0);
    return kGoOn;
}

int32_t SumEnergyOfA(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    // The first walk gets the sums directly as its user data; the second gets them wrapped in
    // COMMON_WALK_DATA.
    static_cast<ANCESTOR_ENERGIES*>(walk->user)->a += node->relationalEnergy + node->inheritanceEnergy;
    return kGoOn;
}

int32_t SumEnergyOfB(CONCEPT* node, RELATION*, CONCEPT_WALK* walk)
{
    COMMON_WALK_DATA* data = static_cast<COMMON_WALK_DATA*>(walk->user);
    ANCESTOR_ENERGIES* sums = static_cast<ANCESTOR_ENERGIES*>(data->user);
    float energy = node->relationalEnergy + node->inheritanceEnergy;
    sums->b += energy;
    // An ancestor of both adds to the shared sum as well as to b, except the one passed as value,
    // which is left out of the shared sum alone.
    if (CarriesFirstMark(node, data) && node != data->value)
        sums->shared += energy;
    return kGoOn;
}

} // namespace

void* CONCEPT::WalkAncestorsOfBoth(CONCEPT* a, CONCEPT* b, void* value, CONCEPT_VISITOR visitorA,
                                   CONCEPT_VISITOR visitorB, void* user)
{
    if (!a || !b)
        return user;
    // The search always runs to its end.
    NO_DEADLINE untimed(INTERFACEABLE::GetMemory(a));
    // This walk must outlive the second one: its destructor takes back the marks that the second
    // walk compares with.
    CONCEPT_WALK first(1, a, visitorA, user, kGoOn, kSkip);
    first.StepUp(a, nullptr);
    COMMON_WALK_DATA data;
    // The constructor has marked a, so its mark is the one all concepts reached by the first walk
    // carry.
    std::memcpy(data.firstMark, a->visitMark, sizeof(data.firstMark));
    data.value = value;
    data.user = user;
    {
        // The start is not marked here, because b may be an ancestor of a and its visitor must
        // still see the first mark. The inner scope ends this walk first, which restores the first
        // walk's marks before that walk removes them.
        CONCEPT_WALK second(0, b, visitorB, &data, kGoOn, kSkip);
        second.StepUpMarked(b, nullptr);
    }
    return user;
}

// Besides returning the sums, this writes the derived energy of both concepts. With a missing
// concept the sums are zero and nothing is written.
ANCESTOR_ENERGIES CONCEPT::AncestorEnergies(CONCEPT* a, CONCEPT* b, CONCEPT* excluded)
{
    ANCESTOR_ENERGIES sums = {0.0f, 0.0f, 0.0f};
    if (!a || !b)
        return sums;
    WalkAncestorsOfBoth(a, b, excluded, SumEnergyOfA, SumEnergyOfB, &sums);
    // The sum includes the concept itself, so its own energies are taken off: a sum of 5 with own
    // energies of 2 leaves 3.
    a->derivedEnergy = sums.a - (a->relationalEnergy + a->inheritanceEnergy);
    b->derivedEnergy = sums.b - (b->relationalEnergy + b->inheritanceEnergy);
    return sums;
}

ANCESTOR_ENERGIES CONCEPT::GetAncestorEnergies(CONCEPT* a, CONCEPT* b)
{
    return AncestorEnergies(a, b, nullptr);
}

// The answer can be a or b itself when one is an ancestor of the other, and is null when they
// share none.
CONCEPT* CONCEPT::FindCommonAncestor(CONCEPT* a, CONCEPT* b)
{
    CONCEPT* best = nullptr;
    WalkAncestorsOfBoth(a, b, nullptr, PassThrough, KeepMostSpecific, &best);
    return best;
}

void CONCEPT::AddCommonAncestorsAsParents(CONCEPT* c, CONCEPT* a, CONCEPT* b)
{
    if (c)
        WalkAncestorsOfBoth(a, b, nullptr, PassThrough, AddAsParent, c);
}
