// Post-processing records: construction defaults, size updates that run only
// on a change, the shared depth framebuffer of volumetric lighting, the depth
// readback buffer read after a known clear, shared texture binding and the
// release of the viewer resource record.
#include "gl_test_context.h"

#include "core/common_heap.h"
#include "platform/gl_window.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/postprocess_data.h"

#include <cstring>
#include <memory>

namespace {

using namespace TAV::POSTPROCESS;

// These tests check the post-processing records first as plain data and then against a live GL
// device. The plain tests cover default values and the release of owned memory. The fixture tests
// set a device viewport, call Resize and compare the record's fields with what the driver reports;
// Resize takes its dimensions from that viewport and returns true only when it did work. Records
// holding GL objects are released explicitly before a test ends, while the device still exists.
bool DefaultTarget(const GX_RENDER_TARGET& t)
{
    // Sizes and GL names start at -1, meaning not created, while format, sample count and shift
    // start at usable values.
    return t.width == -1 && t.height == -1 && t.colorTexture == -1 && t.framebuffer == -1 && t.depthFormat == -1 &&
           t.colorFormat == GL_RGBA8 && t.samples == 1 && t.downscaleShift == 0;
}

TEST(PostprocessRecords, ConstructionDefaults)
{
    auto data = std::make_unique<DATA>();
    EXPECT_EQ(static_cast<void*>(data.get()), static_cast<void*>(&data->targetSet)) << "the set is the first member";
    EXPECT_EQ(data->targetSet.parameters[2], -7.76f);
    EXPECT_EQ(data->viewer, nullptr);
    EXPECT_EQ(data->volumetricLighting.strength, 0.6f);
    EXPECT_EQ(data->volumetricLighting.enabled, 1);
    EXPECT_EQ(data->volumetricLighting.device, nullptr);
    EXPECT_EQ(data->depthOfField.values[2], 1.0f);
    EXPECT_EQ(data->nineTargets.count, 3);
    EXPECT_EQ(data->nineTargets.values[0], 3.0f);
    EXPECT_EQ(data->fiveTargets.unset[1], -1);
    EXPECT_EQ(data->fiveTargets.flags[2], 1);
    // Each entry gives a target array and its length, so one loop can check all the targets in the
    // record.
    struct { const char* name; const GX_RENDER_TARGET* targets; int count; } sets[] = {
        {"set", data->targetSet.targets, 20},          {"volumetric", data->volumetricLighting.targets, 2},
        {"depth of field", data->depthOfField.targets, 2}, {"nine", data->nineTargets.targets, 9},
        {"five", data->fiveTargets.targets, 5},
    };
    for (const auto& s : sets)
        for (int i = 0; i < s.count; ++i)
            EXPECT_TRUE(DefaultTarget(s.targets[i])) << s.name << " target " << i;
    DEPTH_STATISTICS stats;
    EXPECT_EQ(stats.buffers[0], -1);
    EXPECT_EQ(stats.mapped, nullptr);
    auto resources = std::make_unique<VIEWER_RESOURCES>();
    EXPECT_EQ(resources->unsetSlots[7], -1);
    EXPECT_EQ(resources->slots[7], 0);
    EXPECT_EQ(resources->table[3999], 0);
    EXPECT_EQ(resources->owned, nullptr);
}

// A viewer resource record with entries, pixels and an owned record frees
// them all (the sanitizer tree reports any leak); a second release is safe.
TEST(PostprocessRecords, ViewerResourcesRelease)
{
    // Builds each kind of ownership the record has: entries with arrays and pixels, an empty slot,
    // and a separate owned record.
    VIEWER_RESOURCES resources;
    // Entry i reserves its own array i, with 16, 17 and 18 elements, so a release that frees only
    // the first array of an entry would leak. A null slot is pushed after the loop, and Release
    // has to step over it.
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
    // The count and the pointer are reset as well as the memory freed; that is what leaves the
    // second Release with nothing to free twice.
    EXPECT_EQ(resources.entries.count, 0);
    EXPECT_EQ(resources.owned, nullptr);
    resources.Release();
}

// The viewer builds both records and frees the resource record's entries
// when it is destroyed (a leak shows in the sanitizer tree).
TEST(PostprocessRecords, ViewerEmbedsAndReleasesItsRecords)
{
    auto viewer = std::make_unique<GENERICVIEWER>();
    EXPECT_EQ(viewer->postprocess.volumetricLighting.strength, 0.6f);
    EXPECT_TRUE(DefaultTarget(viewer->postprocess.targetSet.targets[0]));
    EXPECT_EQ(viewer->resources.unsetSlots[0], -1);
    // Ownership passes to the viewer once the pointer is stored in the slot; the test itself never
    // deletes the entry.
    VIEWER_RESOURCE_ENTRY* entry = new VIEWER_RESOURCE_ENTRY;
    entry->image.pixels = static_cast<uint8_t*>(CommonHeapAlloc(32));
    entry->arrays[0].Reserve(4);
    *viewer->resources.entries.Push() = entry;
    // Destroying the viewer is the only thing that frees the entry, its array and its pixels.
    viewer.reset();
}

// Adds viewport and framebuffer helpers to the GL fixture, which supplies the device.
class PostprocessTargets : public GL_TEST {
protected:
    // The Resize calls take no dimensions, so this is how a test chooses the size of the targets.
    void SetViewport(int32_t w, int32_t h)
    {
        const int32_t rect[4] = {0, 0, w, h};
        device.SetViewport(rect);
    }
    // Asks the driver itself, so a wrong value in the device's own bookkeeping cannot hide a wrong
    // binding.
    GLint BoundFramebuffer()
    {
        GLint bound = -1;
        device.gl11.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }
};

// Walks through two sizes, each applied twice, and checks after each step the sizes, the binding
// left behind, the shared depth and the fate of the old framebuffer.
TEST_F(PostprocessTargets, VolumetricLightingResizesOnChangeOnly)
{
    using IS_FRAMEBUFFER = GLboolean (*)(GLuint);
    auto isFramebuffer = reinterpret_cast<IS_FRAMEBUFFER>(platform::GetProcAddress("glIsFramebuffer"));
    ASSERT_NE(isFramebuffer, nullptr);
    GX_RENDER_TARGET main;
    SetViewport(64, 32);
    main.Create(&device, 0, 0);
    const uint32_t mainFramebuffer = uint32_t(main.framebuffer);

    VOLUMETRIC_LIGHTING::DATA data;
    // Unlike the other records here, this one uses a stored device pointer, so a Resize before it
    // is set must do nothing and return false.
    EXPECT_FALSE(data.Resize(mainFramebuffer)) << "no device stored: nothing";
    data.device = &device;
    // Repeating a size must return false; going from 64 x 32 to 50 x 40 must rebuild.
    struct { int32_t w, h; bool resized; } steps[] = {{64, 32, true}, {64, 32, false}, {50, 40, true}, {50, 40, false}};
    int32_t previousFramebuffer = -1;
    for (const auto& s : steps) {
        SetViewport(s.w, s.h);
        EXPECT_EQ(data.Resize(mainFramebuffer), s.resized) << s.w << " x " << s.h;
        EXPECT_EQ(data.viewportWidth, s.w);
        EXPECT_EQ(data.targets[0].width, s.w);
        EXPECT_EQ(data.targets[1].height, s.h);
        // A depth target keeps its depth format in colorFormat and its texture in colorTexture,
        // which is why the attachment check below compares against colorTexture.
        EXPECT_EQ(data.targets[1].colorFormat, GLenum(GL_DEPTH_COMPONENT32));
        EXPECT_EQ(GLuint(BoundFramebuffer()), mainFramebuffer) << "bound back to the main target";
        // The attachment query works on the bound framebuffer, so the record's own one is bound
        // for it and the main one put back afterwards.
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(data.framebuffer));
        GLint attached = -1;
        device.gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(attached, data.targets[1].colorTexture) << "the record's framebuffer shares target 2's depth";
        device.gl.glBindFramebuffer(GL_FRAMEBUFFER, mainFramebuffer);
        // Skips the first step, where there is no earlier framebuffer, and the unchanged steps,
        // where the previous framebuffer is still the one in use.
        if (s.resized && previousFramebuffer > 0) {
            EXPECT_FALSE(isFramebuffer(GLuint(previousFramebuffer))) << "the old framebuffer is deleted";
        }
        previousFramebuffer = data.framebuffer;
    }
    // Unbinds the main framebuffer before the objects are released.
    device.gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    data.Release();
    EXPECT_EQ(data.framebuffer, -1);
    EXPECT_EQ(data.targets[0].colorTexture, -1);
    main.Release(&device);
}

TEST_F(PostprocessTargets, DepthOfFieldTargetsAreRgb8AtTheViewport)
{
    using GET_TEX_LEVEL_PARAMETER = void (*)(GLenum, GLint, GLenum, GLint*);
    auto getLevelParameter =
        reinterpret_cast<GET_TEX_LEVEL_PARAMETER>(platform::GetProcAddress("glGetTexLevelParameteriv"));
    ASSERT_NE(getLevelParameter, nullptr);
    DEPTH_OF_FIELD::DATA data;
    // The last step changes the width by a single pixel, which must already count as a new size.
    struct { int32_t w, h; bool resized; } steps[] = {{40, 30, true}, {40, 30, false}, {41, 30, true}};
    for (const auto& s : steps) {
        SetViewport(s.w, s.h);
        EXPECT_EQ(data.Resize(&device), s.resized) << s.w << " x " << s.h;
        for (const GX_RENDER_TARGET& t : data.targets) {
            EXPECT_EQ(t.width, s.w);
            EXPECT_EQ(t.height, s.h);
            EXPECT_EQ(t.colorFormat, GLenum(GL_RGB8));
            device.BindTextureIfChanged(0, t.colorTexture, GL_TEXTURE_2D);
            // The level query reads the texture on the active unit, so unit 0 must be active here
            // whatever the bind call did.
            device.textureUnits.ActivateUnit(GL_TEXTURE0);
            GLint format = 0;
            getLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            EXPECT_EQ(format, GL_RGB8);
        }
    }
    data.Release(&device);
}

// Covers the whole readback path: create the mapped buffer, clear a depth texture to 0.25, copy
// two texels into the buffer on the GPU, wait, then read them through the mapping.
TEST_F(PostprocessTargets, DepthStatisticsReadsBackAKnownDepth)
{
    DEPTH_STATISTICS stats;
    SetViewport(16, 8);
    ASSERT_TRUE(stats.Resize(&device));
    ASSERT_GT(stats.buffers[1], 0);
    ASSERT_NE(stats.mapped, nullptr);
    const int32_t buffer = stats.buffers[1];
    // The viewport really changes, from 16 to 20 wide, so the false below shows that this record
    // ignores size changes once its buffers exist.
    SetViewport(20, 8);
    EXPECT_FALSE(stats.Resize(&device)) << "the buffers are made once";
    EXPECT_EQ(stats.buffers[1], buffer);

    // A depth target cleared to known values, two texels copied into the
    // mapped buffer as the statistics pass does.
    GX_RENDER_TARGET depth;
    // Must be set before Create, which makes the texture in this format.
    depth.colorFormat = GL_DEPTH_COMPONENT32;
    depth.Create(&device, 4, 4);
    const float cleared = 0.25f;
    depth.Clear(&device, &cleared, 0, nullptr);
    // glGetError also clears the flag, so checking after each stage ties an error to the stage
    // that caused it.
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR)) << "clear";
    // While a pack buffer is bound, the final pointer of the copy is a byte offset into that
    // buffer, so nullptr means its start.
    device.gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(stats.buffers[1]));
    // Reads a 2 x 1 block at texel (1, 1) of level 0. Two floats take 8 bytes, which is the size
    // limit passed.
    device.gl.glGetTextureSubImage(GLuint(depth.colorTexture), 0, 1, 1, 0, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, 8,
                                   nullptr);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR)) << "copy";
    // Left bound, the buffer would turn the pointer of any later readback into an offset.
    device.gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    auto finish = reinterpret_cast<void (*)()>(platform::GetProcAddress("glFinish"));
    ASSERT_NE(finish, nullptr);
    finish(); // the mapping is coherent: after the copy completes it is visible
    float values[2] = {};
    std::memcpy(values, stats.mapped, sizeof(values));
    // An exact comparison works because the rounding error of 0.25 in 32-bit depth is far smaller
    // than the step between neighbouring floats.
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], 0.25f);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
    depth.Release(&device);
    stats.Release(&device);
    EXPECT_EQ(stats.buffers[0], -1);
    EXPECT_EQ(stats.mapped, nullptr);
}

// Checks that the shared textures are bound only when an environment is set, and that each lands
// on its own unit both in the device's records and in the driver.
TEST_F(PostprocessTargets, SharedTexturesOnTheFixedUnits)
{
    auto data = std::make_unique<DATA>();
    GENERICVIEWER* viewer = reinterpret_cast<GENERICVIEWER*>(uintptr_t(0x1000)); // only stored, never used
    for (int i = 0; i < 4; ++i)
        data->environmentMaps.textures[i] = device.NewTextureName();
    data->targetSet.targets[19].Create(&device, 8, 8);
    // Kept so that the first call can be shown to leave unit 17 as it was.
    const int32_t before17 = device.textureUnits.units[17].name;

    // Clears the viewer first, so the check below proves that BindSharedTextures stores it, even
    // when it binds nothing.
    data->SetViewer(nullptr);
    data->BindSharedTextures(viewer, &device);
    EXPECT_EQ(data->viewer, viewer);
    EXPECT_EQ(device.textureUnits.units[17].name, before17) << "no environment: nothing bound";

    data->environment = 1;
    data->BindSharedTextures(viewer, &device);
    // Units 18 to 20 take cube maps, while 17 and 21 take 2D textures. Each target has its own
    // binding query, so the table carries both values.
    struct { int unit; int32_t name; GLenum target; GLenum binding; } cases[] = {
        {17, data->targetSet.targets[19].colorTexture, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
        {18, data->environmentMaps.textures[0], GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
        {19, data->environmentMaps.textures[1], GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
        {20, data->environmentMaps.textures[2], GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
        {21, data->environmentMaps.textures[3], GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device.textureUnits.units[c.unit].name, c.name) << "unit " << c.unit;
        EXPECT_EQ(device.textureUnits.units[c.unit].target, c.target) << "unit " << c.unit;
        // The binding query reports on the active unit only, so each unit is activated before it
        // is asked.
        device.textureUnits.ActivateUnit(GLenum(GL_TEXTURE0 + c.unit));
        GLint bound = -1;
        device.gl11.glGetIntegerv(c.binding, &bound);
        EXPECT_EQ(bound, c.name) << "unit " << c.unit << " in the driver";
    }
    // Puts unit 0 back as the active one before the textures are deleted.
    device.textureUnits.ActivateUnit(GL_TEXTURE0);
    data->targetSet.targets[19].Release(&device);
    for (int32_t& t : data->environmentMaps.textures)
        device.DeleteTexture(&t);
}

} // namespace
