// Repair passes over concept flags and actions: FixFlags derives every
// concept's flag word from its place in the inheritance graph, FixActions
// removes leftover action concepts, instantiates the others and aligns each
// true relation with its action model.
//
// Index of this file:
// [SECTION] Well-known concepts
// [SECTION] FixFlags
// [SECTION] FixActions
#include "memory/engine/repair_passes.h"
#include "memory/engine/repair_support.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace MemoryFix {

// True when the name ends in a non-empty run of hex digits in parentheses. For "Walk(1f)", n is 8,
// i moves back from 7 to 5 and name[4] is the opening parenthesis. "Walk()" fails because i stays
// at n - 1, and "Walk(old)" because 'l' stops the scan in front of the 'd'.
bool HasClashSuffix(const char* name)
{
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    if (n < 3 || name[n - 1] != ')')
        return false;
    size_t i = n - 1;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    while (i > 0 && std::isxdigit(static_cast<unsigned char>(name[i - 1])))
        --i;
    return i > 0 && i < n - 1 && name[i - 1] == '(';
}

namespace {

//-------------------------------------------------------------------------
// [SECTION] Well-known concepts
//-------------------------------------------------------------------------

struct KNOWN {
    CONCEPT* whWord;
    CONCEPT* time;
    CONCEPT* sentence;
    CONCEPT* wordGroup;
    CONCEPT* word;
    CONCEPT* action;
    CONCEPT* inherite;
    CONCEPT* perform;
    CONCEPT* follow;
    CONCEPT* geoPos;
    CONCEPT* timePos;
    CONCEPT* position;
    CONCEPT* attribute;
    CONCEPT* state;
    CONCEPT* situation;
};

// KNOWN has no default values, so each field must be assigned here. A concept that is not found
// may stay null: KindOf and AddFlags both accept that.
KNOWN ResolveKnown(MEMORY* memory)
{
    KNOWN k;
    k.whWord = memory->GetAccessConcept(AX_whWord);
    k.time = memory->GetAccessConcept(AX_time);
    k.sentence = memory->GetAccessConcept(AX_sentence);
    k.wordGroup = memory->GetAccessConcept(AX_wordGroup);
    k.word = memory->GetAccessConcept(AX_word);
    k.action = memory->GetAccessConcept(AX_Action);
    k.inherite = memory->GetAccessConcept(AX_inheriteAction);
    k.follow = memory->GetAccessConcept(AX_followAction);
    k.geoPos = memory->GetAccessConcept(AX_geoPosAction);
    k.timePos = memory->GetAccessConcept(AX_timePosAction);
    k.situation = memory->GetAccessConcept(AX_situationAction);
    // These four are looked up by the CRC-32 of their names.
    k.position = memory->FindConceptByName("positionAction");
    k.attribute = memory->FindConceptByName("attributeAction");
    k.perform = memory->FindConceptByName("performAction");
    k.state = memory->FindConceptByName("stateAction");
    return k;
}

// A null class answers false, so a well-known concept the memory lacks adds no bit instead of
// matching everything.
bool KindOf(CONCEPT* node, CONCEPT* cls)
{
    return cls && CONCEPT::IsA(node, cls);
}

// A case-sensitive substring test, not equality: "inheriteAction(2)" also has "inheriteAction". An
// unnamed node answers false.
bool NameHas(CONCEPT* node, const char* part)
{
    const char* name = INTERFACEABLE::GetName(node);
    return name && std::strstr(name, part);
}

void AddFlags(CONCEPT* node, uint32_t bits)
{
    if (node)
        node->conceptFlags |= bits;
}

// The role sub-concepts that are universal parents.
void MarkUniversalParents(MEMORY* memory, const KNOWN& k)
{
    struct {
        CONCEPT* action;
        int32_t role;
        int create;
    } roles[] = {
        {memory->GetAccessConcept(AX_groupAction), 2, 0},
        {k.attribute, 0, 0},
        {k.state, 0, 0},
        {k.state, 2, 0},
        {memory->GetAccessConcept(AX_linkAction), 0, 0},
        {memory->GetAccessConcept(AX_linkAction), 2, 0},
        {memory->GetAccessConcept(AX_meanAction), 5, 1},
    };
    // Only the meanAction entry asks for its sub-concept to be created; the other roles are marked
    // only if they already exist.
    for (const auto& r : roles)
        if (r.action)
            AddFlags(CONCEPT::GetSubElement(r.action, r.role, r.create), kConceptUniversalParent);
}

bool IsRootName(const char* name)
{
    for (const char* root : {"Actor", "Target", "Packet", "Tool", "Result", "Action"})
        if (std::strcmp(name, root) == 0)
            return true;
    return false;
}

// Exact match, so a suffixed copy of a name is not frozen. "Action" is in this list and in the
// root list, and therefore gets both bits.
bool IsFrozenName(const char* name)
{
    for (const char* frozen : {"inheriteAction", "geoPosAction", "positionAction", "situationAction",
                               "attributeAction", "performAction", "stateAction", "Action", "whWord", "time",
                               "timePosAction"})
        if (std::strcmp(name, frozen) == 0)
            return true;
    return false;
}

// The bits of the flag table, in the table's order of tests.
uint32_t DerivedBits(CONCEPT* node, const KNOWN& k)
{
    // The tests accumulate and none excludes another. A node whose only matching kind is geoPos
    // collects 0x20 | 0x80 in the loop, then 0x200, then 0x4000, giving 0x42A0.
    uint32_t bits = 0;
    if (KindOf(node, k.whWord))
        bits |= 0x1;
    if (KindOf(node, k.time))
        bits |= 0x2;
    if (KindOf(node, k.sentence) || KindOf(node, k.wordGroup) || KindOf(node, k.word))
        bits |= 0x4;
    // An element with a relation interface gets 0x20 even when it does not descend from the action
    // concept. Both passes therefore ask for that interface separately before treating a node as a
    // plain action.
    if (KindOf(node, k.action) || RELATION::GetInterface(node))
        bits |= 0x20;
    if (KindOf(node, k.perform))
        bits |= 0x20 | 0x40;
    if (KindOf(node, k.inherite))
        bits |= 0x20 | 0x80 | 0x100;
    for (CONCEPT* kind : {k.follow, k.geoPos, k.timePos, k.position, k.attribute, k.state})
        if (KindOf(node, kind))
            bits |= 0x20 | 0x80;
    // Tested by name as well as by descent, so the bit is set even when the node is not under the
    // well-known concept.
    if (NameHas(node, "inheriteAction"))
        bits |= 0x100;
    if (KindOf(node, k.position) || KindOf(node, k.geoPos) || KindOf(node, k.timePos))
        bits |= 0x200;
    if (KindOf(node, k.situation))
        bits |= 0x20 | 0x400;
    if (KindOf(node, k.follow))
        bits |= 0x800;
    if (KindOf(node, k.attribute))
        bits |= 0x1000;
    if (KindOf(node, k.timePos))
        bits |= 0x2000;
    if (KindOf(node, k.geoPos))
        bits |= 0x4000;
    const char* name = INTERFACEABLE::GetName(node);
    if (name && IsRootName(name))
        bits |= kConceptRoot;
    if (name && IsFrozenName(name))
        bits |= kConceptFrozen;
    return bits;
}

bool HasNegativeParent(CONCEPT* node)
{
    // Only relations where the node is end 0 count, so negative links from its children are
    // ignored, as are links to itself. A truth of exactly 0 is not negative. The scan ends at the
    // first null entry.
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (relation && entry->EndIndex() == 0 && entry->IsInheritanceEnd() && relation->data.S != relation->data.T &&
            relation->data.fTruth < 0.0f)
            return true;
    }
    return false;
}

// Restores the is-a pruning switch however the pass ends.
class PRUNING_OFF {
public:
    // The previous value is saved instead of assuming the switch was on, so a nested use hands
    // back the state it found. Copying is forbidden because a copy's destructor would restore the
    // switch too early.
    PRUNING_OFF() : saved_(IsAPruning()) { SetIsAPruning(0); }
    ~PRUNING_OFF() { SetIsAPruning(saved_); }
    PRUNING_OFF(const PRUNING_OFF&) = delete;
    PRUNING_OFF& operator=(const PRUNING_OFF&) = delete;

private:
    int32_t saved_;
};

// The concept is deleted only when it still lives; a rename's clash suffix
// alone never condemns it: the renamed action keeps its relations.
bool MayDelete(CONCEPT* node)
{
    return node && !HasClashSuffix(INTERFACEABLE::GetName(node));
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] FixFlags
//-------------------------------------------------------------------------

void FixFlags(MEMORY* memory)
{
    FIX_SCOPE scope("-FixFlags", false);
    if (!memory)
        return;
    PRUNING_OFF pruning;
    const KNOWN k = ResolveKnown(memory);
    // The snapshot index ties each concept to its saved word in old, so both must keep the same
    // order throughout the pass.
    ELEMENT_SNAPSHOT concepts(memory, ST_CONCEPT);
    std::vector<uint32_t> old(static_cast<size_t>(concepts.Count()));
    for (int32_t i = 0; i < concepts.Count(); ++i) {
        auto* node = static_cast<CONCEPT*>(concepts.elements[static_cast<size_t>(i)]);
        old[static_cast<size_t>(i)] = node->conceptFlags;
        // The whole word is reset, so a bit that no later step sets is lost. This loop must finish
        // before any marking: otherwise the reset would wipe marks already placed on concepts
        // further on.
        node->conceptFlags = NameHas(node, "inheriteAction") ? 0x100u : 0u;
        node->conceptFlags |= BuiltInCategories(node->id);
    }
    AddFlags(k.inherite, 0x20 | 0x80 | 0x100);
    AddFlags(k.perform, 0x20 | 0x40);
    for (CONCEPT* action : {k.inherite, k.perform})
        if (action) {
            AddFlags(CONCEPT::GetSubElement(action, 0, 0), kConceptUniversalParent);
            AddFlags(CONCEPT::GetSubElement(action, 2, 0), kConceptUniversalParent);
        }
    MarkUniversalParents(memory, k);
    // The role sub-concept made for meanAction is new: it is not in the snapshot.
    for (int32_t i = 0; i < concepts.Count(); ++i) {
        auto* node = static_cast<CONCEPT*>(concepts.elements[static_cast<size_t>(i)]);
        // The derived bits are added to the marks placed above, not written over them, and the
        // action rule comes last so that it sees the full union.
        node->conceptFlags = ApplyActionRule(node->conceptFlags | DerivedBits(node, k));
    }
    // The relations of a link that became or stopped being an inheritance
    // link are, or no longer are, parent relations.
    for (int32_t i = 0; i < concepts.Count(); ++i) {
        auto* node = static_cast<CONCEPT*>(concepts.elements[static_cast<size_t>(i)]);
        // The XOR keeps the bit only where the old and new words differ in it. This runs once all
        // words are derived, and before HasNegativeParent asks entries whether they are
        // inheritance ends.
        if ((node->conceptFlags ^ old[static_cast<size_t>(i)]) & kConceptInheritanceLink)
            CONCEPT::MarkRecordsLinkedBy(node);
    }
    // Indices are kept instead of pointers, so that each concept can be checked for life again
    // just before its deletion.
    std::vector<int32_t> condemned;
    for (int32_t i = 0; i < concepts.Count(); ++i) {
        auto* node = static_cast<CONCEPT*>(concepts.elements[static_cast<size_t>(i)]);
        if (!(node->conceptFlags & kConceptAction) || RELATION::GetInterface(node)) {
            // The negative mark was cleared with the rest, so it must be back before the
            // comparison, or an unchanged concept would count as fixed on every run.
            if (HasNegativeParent(node))
                node->conceptFlags |= kConceptNegativeParent;
            if (node->conceptFlags != old[static_cast<size_t>(i)])
                ++scope.fixed;
        } else if (NameHas(node, "Action") && NameHas(node, "(") && MayDelete(node)) {
            // A plain action such as "MoveAction(old)" is condemned, while "MoveAction(2)" is kept
            // because its suffix is all hex digits.
            condemned.push_back(i);
        }
    }
    // Deleted after the walk: a deletion takes relations (and the concepts
    // they stood for) with it.
    for (int32_t i : condemned)
        memory->DeleteConcept(CONCEPT::Cast(concepts.Alive(i)));
}

//-------------------------------------------------------------------------
// [SECTION] FixActions
//-------------------------------------------------------------------------

void FixActions(MEMORY* memory)
{
    FIX_SCOPE scope("-FixActions", false);
    if (!memory)
        return;
    ELEMENT_SNAPSHOT concepts(memory, ST_CONCEPT);
    for (int32_t i = 0; i < concepts.Count(); ++i) {
        // Looked up through Alive because a deletion earlier in this loop may have taken this
        // concept too.
        CONCEPT* node = CONCEPT::Cast(concepts.Alive(i));
        if (!node || !(node->conceptFlags & kConceptAction) || RELATION::GetInterface(node))
            continue;
        // A childless action with a parenthesis is either deleted or, when it bears a clash
        // suffix, left untouched: it never reaches the instantiation branch. One that has children
        // does.
        if (NameHas(node, "(") && !CONCEPT::HasChild(node)) {
            if (MayDelete(node)) {
                memory->DeleteConcept(node);
                ++scope.fixed;
            }
        } else if (!(node->conceptFlags & 0x1)) {
            memory->InstantiateAction(node, nullptr);
            ++scope.fixed;
        }
    }
    // Taken only now, so that it reflects the relations as the deletions and instantiations above
    // left them.
    ELEMENT_SNAPSHOT relations(memory, ST_RELATION);
    for (int32_t i = 0; i < relations.Count(); ++i) {
        RELATION* relation = RELATION::Cast(relations.Alive(i));
        // Written as a negated comparison, so zero, negative and NaN truths are all skipped.
        if (!relation || !(relation->data.fTruth > 0.0f))
            continue;
        for (int32_t end = 0; end < 4; ++end) {
            // Each AddParent may fold or free relations: both are looked up again.
            relation = RELATION::Cast(relations.Alive(i));
            RELATION* model = relation ? relation->GetActionModel() : nullptr;
            // A relation that is gone, has no model or is its own model has nothing to align, so
            // the remaining ends are dropped as well.
            if (!model || model == relation)
                break;
            CONCEPT* own = CONCEPT::Cast(relation->data.End(end));
            CONCEPT* modelEnd = CONCEPT::Cast(model->data.End(end));
            // A missing end skips only that end. Kinship either way is enough: if the model's end
            // already descends from the relation's own end, adding it as a parent would close a
            // loop in the inheritance graph.
            if (!own || !modelEnd || CONCEPT::IsA(own, modelEnd) || CONCEPT::IsA(modelEnd, own))
                continue;
            CONCEPT::AddParent(own, modelEnd, 1.0f);
            ++scope.fixed;
        }
    }
}

} // namespace MemoryFix
