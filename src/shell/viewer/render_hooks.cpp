// The installed table of render hooks (render_hooks.h).
#include "shell/viewer/render_hooks.h"

#include <atomic>

namespace {

const RENDER_HOOKS kNoHooks = {};
std::atomic<const RENDER_HOOKS*> g_renderHooks{&kNoHooks};

} // namespace

const RENDER_HOOKS& GetRenderHooks()
{
    return *g_renderHooks.load(std::memory_order_acquire);
}

void SetRenderHooks(const RENDER_HOOKS* hooks)
{
    // The release store pairs with the acquire load in GetRenderHooks, so a reader that sees the
    // new pointer also sees its hooks.
    g_renderHooks.store(hooks ? hooks : &kNoHooks, std::memory_order_release);
}
