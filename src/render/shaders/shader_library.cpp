// The per-thread shader library (shader_library.h). It is one block of the
// common heap per thread, allocated on the thread's first call; a thread-exit
// destructor gives it back.
#include "render/shaders/shader_library.h"

#include "core/common_heap.h"

#include <cstddef>
#include <new>

static_assert(alignof(SHADER_LIBRARY) <= alignof(std::max_align_t), "the common heap's blocks align the library");

namespace {

struct LIBRARY_SLOT {
    SHADER_LIBRARY* library = nullptr;
    ~LIBRARY_SLOT()
    {
        if (!library)
            return;
        // The members free their block copies only; their GL programs were
        // released by the viewer (or die with its context).
        library->~SHADER_LIBRARY();
        CommonHeapFree(library);
    }
};

thread_local LIBRARY_SLOT t_library;

} // namespace

SHADER_LIBRARY* GetShaderLibrary()
{
    if (t_library.library)
        return t_library.library;
    void* block = CommonHeapAlloc(sizeof(SHADER_LIBRARY));
    if (!block)
        return nullptr;
    t_library.library = new (block) SHADER_LIBRARY;
    return t_library.library;
}
