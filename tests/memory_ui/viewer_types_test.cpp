// The viewer's registered types: one descriptor per name, completed with the
// classes' sizes; pools that grow by 100 cells and reuse released ones; the
// interface look-up through an element's cluster.
#include "memory_ui_fixture.h"

#include "memory/model/element_create.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/viewer_types.h"

#include <vector>

namespace {

// The tests work on the fixture's memory and viewer and read the pools' counters and the viewer's
// element tables directly. A type's pool lives in its descriptor, so the expected capacities are
// taken from the running pool and not written as fixed totals. Elements come from a class's Create
// or from CreateElement, and go back through vMEMORY::DeleteElement together with the descriptor
// of their type. Interfaces are looked up only after INTERFACEABLE::Attach has joined the
// elements, because the look-up depends on that link.
TEST_F(MEMORY_UI_TEST, EveryNameHasOneDescriptorWithItsClassSize)
{
    struct {
        STATIC_TYPE which;
        TYPE_KIND kind;
        int32_t size;
    } cases[] = {
        {ST_IM_DESC_WINDOW, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(IM_DESC_WINDOW))},
        {ST_PERSONAL_REF, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(PERSONAL_REF))},
        {ST_MEMORYGUI, TYPE_KIND_SINGLETON, static_cast<int32_t>(sizeof(MEMORYGUI))},
        {ST_BEHAVIOUR, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(BEHAVIOUR))},
        {ST_ICONCEPT_UIDATA, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(ICONCEPT_UIDATA))},
        {ST_PROXIMITY_DATA, TYPE_KIND_POOLED_ELEMENT, static_cast<int32_t>(sizeof(PROXIMITY_DATA))},
    };
    for (const auto& c : cases) {
        TYPE_DESC* desc = StaticType(c.which);
        ASSERT_NE(desc, nullptr) << StaticTypeName(c.which);
        EXPECT_EQ(desc->objectSize, c.size) << StaticTypeName(c.which);
        EXPECT_EQ(desc->kind, c.kind) << StaticTypeName(c.which);
        // A second module registering the name gets the same descriptor.
        const TYPE_REGISTRATION again = {StaticTypeName(c.which), c.kind, 8, nullptr, nullptr, nullptr, nullptr,
                                         nullptr};
        // The repeated registration offers a size of 8. The first registration wins: the same
        // descriptor comes back and the size read before must still stand afterwards.
        EXPECT_EQ(RegisterType(nullptr, again), desc) << StaticTypeName(c.which);
        EXPECT_EQ(desc->objectSize, c.size) << "kept, " << StaticTypeName(c.which);
    }
    CompleteViewerTypes(); // again: nothing changes
    EXPECT_EQ(StaticType(ST_MEMORYGUI)->objectSize, static_cast<int32_t>(sizeof(MEMORYGUI)));
}

TEST_F(MEMORY_UI_TEST, PoolsGrowByAHundredAndReuseReleasedCells)
{
    TYPE_DESC* desc = StaticType(ST_ICONCEPT_UIDATA);
    std::vector<ICONCEPT_UIDATA*> made;
    // Fill the pool's chunks (a pool with none gets its first chunk), then
    // take one more cell: a new chunk of 100.
    do {
        // The body runs before the test of the counters because an empty pool has 0 live cells of
        // 0, and a plain while loop would then make nothing. If the pool starts full, this call
        // adds a chunk and the loop goes on until that one is full too.
        made.push_back(ICONCEPT_UIDATA::Create(viewer));
        ASSERT_NE(made.back(), nullptr);
    } while (desc->pool.liveCount < desc->pool.capacity);
    // Read at the moment when live cells equal capacity, so the next Create finds no free cell and
    // has to grow the pool, for example from 100 to 200.
    const int32_t full = desc->pool.capacity;
    made.push_back(ICONCEPT_UIDATA::Create(viewer));
    EXPECT_EQ(desc->pool.capacity, full + 100);
    EXPECT_EQ(made.back()->uiFlags, 0u);
    // A cell from the middle is neither the first nor the newest. The new chunk still has unused
    // cells, so getting this very address back shows that released cells are preferred to fresh
    // ones.
    ICONCEPT_UIDATA* released = made[made.size() / 2];
    vMEMORY::DeleteElement(viewer, released, desc);
    ICONCEPT_UIDATA* again = ICONCEPT_UIDATA::Create(viewer);
    EXPECT_EQ(again, released) << "the released cell comes back first";
    EXPECT_EQ(desc->pool.capacity, full + 100);
    // One element was deleted and one made in its place, so 101 made, less 1, plus 1 gives 101
    // again. The vector's size is therefore still the right count, although the last element was
    // never pushed.
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableConceptUiData]->elements.count, static_cast<int32_t>(made.size()));
}

TEST_F(MEMORY_UI_TEST, InterfacesAreFoundThroughTheCluster)
{
    CONCEPT* withData = Concept("with data");
    CONCEPT* without = Concept("without");
    ICONCEPT_UIDATA* data = ICONCEPT_UIDATA::Create(viewer);
    PROXIMITY_DATA* proximity = PROXIMITY_DATA::Create(viewer);
    INTERFACEABLE::Attach(withData, data, 1);
    // Both elements are attached to the concept and not to each other, yet the cases below expect
    // each to be found when starting from the other.
    INTERFACEABLE::Attach(withData, proximity, 1);
    struct {
        INTERFACEABLE* element;
        ICONCEPT_UIDATA* data;
        PROXIMITY_DATA* proximity;
    } cases[] = {
        {withData, data, proximity}, {data, data, proximity}, {proximity, data, proximity},
        {without, nullptr, nullptr}, {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ICONCEPT_UIDATA::GetInterface(c.element), c.data);
        EXPECT_EQ(PROXIMITY_DATA::GetInterface(c.element), c.proximity);
    }
    EXPECT_EQ(PERSONAL_REF::Create(memory.get()), nullptr) << "no personal memory is registered";
}

TEST_F(MEMORY_UI_TEST, ABehaviourFreesItsListsWithIt)
{
    TYPE_DESC* desc = StaticType(ST_BEHAVIOUR);
    BEHAVIOUR* behaviour = CreateElement<BEHAVIOUR>(desc, viewer);
    ASSERT_NE(behaviour, nullptr);
    // Ten entries in each list make the lists hold storage of their own when the behaviour is
    // deleted. The entries are null, so they refer to no further elements.
    for (int i = 0; i < 10; ++i) {
        *behaviour->triggers.Push() = nullptr;
        *behaviour->triggerRelations.Push() = nullptr;
        *behaviour->responses.Push() = nullptr;
        *behaviour->shownLinks.Push() = nullptr;
    }
    EXPECT_EQ(BEHAVIOUR::Cast(behaviour), behaviour);
    // Taken after the creation, so the deletion must lower the count by exactly one, whatever else
    // is live in the pool.
    const int32_t live = desc->pool.liveCount;
    vMEMORY::DeleteElement(viewer, behaviour, desc);
    EXPECT_EQ(desc->pool.liveCount, live - 1);
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableBehaviour]->elements.count, 0);
}

} // namespace
