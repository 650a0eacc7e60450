// The depth convention of a frame and the process's glClipControl.
#include "render/scene/clip_control.h"

#include "core/crc32.h"
#include "core/log.h"
#include "shell/gl/gx_device.h"

#include <atomic>

namespace {

// 0: not looked up yet, 1: looked up (the entry may be null), 2: held missing.
std::atomic<int32_t> g_lookup{0};
std::atomic<GL_CLIP_CONTROL_FN> g_entry{nullptr};
std::atomic<int32_t> g_fallbackLogged{0};

} // namespace

GL_CLIP_CONTROL_FN ClipControlEntry(GX_DEVICE& device)
{
    // States 0, 1 and 2 drive the lookup: 2 answers null without asking the driver, 1 returns the
    // stored entry even when it is null, and 0 goes on to the lookup.
    const int32_t state = g_lookup.load();
    if (state == 2)
        return nullptr;
    if (state == 1)
        return g_entry.load();
    // Both start at 0 so that a context which rejects these queries counts as older than 4.5 and
    // depends on the extension alone.
    GLint major = 0, minor = 0;
    device.gl11.glGetIntegerv(GL_MAJOR_VERSION, &major);
    device.gl11.glGetIntegerv(GL_MINOR_VERSION, &minor);
    GL_CLIP_CONTROL_FN entry = nullptr;
    if (major > 4 || (major == 4 && minor >= 5) || device.HasExtension(Crc32("GL_ARB_clip_control")))
        entry = reinterpret_cast<GL_CLIP_CONTROL_FN>(GetGLProcAddress("glClipControl", 0));
    // The entry is stored before the state turns 1, so a thread that reads 1 finds it. The
    // exchange only succeeds from 0, which keeps a 2 set meanwhile by SetClipControlMissing.
    g_entry.store(entry);
    int32_t expected = 0;
    g_lookup.compare_exchange_strong(expected, 1);
    return g_lookup.load() == 2 ? nullptr : entry;
}

void SetClipControlMissing(bool missing)
{
    g_entry.store(nullptr);
    g_lookup.store(missing ? 2 : 0);
    g_fallbackLogged.store(0);
}

int32_t ApplyDepthConvention(GX_DEVICE& device, int32_t reversed)
{
    const GL_CLIP_CONTROL_FN clipControl = ClipControlEntry(device);
    if (reversed && clipControl) {
        device.SetClearDepth(0.0);
        device.SetDepthFunc(GL_GREATER);
        clipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        device.depthRangeZeroToOne = 1;
        return 1;
    }
    // exchange returns the old flag, so even with several threads one call logs;
    // SetClipControlMissing arms the message again.
    if (reversed && !g_fallbackLogged.exchange(1))
        LogPrintf("Scene: reversed depth needs glClipControl (OpenGL 4.5 or GL_ARB_clip_control); "
                  "the frames use the normal depth convention\n");
    if (clipControl)
        clipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    if (clipControl || reversed) {
        // The fallback also undoes a reversed state left by earlier frames.
        device.SetClearDepth(1.0);
        device.SetDepthFunc(GL_LEQUAL);
        device.depthRangeZeroToOne = 0;
    }
    return 0;
}
