// The device: context and entry points, the state caches (driver calls
// counted through the device's tables), names, guards and matrices.
#include "gl_test_context.h"

#include "core/crc32.h"
#include "core/log.h"

#include <string>

#include <cstring>

namespace {

// Counting stand-ins installed into the device's tables; each forwards to the
// function it replaced.
struct CALL_COUNTS {
    // Plain ints, so that a test table can choose one through a pointer to member (int
    // CALL_COUNTS::*) and so that assigning {} to the record puts them all back to zero.
    int enable = 0, disable = 0, depthMask = 0, depthFunc = 0, cullFace = 0, lineWidth = 0, polygonMode = 0;
    int bindTexture = 0, activeTexture = 0, deleteTextures = 0, deleteBuffers = 0, pixelStore = 0, drawArrays = 0;
    int clientWaitSync = 0;
    // What the driver itself answered just before the latest counted draw, not what the device's
    // cache held; 0 until a draw is counted.
    GLenum lastPolygonModeAtDraw = 0;
};
// Global, because a GL entry point is a bare function pointer and has no room for a pointer to the
// fixture.
CALL_COUNTS g_calls;
GX_GL11 g_real11;
GX_ENTRY_POINTS g_real;

void CEnable(GLenum c) { ++g_calls.enable; g_real11.glEnable(c); }
void CDisable(GLenum c) { ++g_calls.disable; g_real11.glDisable(c); }
void CDepthMask(GLboolean f) { ++g_calls.depthMask; g_real11.glDepthMask(f); }
void CDepthFunc(GLenum f) { ++g_calls.depthFunc; g_real11.glDepthFunc(f); }
void CCullFace(GLenum f) { ++g_calls.cullFace; g_real11.glCullFace(f); }
void CLineWidth(GLfloat w) { ++g_calls.lineWidth; g_real11.glLineWidth(w); }
void CPolygonMode(GLenum f, GLenum m) { ++g_calls.polygonMode; g_real11.glPolygonMode(f, m); }
void CBindTexture(GLenum t, GLuint n) { ++g_calls.bindTexture; g_real11.glBindTexture(t, n); }
void CDeleteTextures(GLsizei n, const GLuint* t) { ++g_calls.deleteTextures; g_real11.glDeleteTextures(n, t); }
void CPixelStorei(GLenum p, GLint v) { ++g_calls.pixelStore; g_real11.glPixelStorei(p, v); }
// Reads the polygon mode at the moment of the draw, because a mode set only for the draw and put
// back afterwards can't be seen once the device's method has returned.
void CDrawArrays(GLenum m, GLint f, GLsizei c)
{
    ++g_calls.drawArrays;
    // The query may write two values, front then back, so the array needs room for both; the front
    // one is kept.
    GLint modes[2] = {};
    g_real11.glGetIntegerv(GL_POLYGON_MODE, modes);
    g_calls.lastPolygonModeAtDraw = GLenum(modes[0]);
    g_real11.glDrawArrays(m, f, c);
}
void CActiveTexture(GLenum u) { ++g_calls.activeTexture; g_real.glActiveTexture(u); }
void CDeleteBuffers(GLsizei n, const GLuint* b) { ++g_calls.deleteBuffers; g_real.glDeleteBuffers(n, b); }
GLenum CClientWaitSync(GLsync s, GLbitfield f, GLuint64 t) { ++g_calls.clientWaitSync; return g_real.glClientWaitSync(s, f, t); }

// A device with a live context whose state-changing entries are swapped for the counting ones.
// Only the entries assigned in SetUp are counted: any other call in the tables goes straight to
// the driver.
class GxDevice : public GL_TEST {
protected:
    void SetUp() override
    {
        GL_TEST::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // tables would be copied from a device that was never set up.
        if (HasFatalFailure())
            return;
        // The counters are global and outlive a test, so each test starts by clearing them.
        g_calls = {};
        g_real11 = device.gl11;
        g_real = device.gl;
        device.gl11.glEnable = CEnable;
        device.gl11.glDisable = CDisable;
        device.gl11.glDepthMask = CDepthMask;
        device.gl11.glDepthFunc = CDepthFunc;
        device.gl11.glCullFace = CCullFace;
        device.gl11.glLineWidth = CLineWidth;
        device.gl11.glPolygonMode = CPolygonMode;
        device.gl11.glBindTexture = CBindTexture;
        device.gl11.glDeleteTextures = CDeleteTextures;
        device.gl11.glPixelStorei = CPixelStorei;
        device.gl11.glDrawArrays = CDrawArrays;
        device.gl.glActiveTexture = CActiveTexture;
        device.gl.glDeleteBuffers = CDeleteBuffers;
        device.gl.glClientWaitSync = CClientWaitSync;
    }
};

TEST_F(GxDevice, EveryListedEntryPointResolvesOrIsReported)
{
    // Three fixed places pin the order of the table: the first entry, the 21st and the last. One
    // index past the end must answer null instead of a name.
    ASSERT_STREQ(GlEntryPointName(0), "glEnablei");
    ASSERT_STREQ(GlEntryPointName(20), "glCreateShader") << "the 21st entry marks a loaded table";
    ASSERT_STREQ(GlEntryPointName(GX_ENTRY_COUNT - 1), "glCompileShader");
    EXPECT_EQ(GlEntryPointName(GX_ENTRY_COUNT), nullptr);
    // The table seen as an array of pointers: slot i belongs to the name at index i, which is what
    // lets one loop check every entry.
    void** slots = device.gl.Slots();
    int missing = 0;
    for (int i = 0; i < GX_ENTRY_COUNT; ++i) {
        // A filled slot doesn't show that the driver has the function, since a slot is filled
        // either way; HasEntryPoint is the question to ask before relying on one.
        EXPECT_NE(slots[i], nullptr) << GlEntryPointName(i) << ": a slot is never left null after loading";
        if (!device.HasEntryPoint(i))
            ++missing;
    }
    // The functions the device itself relies on are all there under Mesa.
    const int needed[] = {GX_ENTRY_glCreateShader, GX_ENTRY_glCompileShader, GX_ENTRY_glGenBuffers,
                          GX_ENTRY_glBufferStorage, GX_ENTRY_glMapBufferRange, GX_ENTRY_glBindFramebuffer,
                          GX_ENTRY_glClearTexImage, GX_ENTRY_glGetStringi, GX_ENTRY_wglSwapIntervalEXT,
                          GX_ENTRY_wglGetSwapIntervalEXT};
    for (int i : needed)
        EXPECT_TRUE(device.HasEntryPoint(i)) << GlEntryPointName(i);
    // A missing final entry is the only one that raises the box.
    EXPECT_TRUE(CapturedBoxes().empty()) << CapturedBoxes().front().caption;
    (void)missing;
}

TEST_F(GxDevice, ASecondLoadForTheSameContextResolvesNothing)
{
    // Kept so that the emptied slot can be filled again at the end: teardown still uses this
    // device and its table.
    GX_ENTRY_POINTS before = device.gl;
    // The null is a marker. If EnsureEntryPoints resolved the table again for the same context the
    // slot would be filled, so finding it still null proves that the load was skipped.
    device.gl.glEnablei = nullptr; // would be resolved again if the load ran
    device.EnsureEntryPoints(0);
    EXPECT_EQ(device.gl.glEnablei, nullptr);
    device.gl.glEnablei = before.glEnablei;
}

TEST_F(GxDevice, ListsEntryNamesInTableOrder)
{
    // Four records more than the table has entries, so that the second call below shows the count
    // stopping at the table's end and not at the capacity given.
    GX_ENTRY_LOADER records[GX_ENTRY_COUNT + 4];
    // With room for 3 records, 3 are written and 3 is returned, so records[2] is the last one that
    // may be read here.
    EXPECT_EQ(GX_DEVICE::ListEntryPointNames(records, 3), 3);
    EXPECT_STREQ(records[2].name, "glBlendColor");
    EXPECT_STREQ(records[0].fallback, "");
    EXPECT_EQ(GX_DEVICE::ListEntryPointNames(records, GX_ENTRY_COUNT + 4), GX_ENTRY_COUNT);
    EXPECT_STREQ(records[GX_ENTRY_COUNT - 3].name, "wglSwapIntervalEXT");
}

TEST_F(GxDevice, ExtensionIdentifiersAreNameCrcs)
{
    // Extensions are looked up by the CRC of their name, so the constant has to equal the CRC of
    // the exact string, capitals and underscores included.
    EXPECT_EQ(Crc32("GL_EXT_texture_filter_anisotropic"), GX_EXT_TEXTURE_FILTER_ANISOTROPIC);
    ASSERT_GT(device.extensionCount, 0);
    // Drivers differ in which of the two debug extensions they list, so either one is enough.
    EXPECT_TRUE(device.HasExtension(Crc32("GL_ARB_debug_output")) || device.HasExtension(Crc32("GL_KHR_debug")));
    EXPECT_FALSE(device.HasExtension(Crc32("GL_no_such_extension")));
    // After the list is freed a lookup must answer false, even for a name that may have been found
    // before.
    device.FreeExtensions();
    EXPECT_EQ(device.extensionCount, 0);
    EXPECT_FALSE(device.HasExtension(Crc32("GL_KHR_debug")));
}

TEST_F(GxDevice, CachedSettersSkipRedundantCalls)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each row gives a
    // call that must change the state, the same call repeated, and the counter of the driver
    // function behind it. The depth test row enables first, so that its disable is a real change
    // whatever the state was before.
    struct {
        const char* name;
        int (*first)(GX_DEVICE&);
        int (*second)(GX_DEVICE&);
        int CALL_COUNTS::*counter;
    } cases[] = {
        {"Enable(GL_BLEND)", [](GX_DEVICE& d) { return d.Enable(GL_BLEND); }, [](GX_DEVICE& d) { return d.Enable(GL_BLEND); }, &CALL_COUNTS::enable},
        {"Disable(GL_DEPTH_TEST)", [](GX_DEVICE& d) { d.Enable(GL_DEPTH_TEST); return d.Disable(GL_DEPTH_TEST); }, [](GX_DEVICE& d) { return d.Disable(GL_DEPTH_TEST); }, &CALL_COUNTS::disable},
        {"DisableDepthWrite", [](GX_DEVICE& d) { return d.DisableDepthWrite(); }, [](GX_DEVICE& d) { return d.DisableDepthWrite(); }, &CALL_COUNTS::depthMask},
        {"SetDepthFunc(GL_LEQUAL)", [](GX_DEVICE& d) { return d.SetDepthFunc(GL_LEQUAL); }, [](GX_DEVICE& d) { return d.SetDepthFunc(GL_LEQUAL); }, &CALL_COUNTS::depthFunc},
        {"SetCullFace(front)", [](GX_DEVICE& d) { return d.SetCullFace(false); }, [](GX_DEVICE& d) { return d.SetCullFace(false); }, &CALL_COUNTS::cullFace},
    };
    // The rows run on one device with no reset between them, so the checks after the loop can rely
    // on blending being left on and the depth test off.
    for (const auto& c : cases) {
        // Three readings of one counter: it must grow between before and afterFirst, and stay at
        // afterFirst once the call is repeated. The setters' results say the same: 1 when the
        // driver was called, 0 when the call was skipped.
        const int before = g_calls.*c.counter;
        const int first = c.first(device);
        const int afterFirst = g_calls.*c.counter;
        EXPECT_EQ(first, 1) << c.name;
        EXPECT_EQ(c.second(device), 0) << c.name;
        EXPECT_EQ(g_calls.*c.counter, afterFirst) << c.name << ": the repeated call reached the driver";
        EXPECT_GT(afterFirst, before) << c.name;
    }
    EXPECT_EQ(device.gl11.glIsEnabled == nullptr, false);
    EXPECT_TRUE(g_real11.glIsEnabled(GL_BLEND)) << "the cache and the driver agree";
    EXPECT_FALSE(g_real11.glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GxDevice, LineWidthAndPolygonModeReturnThePreviousValue)
{
    // The setter returns the value it replaces, which lets a caller put it back later. From the
    // initial 1.0, the first call returns 1.0 and reaches the driver; the second returns 2.0 and
    // doesn't, so the counter ends at 1.
    EXPECT_EQ(device.renderState.SetLineWidth(2.0f), 1.0f);
    EXPECT_EQ(device.renderState.SetLineWidth(2.0f), 2.0f);
    EXPECT_EQ(g_calls.lineWidth, 1);
    EXPECT_EQ(device.renderState.SetPolygonMode(GL_LINE), GLenum(GL_FILL));
    EXPECT_EQ(device.renderState.SetPolygonMode(GL_LINE), GLenum(GL_LINE));
    EXPECT_EQ(g_calls.polygonMode, 1);
}

TEST_F(GxDevice, ScopedEnableRestoresOnlyWhatItChanged)
{
    // If the capability was on before, the scope leaves it on and makes no disable call. If it was
    // off, the scope turns it on and its end makes exactly one disable call.
    struct { bool enabledBefore; bool enabledAfter; int disables; } cases[] = {
        {true, true, 0},
        {false, false, 1},
    };
    for (const auto& c : cases) {
        c.enabledBefore ? device.Enable(GL_SCISSOR_TEST) : device.Disable(GL_SCISSOR_TEST);
        // Cleared after the starting state is set, since setting it may itself make a disable call
        // that would spoil the count.
        g_calls = {};
        {
            // The inner braces end the scope object's life here, so its destructor has already run
            // when the checks below look at the state.
            GX_SCOPED_ENABLE scope(&device, GL_SCISSOR_TEST);
            EXPECT_TRUE(device.IsEnabledCached(GL_SCISSOR_TEST));
        }
        EXPECT_EQ(device.IsEnabledCached(GL_SCISSOR_TEST), c.enabledAfter) << "before " << c.enabledBefore;
        EXPECT_EQ(bool(g_real11.glIsEnabled(GL_SCISSOR_TEST)), c.enabledAfter) << "before " << c.enabledBefore;
        EXPECT_EQ(g_calls.disable, c.disables) << "before " << c.enabledBefore;
    }
}

TEST_F(GxDevice, FullScreenTriangleDrawsFilledAndKeepsLineMode)
{
    // Line mode is the state in which a full-screen triangle would show only its edges, so the
    // draw has to switch to fill and then back again.
    device.renderState.SetPolygonMode(GL_LINE);
    device.DrawFullScreenTriangle(false);
    EXPECT_EQ(g_calls.drawArrays, 1);
    EXPECT_EQ(g_calls.lastPolygonModeAtDraw, GLenum(GL_FILL));
    // The cache and the driver are both checked: if only one were put back, the next
    // SetPolygonMode would compare against a wrong value and skip or repeat a call.
    EXPECT_EQ(device.renderState.polygonMode, GLenum(GL_LINE));
    GLint modes[2] = {};
    g_real11.glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
}

TEST_F(GxDevice, DeleteBufferAndSyncEdgesMakeNoCall)
{
    // The names 0 and -1 both mean that there is no buffer. Neither reaches the driver, and the
    // variable keeps its value: -1 stays -1 and isn't turned into 0.
    struct { int32_t name; int calls; int32_t after; } cases[] = {{0, 0, 0}, {-1, 0, -1}};
    for (const auto& c : cases) {
        int32_t name = c.name;
        device.DeleteBuffer(&name);
        EXPECT_EQ(g_calls.deleteBuffers, c.calls) << "name " << c.name;
        EXPECT_EQ(name, c.after) << "name " << c.name;
    }
    int32_t real = device.NewBufferName();
    ASSERT_GT(real, 0);
    // The name is passed by address because a real deletion also sets the variable to 0, so
    // deleting the same variable twice makes no second call.
    device.DeleteBuffer(&real);
    EXPECT_EQ(g_calls.deleteBuffers, 1);
    EXPECT_EQ(real, 0);
    // A null sync counts as not signalled and is answered without asking the driver.
    EXPECT_FALSE(device.IsSyncSignaled(nullptr));
    EXPECT_EQ(g_calls.clientWaitSync, 0);
    GLsync sync = device.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    g_real11.glGetError();
    // Waits until the driver has completed all earlier commands, the fence among them. Without it
    // the answer below would depend on timing.
    glFinish();
    EXPECT_TRUE(device.IsSyncSignaled(sync));
    device.gl.glDeleteSync(sync);
}

TEST_F(GxDevice, NamesAreDistinctDriverNamesSharedByTexturesAndBuffers)
{
    // Names generated behind the device's back (a library) are never handed
    // out again by the device.
    GLuint foreign[4];
    g_real11.glGenTextures(4, foreign);
    // A braced list is evaluated from left to right, so the names are made in the written order:
    // textures at indices 0, 2, 4 and 5, buffers at 1 and 3.
    int32_t names[6] = {device.NewTextureName(), device.NewBufferName(), device.NewTextureName(),
                        device.NewBufferName(), device.NewTextureName(), device.NewTextureName()};
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(names[i], 0) << i;
        if (i == 1 || i == 3)
            continue; // buffers live in their own namespace
        for (GLuint f : foreign)
            EXPECT_NE(GLuint(names[i]), f) << i;
    }
    // Only names of the same kind are compared with each other: a texture and a buffer may carry
    // the same number without a clash.
    const int textures[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(names[textures[i]], names[textures[j]]) << textures[i] << " " << textures[j];
    EXPECT_NE(names[1], names[3]);
    // The counter follows names made through the device, so the four foreign textures are not in
    // it: six from this test and two from initialisation give 8.
    EXPECT_EQ(device.nameCounter, 6 + 2) << "two names were made at initialisation";
}

TEST_F(GxDevice, InitialStateMatchesTheDriver)
{
    EXPECT_NE(device.whiteTexture, 0u);
    EXPECT_NE(device.flatNormalTexture, 0u);
    // Units 22 and 23 hold the two built-in textures from the start, and the cache has to know it,
    // or a later bind on these units would be compared with the wrong name.
    EXPECT_EQ(device.textureUnits.units[22].name, int32_t(device.whiteTexture));
    EXPECT_EQ(device.textureUnits.units[23].name, int32_t(device.flatNormalTexture));
    EXPECT_EQ(device.textureUnits.units[0].name, 0);
    EXPECT_GT(device.textureUnits.maxTextureSize, 0);
    EXPECT_GT(device.bufferOffsetAlignment, 0);
    // Subtracting 1 flips the lowest set bit and all bits below it, so the result is 0 only when a
    // single bit was set: 256 & 255 is 0, but 48 & 47 is 32. Zero would pass too, which is why the
    // line above asks for more than 0.
    EXPECT_EQ(device.bufferOffsetAlignment & (device.bufferOffsetAlignment - 1), 0) << "a power of two";
    EXPECT_NE(device.defaultVertexArray, 0u);
    EXPECT_EQ(device.viewport[2], 256);
    EXPECT_EQ(device.viewport[3], 128);
    // The flat-normal pixel reads back as R 0x7F, G 0x80, B 0xFF, A 0xFF.
    uint8_t pixel[4] = {};
    GX_SCOPED_TEXTURE bind(&device, GL_TEXTURE0, int32_t(device.flatNormalTexture), GL_TEXTURE_2D);
    // Reads the whole of level 0 into four bytes, so the texture must stay 1 x 1; a larger one
    // would write past the array.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0x7F);
    EXPECT_EQ(pixel[1], 0x80);
    EXPECT_EQ(pixel[2], 0xFF);
    EXPECT_EQ(pixel[3], 0xFF);
    EXPECT_EQ(device.gl11.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GxDevice, PixelStoreGuardSetsOnlyChangedValuesAndRestores)
{
    // Starts from the default record and changes two fields, so exactly two values differ from
    // what the driver already holds.
    GX_PIXEL_STORE record = GX_PIXEL_STORE::Defaults();
    record.values[GX_PIXEL_STORE::Field(GL_UNPACK_ALIGNMENT)] = 1;
    record.values[GX_PIXEL_STORE::Field(GL_PACK_ROW_LENGTH)] = 7;
    {
        GX_SCOPED_PIXEL_STORE scope(&device, record);
        // Two calls on entry, and two more when the scope ends, which makes the 4 checked below;
        // fields equal to the current ones cost no call.
        EXPECT_EQ(g_calls.pixelStore, 2);
        GLint v = 0;
        g_real11.glGetIntegerv(GL_UNPACK_ALIGNMENT, &v);
        EXPECT_EQ(v, 1);
    }
    EXPECT_EQ(g_calls.pixelStore, 4);
    GLint v = 0;
    g_real11.glGetIntegerv(GL_PACK_ROW_LENGTH, &v);
    EXPECT_EQ(v, 0);
    // An enum that isn't a pixel store setting gives -1, so a result must be checked before it is
    // used as an index into values.
    EXPECT_EQ(GX_PIXEL_STORE::Field(GL_TEXTURE_2D), -1);
    EXPECT_EQ(GX_PIXEL_STORE::Field(GL_PACK_SWAP_BYTES), 0);
    EXPECT_EQ(GX_PIXEL_STORE::Field(GL_UNPACK_ALIGNMENT), 15);
}

TEST_F(GxDevice, FramebufferAndViewportGuardsRestore)
{
    const GLuint fb = device.NewFramebufferName();
    // All four numbers differ from the fixture's viewport of 256 x 128 at the origin, so a
    // viewport that isn't put back can't go unnoticed.
    const int32_t small[4] = {1, 2, 30, 40};
    {
        GX_SCOPED_FRAMEBUFFER keepFb(&device, int32_t(fb));
        // This guard only remembers the current viewport; the change is made by SetViewport below.
        // The guard of the framebuffer binds its argument at once.
        GX_SCOPED_VIEWPORT keepViewport(&device);
        device.SetViewport(small);
        GLint bound = 0;
        g_real11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), fb);
    }
    // Starts at -1 so that a query which writes nothing can't be mistaken for framebuffer 0.
    GLint bound = -1, vp[4] = {};
    g_real11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    g_real11.glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(vp[2], 256);
    EXPECT_EQ(device.viewport[2], 256);
    device.gl.glDeleteFramebuffers(1, &fb);
}

TEST_F(GxDevice, PixelViewMatrixMapsPixelsToClipSpace)
{
    // In this mode y grows downwards: clip x is 2x / 256 - 1 and clip y is 1 - 2y / 128. The top
    // left pixel (0, 0) therefore gives (-1, 1), and the centre (128, 64) gives (0, 0).
    device.SetPixelViewMatrix(true);
    struct { double x, y; double clipX, clipY; } cases[] = {
        {0, 0, -1, 1}, {256, 128, 1, -1}, {128, 64, 0, 0}};
    for (const auto& c : cases) {
        const VEC3D p = device.view.TransformPoint(VEC3D{c.x, c.y, 0});
        EXPECT_NEAR(p.x, c.clipX, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.clipY, 1e-9) << c.x << "," << c.y;
    }
}

TEST_F(GxDevice, UnprojectInvertsTheIdentityAndRefusesSingularMatrices)
{
    device.ResetViewAndModelMatrices();
    device.projection.Identity();
    // With all three matrices at identity only the viewport and the depth range are undone: 2 *
    // 128 / 256 - 1, 2 * 64 / 128 - 1 and 2 * 0.5 - 1 are all 0. The result replaces the point in
    // place.
    float p[3] = {128, 64, 0.5f};
    ASSERT_TRUE(device.UnprojectPoint(p));
    EXPECT_NEAR(p[0], 0.0f, 1e-6);
    EXPECT_NEAR(p[1], 0.0f, 1e-6);
    EXPECT_NEAR(p[2], 0.0f, 1e-6);
    // An all-zero model matrix makes the combined matrix impossible to invert, and the call has to
    // say so by returning false.
    std::memset(device.model.m, 0, sizeof(device.model.m));
    float q[3] = {1, 2, 3};
    EXPECT_FALSE(device.UnprojectPoint(q));
}

TEST_F(GxDevice, DeleteContextOnlyForItsOwnContext)
{
    // Its address stands for a context the device doesn't own: the deletion must be refused and
    // the device's own context kept.
    int dummy = 0;
    EXPECT_FALSE(device.DeleteContext(reinterpret_cast<platform::NATIVE_GL_CONTEXT*>(&dummy)));
    EXPECT_NE(device.context, nullptr);
    EXPECT_TRUE(device.MakeCurrent(window, device.context)) << "already recorded: true at once";
    // Deleting its own context also clears the recorded window and leaves no context current on
    // the thread, so no GL call may follow in this test.
    EXPECT_TRUE(device.DeleteContext(device.context));
    EXPECT_EQ(device.context, nullptr);
    EXPECT_EQ(device.window, nullptr);
    EXPECT_EQ(platform::CurrentGLContext(), nullptr);
}

TEST_F(GxDevice, VSyncAnswersWhetherSwapControlExists)
{
    const int r = device.SetVSync(true);
    // Whether swap control exists depends on the driver, so the test accepts both answers but
    // requires the result to agree with the flag; the interval itself is read only where the flag
    // is set.
    EXPECT_EQ(r, g_swapControlAvailable ? 1 : 0);
    if (g_swapControlAvailable) {
        EXPECT_NE(platform::GetSwapInterval(), 0);
    }
    device.SetVSync(false);
    if (g_swapControlAvailable) {
        EXPECT_EQ(platform::GetSwapInterval(), 0);
    }
}

// Uses no fixture because it needs a window and a device of its own, created with the versioned
// request.
TEST(GxDeviceContext, VersionedRequestGivesA45CoreContext)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    SetGlMessageBoxHook(CaptureBox);
    platform::WINDOW_DESC desc;
    desc.width = 32;
    desc.height = 32;
    platform::NATIVE_WINDOW* window = platform::CreateNativeWindow(desc);
    ASSERT_NE(window, nullptr);
    GX_DEVICE device;
    device.CreateContextOnWindow(window, GX_PF_VERSIONED_45 | GX_PF_DOUBLE_BUFFER, false, true);
    ASSERT_NE(device.context, nullptr) << platform::LastVideoError();
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // Folds the version into one number, 4.5 into 45 and 4.6 into 46, so a driver that gives a
    // newer context than the one asked for also passes.
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "initialisation must leave no error on a core context";
    // The context goes before the window it was made on, and the hook is taken out last because it
    // is global and would stay in place for later tests.
    device.DeleteContext(device.context);
    platform::DestroyNativeWindow(window);
    SetGlMessageBoxHook(nullptr);
}

TEST(GxDeviceContext, NoWindowGivesNoContext)
{
    GX_DEVICE device;
    // A null window is refused with 0 before any context is made, so this needs no video
    // initialisation.
    EXPECT_EQ(device.CreateContextOnWindow(nullptr, 0, false, true), 0);
    EXPECT_EQ(device.context, nullptr);
}

std::string g_logged;
// Appends instead of assigning, so a message that arrives in several pieces can still be searched
// as one text.
void CaptureLog(const char* text) { g_logged += text; }

TEST(GxDeviceContext, AFailedContextShowsTheDriverBoxOrALogLine)
{
    ASSERT_TRUE(platform::InitVideo()) << "no display (run under xvfb-run): " << platform::LastVideoError();
    // Through the hook the viewer installs...
    CapturedBoxes().clear();
    SetGlMessageBoxHook(CaptureBox);
    GX_DEVICE device;
    EXPECT_EQ(device.CreateCompatibilityContext(nullptr), nullptr);
    // Fatal on failure, because the lines below index the first box.
    ASSERT_EQ(CapturedBoxes().size(), 1u);
    EXPECT_EQ(CapturedBoxes()[0].caption, "Failed creating OpenGL Context.\nPlease update your GPU drivers.");
    // rfind with position 0 can match only at the very start, so this means "begins with"; what
    // follows the prefix depends on the driver.
    EXPECT_EQ(CapturedBoxes()[0].text.rfind("OpenGL Version: ", 0), 0u) << CapturedBoxes()[0].text;
    EXPECT_EQ(device.context, nullptr);
    EXPECT_EQ(device.window, nullptr);
    // ...and without one, as a log line.
    SetGlMessageBoxHook(nullptr);
    // The same device is used again: a failed creation leaves its context and window null, so a
    // second attempt starts from the same state.
    g_logged.clear();
    SetLogSink(CaptureLog);
    EXPECT_EQ(device.CreateCompatibilityContext(nullptr), nullptr);
    // Taken out before the check, so that nothing logged later is added to the text.
    SetLogSink(nullptr);
    EXPECT_NE(g_logged.find("Failed creating OpenGL Context."), std::string::npos) << g_logged;
}

} // namespace
