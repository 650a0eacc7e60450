// The viewer resource record: construction defaults and the release of its
// entries, their pixels and the owned record, by itself and with the viewer.
#include "core/common_heap.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/viewer_resources.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ViewerResources, ConstructionDefaults)
{
    auto resources = std::make_unique<VIEWER_RESOURCES>();
    EXPECT_EQ(resources->unsetSlots[7], -1);
    EXPECT_EQ(resources->slots[7], 0);
    EXPECT_EQ(resources->table[3999], 0);
    EXPECT_EQ(resources->owned, nullptr);
}

// A viewer resource record with entries, pixels and an owned record frees
// them all (the sanitizer tree reports any leak); a second release is safe.
TEST(ViewerResources, Release)
{
    VIEWER_RESOURCES resources;
    for (int i = 0; i < 3; ++i) {
        VIEWER_RESOURCE_ENTRY** slot = resources.entries.Push();
        ASSERT_NE(slot, nullptr);
        *slot = new VIEWER_RESOURCE_ENTRY;
        (*slot)->arrays[i].Reserve(16 + i);
        (*slot)->image.pixels = static_cast<uint8_t*>(CommonHeapAlloc(64));
    }
    *resources.entries.Push() = nullptr;
    resources.owned = new VIEWER_RESOURCE_ARRAYS;
    resources.owned->arrays[1].Reserve(8);
    resources.Release();
    EXPECT_EQ(resources.entries.count, 0);
    EXPECT_EQ(resources.owned, nullptr);
    resources.Release();
}

// The viewer builds the record and frees its entries when it is destroyed
// (a leak shows in the sanitizer tree).
TEST(ViewerResources, ViewerEmbedsAndReleasesIt)
{
    auto viewer = std::make_unique<GENERICVIEWER>();
    EXPECT_EQ(viewer->resources.unsetSlots[0], -1);
    VIEWER_RESOURCE_ENTRY* entry = new VIEWER_RESOURCE_ENTRY;
    entry->image.pixels = static_cast<uint8_t*>(CommonHeapAlloc(32));
    entry->arrays[0].Reserve(4);
    *viewer->resources.entries.Push() = entry;
    viewer.reset();
}

} // namespace
