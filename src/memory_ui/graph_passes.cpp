// The passes of memory graphs (network elements) and inference views
// (inference records): gathering again when the memory's relations change,
// the first measure and layout of each element or record, drawing, the
// label reset after a language change, the colour pass behind
// "Transparency if not on main concept", the visibility rule of network
// elements, and the end of elements and records.
//
// Laid-out marks make the first layout happen once; a label reset clears
// them only for records of chains longer than one step. A network element
// whose relation is gone disappears at its next visibility test; records
// whose chains are no longer reached go at the next rebuild.
//
// Index of this file:
// [SECTION] Rebuild and records
// [SECTION] Preparation
// [SECTION] Drawing
// [SECTION] Visibility
// [SECTION] Labels
// [SECTION] Colours
// [SECTION] Network element lifecycle
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/inference_records.h"
#include "memory_ui/memory_gui.h"

#include "imgui_internal.h"

#include <string>

using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;
using NETWORK_ELEM = DEMO_DATA::NETWORK_ELEM;
using INFERENCE_ELEM = DEMO_DATA::INFERENCE_ELEM;
using CAPSULE = INFERENCE_ELEM::CAPSULE;

MEMORYGUI* DEMO_DATA::ViewerOf(const DEMO_DATA* contents)
{
    return static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(contents->graph->memory));
}

//-------------------------------------------------------------------------
// [SECTION] Rebuild and records
//-------------------------------------------------------------------------

void DEMO_DATA::ResetNodePasses(DEMO_DATA* contents)
{
    // Rebuild runs this before GatherNetworkElems, so the new gathering finds -1 in the end data
    // of live elements and no marks from an earlier one.
    CONCEPT_GRAPH* graph = contents->graph;
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        for (int32_t i = 0; i < 4; ++i)
            if (C* node = ELEM::GetEndData(element, i))
                node->pass = -1;
    }
}

void DEMO_DATA::Rebuild(DEMO_DATA* contents)
{
    // A memory graph is just gathered again; elements without a relation stay until IsVisible
    // meets them. In modes other than memory and inference nothing happens.
    CONCEPT_GRAPH* graph = contents->graph;
    if (graph->mode == kGraphMemory) {
        ResetNodePasses(contents);
        GatherNetworkElems(contents);
        return;
    }
    if (graph->mode != kGraphInference)
        return;
    INFERENCE_CHAIN_LIST chains;
    GatherInferences(contents, &chains);
    const int32_t reached = static_cast<int32_t>(chains.size());
    // Walks from the end, because each removal closes its gap. The walk stops once there are no
    // more records than reached chains: with 7 records and 5 chains, two removals end it wherever
    // i stands. This relies on each reached chain having its record after the gathering.
    for (int32_t i = contents->inferences.count - 1; i >= 0 && contents->inferences.count > reached; --i) {
        // One removal can take several records. With 10 records and i at 9, dropping record 9 and
        // its successors at 3 and 5 leaves 7; the next i would be 8 and is brought back to 6. The
        // loop condition keeps the count above zero, so i stays valid.
        if (i >= contents->inferences.count)
            i = contents->inferences.count - 1; // the list shrank under the walk
        INFERENCE_ELEM* record = contents->inferences[i];
        bool found = false;
        for (const INFERENCE_CHAIN& chain : chains)
            if (SameInferenceChain(record->chain, chain)) {
                found = true;
                break;
            }
        if (!found)
            DestroyRecordWithSuccessors(contents, record);
    }
    // Runs even if no record was dropped: the successor lists are built anew so that none keeps a
    // destroyed record, and the rows of longer chains depend on them.
    RelinkAll(contents);
}

void DEMO_DATA::DestroyRecord(DEMO_DATA* contents, INFERENCE_ELEM* record)
{
    // A second call for a record already gone finds nothing and returns before touching it. The
    // record leaves the list before it is destroyed, so the list holds no dead entry.
    const int32_t i = contents->inferences.IndexOf(record);
    if (i < 0)
        return;
    contents->inferences.RemoveRangeOrdered(i, 1);
    INFERENCE_ELEM::Destroy(record);
}

void DEMO_DATA::DestroyRecordWithSuccessors(DEMO_DATA* contents, INFERENCE_ELEM* record)
{
    if (contents->inferences.IndexOf(record) < 0)
        return;
    // The successors' list dies with the record: walk a copy.
    DYN_ARRAY<INFERENCE_ELEM*> successors;
    for (INFERENCE_ELEM* successor : record->successors)
        *successors.Push() = successor;
    for (int32_t i = successors.count - 1; i >= 0; --i)
        DestroyRecord(contents, successors[i]);
    successors.Free();
    DestroyRecord(contents, record);
}

void DEMO_DATA::RelinkAll(DEMO_DATA* contents)
{
    // Three full passes, not one: LayoutSuccessors counts rows by comparing places in the
    // successor lists of several records, so every list must be filled before the first chain is
    // placed.
    for (INFERENCE_ELEM* record : contents->inferences)
        record->successors.count = 0;
    for (INFERENCE_ELEM* record : contents->inferences)
        INFERENCE_ELEM::LinkSuccessors(record);
    for (INFERENCE_ELEM* record : contents->inferences)
        if (INFERENCE_ELEM::IsShown(record))
            INFERENCE_ELEM::LayoutSuccessors(record);
}

//-------------------------------------------------------------------------
// [SECTION] Preparation
//-------------------------------------------------------------------------

void DEMO_DATA::MeasureRecordLabels(DEMO_DATA* contents, INFERENCE_ELEM* record)
{
    MEMORYGUI* viewer = ViewerOf(contents);
    record->labelCount = 4;
    const int32_t ends = record->relationData.EndCount();
    for (int32_t i = 0; i < ends && i < 4; ++i) {
        const std::string text = LabelText(contents, AsConcept(record->relationData.End(i)));
        record->labelSizes[i] =
            MeasureLabel(viewer, text.c_str(), INFERENCE_ELEM::IsFocusCapsule(record, i), contents);
    }
}

void DEMO_DATA::MeasureEndLabels(DEMO_DATA* contents, NETWORK_ELEM* element)
{
    RELATION* relation = RELATION::Cast(element);
    if (!relation)
        return;
    MEMORYGUI* viewer = ViewerOf(contents);
    const int32_t ends = relation->data.EndCount();
    for (int32_t i = 0; i < ends && i < 4; ++i) {
        const std::string text = LabelText(contents, AsConcept(relation->data.End(i)));
        element->labelSizes[i] = MeasureLabel(viewer, text.c_str(), NETWORK_ELEM::IsSelectedEnd(element, i), contents);
    }
}

void DEMO_DATA::PrepareRecord(DEMO_DATA* contents, INFERENCE_ELEM* record)
{
    // A hidden record stays unmarked and is laid out when it is first shown. The mark matters most
    // for direct records, because PlaceOnRing takes a new place at each call.
    if (record->laidOut || !INFERENCE_ELEM::IsShown(record))
        return;
    // The order is fixed: Layout reads the label widths for longer chains, and PlaceCapsules
    // derives the remaining places from those that Layout has put down.
    MeasureRecordLabels(contents, record);
    INFERENCE_ELEM::Layout(record);
    INFERENCE_ELEM::PlaceCapsules(record);
    record->laidOut = 1;
}

void DEMO_DATA::RefreshRecord(DEMO_DATA* contents, INFERENCE_ELEM* record)
{
    // Leaves out Layout, so a record keeps its ring place or the place it was dragged to; new
    // widths move just the capsules that PlaceCapsules derives.
    if (!INFERENCE_ELEM::IsShown(record))
        return;
    MeasureRecordLabels(contents, record);
    INFERENCE_ELEM::PlaceCapsules(record);
}

NETWORK_ELEM* DEMO_DATA::PrepareNetworkElem(DEMO_DATA* contents, NETWORK_ELEM* element)
{
    // A laid-out element is returned without a visibility test. Null means hidden or, since
    // IsVisible can release it, gone: the caller must then drop its pointer.
    if (element->laidOut)
        return element;
    if (!NETWORK_ELEM::IsVisible(element))
        return nullptr;
    MeasureEndLabels(contents, element);
    NETWORK_ELEM::Layout(element);
    element->laidOut = 1;
    return element;
}

void DEMO_DATA::RefreshNetworkElem(DEMO_DATA* contents, NETWORK_ELEM* element)
{
    if (NETWORK_ELEM::IsVisible(element))
        MeasureEndLabels(contents, element);
}

void DEMO_DATA::PlaceChainsForDepth(DEMO_DATA* contents)
{
    // Places chains of two steps up to depth + 1 again; at depth 2 these have 2 or 3 predecessors.
    // PlaceInChain passes over successors beyond the depth when it counts rows, so a change of
    // depth can move records that were already shown.
    for (int32_t i = contents->inferences.count - 1; i >= 0; --i) {
        INFERENCE_ELEM* record = contents->inferences[i];
        const int32_t level = record->predecessors.count;
        if (level <= 1 || level > contents->depth + 1)
            continue;
        if (!record->laidOut) {
            MeasureRecordLabels(contents, record);
            record->laidOut = 1;
        }
        INFERENCE_ELEM::PlaceInChain(record);
        INFERENCE_ELEM::PlaceCapsules(record);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

void DEMO_DATA::DrawInferences(DEMO_DATA* contents, CONCEPT_WALK* walk)
{
    MEMORYGUI* viewer = ViewerOf(contents);
    MEMORYGUI_CONTEXT* context = viewer ? &viewer->context : nullptr;
    void* dragged = contents->draggedCapsule;
    for (int32_t i = 0; i < contents->inferences.count; ++i) {
        INFERENCE_ELEM* record = contents->inferences[i];
        if (!INFERENCE_ELEM::IsShown(record) || record->capsules.count < 3)
            continue;
        // A record follows when the dragged capsule is its subject or target, its link if the
        // focus is its fourth end (the link is then the anchor), or a focus capsule, since those
        // move together.
        const bool follows = dragged &&
                             (dragged == record->capsules[0] || dragged == record->capsules[2] ||
                              (dragged == record->capsules[1] && INFERENCE_ELEM::IsFocusFourthEnd(record)) ||
                              contents->focusCapsules.IndexOf(dragged) >= 0);
        if (follows) {
            INFERENCE_ELEM::PlaceCapsules(record);
            INFERENCE_ELEM::LayoutSuccessors(record);
        }
        INFERENCE_ELEM::Draw(record, context, walk);
    }
}

void DEMO_DATA::DrawNetwork(DEMO_DATA* contents, MEMORYGUI* viewer, CONCEPT_WALK* walk)
{
    CONCEPT_GRAPH* graph = contents->graph;
    MEMORYGUI_CONTEXT* context = viewer ? &viewer->context : nullptr;
    for (int32_t i = 0; i < graph->elems.count;) {
        auto* element = static_cast<NETWORK_ELEM*>(graph->elems[i]);
        if (!IsLiveRecord(graph, element)) {
            i += 1;
            continue;
        }
        if (!NETWORK_ELEM::IsVisible(element)) {
            // A released element left the list: its place holds the next one.
            if (i < graph->elems.count && graph->elems[i] == element)
                i += 1;
            continue;
        }
        NETWORK_ELEM::Draw(element, context, walk, i);
        // Tested after the draw, so a request set before the loop still lets one visible element
        // through; the remaining ones are not drawn in this call.
        if (contents->rebuildRequested)
            break;
        i += 1;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Visibility
//-------------------------------------------------------------------------

namespace {

// Nested actions are a tree; the bound only guards a memory that closes a
// loop through its actions.
constexpr int32_t kMaxNesting = 16;

bool PassesEnds(NETWORK_ELEM* element, RELATION* relation, int32_t nesting)
{
    // An element is shown as a whole or not at all: its own ends must pass and so must its nested
    // children, tested by recursion. Language 2 or missing contents skip the tests of the ends,
    // not those of the children.
    DEMO_DATA* contents = element->contents;
    if (contents && contents->language != 2) {
        MEMORY* memory = vMEMORY::FindMemory(element->graph->memory);
        CONCEPT* meanAction = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
        const RELATION_DATA_t& data = relation->data;
        for (int32_t i = 0; i < 4; ++i) {
            INTERFACEABLE* end = data.End(i);
            if (!end)
                continue;
            CONCEPT* node = AsConcept(end);
            // The link, end 1, is judged by kind and not by text: one that is a meanAction hides
            // the element, and without that concept in the memory this test cannot fail. The other
            // ends need a display text; absent ends are skipped.
            if (i == 1) {
                if (node && meanAction && CONCEPT::IsA(node, meanAction))
                    return false;
            } else if (!CONCEPT_GRAPH::HasDisplayText(memory, node, contents, 0)) {
                return false;
            }
        }
    }
    if (!element->hasChildren)
        return true;
    // Stands after the test for children, so an element without any still passes at level 16,
    // while one with children fails there. The failure travels up through the calls, so a loop
    // ends as a hidden element and not as endless recursion.
    if (nesting >= kMaxNesting)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        NETWORK_ELEM* child = NETWORK_ELEM::Child(element, i);
        RELATION* childRelation = child ? RELATION::Cast(child) : nullptr;
        if (child && (!childRelation || !PassesEnds(child, childRelation, nesting + 1)))
            return false;
    }
    return true;
}

// Visible without releasing an element whose relation is gone.
bool IsVisibleKept(NETWORK_ELEM* element)
{
    // Meant for callers that loop over the element list and must not have it change beneath them:
    // ResetLabels, and RecolourAll through TouchesFocus.
    RELATION* relation = RELATION::Cast(element);
    return relation && PassesEnds(element, relation, 0);
}

} // namespace

int32_t NETWORK_ELEM::IsVisible(NETWORK_ELEM* element)
{
    // This test has a side effect: an element without a relation is deleted from the memory. After
    // a zero result the pointer may be used only if it is still found in the list, as DrawNetwork
    // checks.
    RELATION* relation = RELATION::Cast(element);
    if (!relation) {
        CONCEPT_GRAPH* graph = element->graph;
        vMEMORY::DeleteElement(graph->memory, element, graph->networkElemType);
        return 0;
    }
    return PassesEnds(element, relation, 0) ? 1 : 0;
}

int32_t NETWORK_ELEM::IsSelectedEnd(NETWORK_ELEM* element, int32_t i)
{
    RELATION* relation = RELATION::Cast(element);
    DEMO_DATA* contents = element->contents;
    if (!relation || !contents || !contents->currentFocus || i < 0 || i >= 4)
        return 0;
    INTERFACEABLE* end = relation->data.End(i);
    return end && end == contents->currentFocus->concept_ ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

void DEMO_DATA::ResetLabels(DEMO_DATA* contents)
{
    CONCEPT_GRAPH* graph = contents->graph;
    ImGuiContext* ui = ImGui::GetCurrentContext();
    if (ui && ui->WithinFrameScope && ui->Font) {
        if (graph->mode == kGraphInference) {
            for (INFERENCE_ELEM* record : contents->inferences) {
                // Direct records are measured again but keep their ring places; a new layout would
                // take fresh ones from ringCounter. In longer chains the label widths enter the
                // position, so the layout is repeated. A hidden one stays unmarked until it is
                // shown.
                if (record->predecessors.count <= 1) {
                    RefreshRecord(contents, record);
                } else {
                    record->laidOut = 0;
                    PrepareRecord(contents, record);
                }
            }
        } else {
            for (int32_t i = 0; i < graph->elems.count; ++i) {
                auto* element = static_cast<NETWORK_ELEM*>(graph->elems[i]);
                if (IsLiveRecord(graph, element) && IsVisibleKept(element))
                    MeasureEndLabels(contents, element);
            }
        }
    } else {
        // No frame to measure in: the window resets the labels in its next one.
        contents->rebuildRequested = 1;
    }
    ClearLabelCache(contents);
}

//-------------------------------------------------------------------------
// [SECTION] Colours
//-------------------------------------------------------------------------

void DEMO_DATA::ClearColours(DEMO_DATA* contents)
{
    CONCEPT_GRAPH* graph = contents->graph;
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        static_cast<NETWORK_ELEM*>(element)->colour = 0;
        for (int32_t i = 0; i < 4; ++i)
            if (C* node = ELEM::GetEndData(element, i))
                node->colour = 0;
    }
}

void DEMO_DATA::RecolourAll(DEMO_DATA* contents)
{
    // Needed before the recolouring: UpdateColours writes only where the stored colour differs
    // from the full one, so a node left at full colour would not fade. It is a pass of its own
    // because elements may share end data, and clearing inside the loop would wipe colours just
    // set.
    ClearColours(contents);
    CONCEPT_GRAPH* graph = contents->graph;
    for (ELEM* element : graph->elems)
        if (IsLiveRecord(graph, element))
            NETWORK_ELEM::RefreshColours(static_cast<NETWORK_ELEM*>(element), contents->transparency);
}

int32_t NETWORK_ELEM::TouchesFocus(NETWORK_ELEM* element)
{
    DEMO_DATA* contents = element->contents;
    RELATION* relation = RELATION::Cast(element);
    if (!relation || !contents || !contents->currentFocus || !IsVisibleKept(element))
        return 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (i == 1 && !element->linkIsRelation)
            continue;
        if (relation->data.End(i) && relation->data.End(i) == contents->currentFocus->concept_)
            return 1;
    }
    return 0;
}

void NETWORK_ELEM::RefreshColours(NETWORK_ELEM* element, int faded)
{
    // An element at the focus and its direct children get full colour whatever faded says. A child
    // may still have its own turn with faded set, but UpdateColours leaves full colour alone.
    if (TouchesFocus(element)) {
        UpdateColours(element, 0);
        for (int32_t i = 0; i < 4; ++i)
            if (NETWORK_ELEM* child = Child(element, i))
                UpdateColours(child, 0);
    } else {
        UpdateColours(element, faded != 0);
    }
}

void NETWORK_ELEM::UpdateColours(NETWORK_ELEM* element, int faded)
{
    RELATION* relation = RELATION::Cast(element);
    if (!relation)
        return;
    for (int32_t j = 0; j < 4; ++j) {
        INTERFACEABLE* end = relation->data.End(j);
        if (j == 1) {
            const uint32_t c = end ? INTERFACEABLE::GetColor(end) : 0;
            if (element->colour != c)
                element->colour = faded ? FadedColour(c) : c;
            continue;
        }
        C* node = end ? GetEndData(element, j) : nullptr;
        if (!node)
            continue;
        const uint32_t c = INTERFACEABLE::GetColor(end);
        // Full colour wins in either order. If it was set first, the stored value equals c and a
        // later faded call changes nothing; if the faded call came first, the value differs from c
        // and full colour replaces it.
        if (node->colour != c)
            node->colour = faded ? FadedColour(c) : c;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Network element lifecycle
//-------------------------------------------------------------------------

NETWORK_ELEM::~NETWORK_ELEM()
{
    // The local name hides the member owner, hence this->owner in the next line. Children and
    // parent are touched only if element and graph belong to the same memory.
    CONCEPT_GRAPH* owner = graph;
    const bool listed = owner && owner->memory == this->owner;
    for (int32_t i = 0; i < 4 && listed; ++i)
        if (NETWORK_ELEM* child = Child(this, i))
            if (child->parent == this)
                child->parent = nullptr;
    // The parent may have gone first, so it must be found live in the graph before its slots are
    // touched.
    if (parent && listed && CONCEPT_GRAPH::IsLiveRecord(owner, parent)) {
        bool others = false;
        for (int32_t i = 0; i < 4; ++i) {
            // The parent's slot is emptied too: the pool may hand this cell
            // to another element, which the slot must not name.
            if (parent->children[i] == this)
                parent->children[i] = nullptr;
            else if (Child(parent, i))
                others = true;
        }
        // Cleared only when Child finds nothing in the other slots; PassesEnds then no longer
        // looks for children of this parent.
        if (!others)
            parent->hasChildren = 0;
    }
}

void NETWORK_ELEM::Release(NETWORK_ELEM* element)
{
    if (!element)
        return;
    if (TYPE_DESC* type = StaticType(ST_CONCEPT_GRAPH_NETWORK_ELEM))
        type->Give(element);
}
