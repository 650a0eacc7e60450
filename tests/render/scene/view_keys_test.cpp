// The view keys on the current camera.
#include "render/scene/rotation.h"
#include "render/scene/view_keys.h"

#include <gtest/gtest.h>

namespace {

// Feeds single key codes to a camera and checks the view number, the projection flags and the eye
// position that result. Each table row starts from a fresh default camera with only its view
// number changed, so rows don't depend on each other; the keys after the table share one camera
// and act in sequence.
TEST(ViewKeys, EachKeyActsOnTheCamera)
{
    struct {
        const char* name;
        uint32_t key;
        int32_t viewIdBefore;
        int32_t expectViewId, expectOrthographic, expectStandard;
    } cases[] = {
        {"8 after the default view gives the top view", '8', 5, 0, 1, 1},
        {"8 steps to the next view", '8', 2, 3, 1, 1},
        {"keypad 8", 0x68, 0, 1, 1, 1},
        {"9 back to perspective", '9', 3, 5, 0, 0},
        {"keypad 9", 0x69, 1, 5, 0, 0},
        {"keypad / top view", 0x6F, 4, 0, 1, 1},
    };
    for (const auto& k : cases) {
        CAMERA c;
        c.SetDefaults();
        c.viewId = k.viewIdBefore;
        // Taken before the key acts: switching views may turn the eye about the target but must
        // keep its distance.
        double d = VectorDistance(c.eye, c.target);
        EXPECT_TRUE(ApplyCameraViewKey(c, k.key)) << k.name;
        EXPECT_EQ(c.viewId, k.expectViewId) << k.name;
        EXPECT_EQ(c.orthographic, k.expectOrthographic) << k.name;
        EXPECT_EQ(c.standardView, k.expectStandard) << k.name;
        EXPECT_NEAR(VectorDistance(c.eye, c.target), d, 1e-9) << k.name;
    }
    CAMERA c;
    c.SetDefaults();
    ASSERT_TRUE(ApplyCameraViewKey(c, VIEW_KEY_SHIFT_A));
    EXPECT_EQ(c.eye.x, -10.0);
    EXPECT_EQ(c.eye.y, -10.0);
    EXPECT_EQ(c.eye.z, 0.0);
    EXPECT_EQ(c.target.x, 0.0);
    int32_t before = c.flags;
    ASSERT_TRUE(ApplyCameraViewKey(c, 'G'));
    // Comparing the whole flag word shows that only the grid bit flips.
    EXPECT_EQ(c.flags, before ^ CAMERA_SHOW_GRID);
    ASSERT_TRUE(ApplyCameraViewKey(c, 'G'));
    EXPECT_EQ(c.flags, before);
    EXPECT_FALSE(ApplyCameraViewKey(c, 'Q'));
}

} // namespace
