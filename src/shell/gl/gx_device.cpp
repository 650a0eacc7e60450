// The OpenGL device: error boxes, entry-point loading, context creation on a
// platform window, the state caches, draws, names, matrices and the scoped
// guards. The texture side is in gx_texture.cpp.
//
// Index of this file:
// [SECTION] Error boxes
// [SECTION] Entry points
// [SECTION] Context
// [SECTION] Extensions, swap control, program queries
// [SECTION] State initialisation
// [SECTION] Cached and storing setters
// [SECTION] Draws, forwards and names
// [SECTION] Matrices
// [SECTION] Uniform blocks and the upload ring
// [SECTION] Scoped guards
#include "shell/gl/gx_device.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/log.h"
#include "platform/thread.h"
#include "shell/viewer/shader_program.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>

//-------------------------------------------------------------------------
// [SECTION] Error boxes
//-------------------------------------------------------------------------

const char* const kGlContextFailedCaption = "Failed creating OpenGL Context.\nPlease update your GPU drivers.";

namespace {

// The default hook writes the box to the log and returns at once, so style and timeout have no
// effect here. Null strings become empty ones, because passing null to %s is undefined.
void LogMessageBox(const char* text, const char* caption, uint32_t, uint32_t)
{
    LogPrintf("[%s] %s\n", caption ? caption : "", text ? text : "");
}

// This pointer is never null: it starts as the log writer and SetGlMessageBoxHook replaces a null
// with the same writer, which is why ShowGlMessageBox calls it without a test.
GX_MESSAGE_BOX_HOOK g_messageBoxHook = LogMessageBox;

} // namespace

// Passing null does not silence the boxes, it brings back the log writer.
void SetGlMessageBoxHook(GX_MESSAGE_BOX_HOOK hook)
{
    g_messageBoxHook = hook ? hook : LogMessageBox;
}

void ShowGlMessageBox(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs)
{
    g_messageBoxHook(text, caption, style, timeoutMs);
}

//-------------------------------------------------------------------------
// [SECTION] Entry points
//-------------------------------------------------------------------------

namespace {

// Names, stubs and the GX_ENTRY_ indices are all generated from the one entry list, so index i
// means the same function in kEntryNames, kMissingStubs and the slots of gl. An entry added
// anywhere but in that list would break the match.
const char* const kEntryNames[GX_ENTRY_COUNT] = {
#define GX_ENTRY_NAME(name, ret, params) #name,
    GX_GL_ENTRY_POINT_LIST(GX_ENTRY_NAME)
#undef GX_ENTRY_NAME
};

// The stand-in of a missing entry: the first call is reported by name, every
// call does nothing and answers 0.
template <int I, class F>
struct MISSING_ENTRY;

// The specialisation takes the function pointer type apart into result and arguments, so the stub
// has the signature of the entry it replaces and can be called through the same pointer.
template <int I, class R, class... A>
struct MISSING_ENTRY<I, R (*)(A...)> {
    static R Call(A...)
    {
        static bool reported = false;
        if (!reported) {
            reported = true;
            LogPrintf("OpenGL function %s is missing: the call is skipped.\n", kEntryNames[I]);
        }
        // A void entry has no value to return, hence the compile-time test. Otherwise R() gives
        // zero, or null for a pointer result, so callers of pointer-returning entries still have
        // to test for null.
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

void* const kMissingStubs[GX_ENTRY_COUNT] = {
#define GX_ENTRY_STUB(name, ret, params) \
    reinterpret_cast<void*>(&MISSING_ENTRY<GX_ENTRY_##name, decltype(GX_ENTRY_POINTS::name)>::Call),
    GX_GL_ENTRY_POINT_LIST(GX_ENTRY_STUB)
#undef GX_ENTRY_STUB
};

// The window-system swap entries are served by the platform layer.
int PlatformSwapInterval(int interval)
{
    return platform::SetSwapInterval(interval) ? 1 : 0;
}

int PlatformGetSwapInterval()
{
    return platform::GetSwapInterval();
}

} // namespace

const char* GlEntryPointName(int index)
{
    return index >= 0 && index < GX_ENTRY_COUNT ? kEntryNames[index] : nullptr;
}

// A failed lookup returns null in any case; report only decides whether a box is shown as well.
// The %ld prints a constant 0 because this branch is reached only with a null pointer.
void* GetGLProcAddress(const char* name, int report)
{
    void* p = platform::GetProcAddress(name);
    if (!p && report) {
        char text[256];
        snprintf(text, sizeof(text), "GetProcAddress(%s) returned %ld\n", name, 0L);
        ShowGlMessageBox(text, "Failed loading OpenGL extension.\nPlease update your GPU drivers.", GX_MB_OK, GX_MB_WAIT);
    }
    return p;
}

// The report flag reaches only the fallback lookup. If the first name fails and there is no
// fallback, null comes back without a box, and LoadEntryPoints then gathers such failures into one
// list.
void* GetGLProcAddressWithFallback(const char* name, const char* fallback, int report)
{
    void* p = platform::GetProcAddress(name);
    if (!p && fallback && *fallback)
        p = GetGLProcAddress(fallback, report);
    return p;
}

void GX_GL11::SetDefaults()
{
// Inside the member function the bare name is the pointer in this struct, while ::name is the
// linked global function. These pointers work before LoadEntryPoints has run, and InitState
// depends on that for its first queries.
#define GX_GL11_DEFAULT(name) name = &::name;
    GX_GL11_LIST(GX_GL11_DEFAULT)
#undef GX_GL11_DEFAULT
}

// Fills the name and fallback of up to count records and returns how many it handled, cut to
// GX_ENTRY_COUNT. The slot member is left for the caller to set.
int GX_DEVICE::ListEntryPointNames(GX_ENTRY_LOADER* records, int count)
{
    if (count > GX_ENTRY_COUNT)
        count = GX_ENTRY_COUNT;
    for (int i = 0; i < count; ++i) {
        records[i].name = kEntryNames[i];
        records[i].fallback = "";
    }
    return count;
}

bool GX_DEVICE::HasEntryPoint(int index) const
{
    if (index < 0 || index >= GX_ENTRY_COUNT)
        return false;
    // The cast is only there because Slots is called on a non-const table; nothing is written
    // through it.
    const void* slot = const_cast<GX_ENTRY_POINTS&>(gl).Slots()[index];
    // A non-null slot is not proof that the driver has the function, since InstallMissingStubs
    // fills the gaps. The bit in missingEntries tells them apart: index 70 is looked up in word 1,
    // bit 6.
    return slot && !(missingEntries[index / 64] >> (index % 64) & 1);
}

// Fills the table in three passes: look up each entry, record and list the ones that stayed null,
// then plug those with stubs. A context must be current, and the table must be zeroed beforehand
// for a new context, or the first test returns with the old pointers.
void GX_DEVICE::LoadEntryPoints(int reportMissing)
{
    if (gl.glCreateShader)
        return; // loaded for this context: InitState clears the table for a new one
    GX_ENTRY_LOADER records[GX_ENTRY_COUNT];
    const int n = ListEntryPointNames(records, GX_ENTRY_COUNT);
    void** slots = gl.Slots();
    std::memset(missingEntries, 0, sizeof(missingEntries));
    for (int i = 0; i < n; ++i) {
        records[i].slot = &slots[i];
        if (*records[i].slot) {
            printf("%s already has an address.\n", records[i].name);
            continue;
        }
        // Both swap entries point at the platform wrappers above instead of a driver lookup, so
        // SetVSync can call them through the table like any other entry.
        if (i == GX_ENTRY_wglSwapIntervalEXT)
            *records[i].slot = reinterpret_cast<void*>(&PlatformSwapInterval);
        else if (i == GX_ENTRY_wglGetSwapIntervalEXT)
            *records[i].slot = reinterpret_cast<void*>(&PlatformGetSwapInterval);
        else
            *records[i].slot = GetGLProcAddressWithFallback(records[i].name, records[i].fallback, 0);
    }
    // Every missing function is listed in the log; the box is raised only when
    // the final entry is missing (a driver that lacks only newer optional
    // functions starts without a box).
    char text[12672];
    // snprintf returns the length the text would have had, so used can pass the end of the buffer.
    // The test in the loop stops appending then; without it sizeof(text) - used would wrap to a
    // huge size. The bits and the count are still kept for entries that no longer fit.
    size_t used = snprintf(text, sizeof(text), "Unable to retrieve OpenGL function:\n");
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        if (slots[i])
            continue;
        ++missing;
        missingEntries[i / 64] |= uint64_t(1) << (i % 64);
        if (used < sizeof(text))
            used += snprintf(text + used, sizeof(text) - used, "\t%s\n", records[i].name);
    }
    if (missing) {
        LogPrintf("%s", text);
        // This must test the slots before the stubs go in, because afterwards the last slot is
        // non-null whether or not the driver has it.
        if (reportMissing && !slots[GX_ENTRY_COUNT - 1])
            ShowGlMessageBox(text, "Failed loading OpenGL extensions. Please update your GPU drivers.", GX_MB_OK,
                             GX_MB_WAIT);
        InstallMissingStubs();
    }
}

// Leaves no slot null, so code may call through gl without testing. Code that needs to pick
// another path for an absent function has to ask HasEntryPoint instead.
void GX_DEVICE::InstallMissingStubs()
{
    void** slots = gl.Slots();
    for (int i = 0; i < GX_ENTRY_COUNT; ++i)
        if (!slots[i])
            slots[i] = kMissingStubs[i];
}

//-------------------------------------------------------------------------
// [SECTION] Context
//-------------------------------------------------------------------------

platform::GL_PIXEL_FORMAT PixelFormatFromFlags(uint32_t flags)
{
    platform::GL_PIXEL_FORMAT f;
    f.doubleBuffer = (flags & GX_PF_DOUBLE_BUFFER) != 0;
    f.depthBits = (flags & GX_PF_DEPTH32) ? 32 : 0;
    f.stencilBits = (flags & GX_PF_STENCIL) ? 1 : 0;
    f.accumBits = (flags & GX_PF_ACCUM) ? 1 : 0;
    f.colorBits = 24;
    f.alphaBits = (flags & GX_PF_ALPHA) ? 8 : 0;
    return f;
}

// Creates a context, lets InitState fill the caches, retries the buffer entries and sets the swap
// interval, in that order. Returns 0 without a window or a context; otherwise the result is that
// of SetVSync, whose flags InitState has just filled.
int GX_DEVICE::CreateContextOnWindow(platform::NATIVE_WINDOW* w, uint32_t pixelFlags, bool swap, bool reportMissing)
{
    if (!w)
        return 0;
    // The flag chooses a core 4.5 context without debug; without it the platform's default request
    // is used, and a failure there also shows a message box.
    platform::NATIVE_GL_CONTEXT* made = (pixelFlags & GX_PF_VERSIONED_45) ? CreateVersionedContext(w, 4, 5, 0)
                                                                           : CreateCompatibilityContext(w);
    if (!made)
        return 0;
    // On success both creation functions have already recorded w and the new context and made it
    // current, so this normally does nothing.
    if (!(window == w && context == made))
        MakeCurrent(w, made);
    // Old-style buffer entry points, resolved again with the report flag when
    // the driver names the extension.
    if (!HasEntryPoint(GX_ENTRY_glBindBufferARB)) {
        // A core profile context no longer accepts GL_EXTENSIONS in glGetString and returns null,
        // so the pointer is tested before strstr reads it.
        const char* all = reinterpret_cast<const char*>(gl11.glGetString(GL_EXTENSIONS));
        if (all && strstr(all, "GL_ARB_vertex_buffer_object")) {
            const int slots[] = {GX_ENTRY_glBindBufferARB, GX_ENTRY_glGenBuffersARB, GX_ENTRY_glBufferDataARB,
                                 GX_ENTRY_glDeleteBuffersARB, GX_ENTRY_glMapBufferARB, GX_ENTRY_glUnmapBufferARB,
                                 GX_ENTRY_glMapBuffer, GX_ENTRY_glUnmapBuffer, GX_ENTRY_glCopyBufferSubData,
                                 GX_ENTRY_glGetBufferSubData};
            for (int i : slots)
                if (void* p = GetGLProcAddress(kEntryNames[i], reportMissing ? 1 : 0)) {
                    // Slot and bit have to change together. With only the slot replaced,
                    // HasEntryPoint would go on reporting the entry as missing.
                    gl.Slots()[i] = p;
                    missingEntries[i / 64] &= ~(uint64_t(1) << (i % 64));
                }
        }
    }
    return SetVSync(swap);
}

namespace {

// A new context, already recorded on the device, becomes current and gets the
// device's state caches; one that cannot be made current is deleted and the
// record cleared, so window and context stay both set or both null.
platform::NATIVE_GL_CONTEXT* AdoptContext(GX_DEVICE* device, platform::NATIVE_WINDOW* w,
                                          platform::NATIVE_GL_CONTEXT* made)
{
    // InitState queries the driver and creates textures, so it may run only once the context is
    // current.
    if (!platform::MakeGLContextCurrent(w, made)) {
        platform::DeleteGLContext(made);
        device->window = nullptr;
        device->context = nullptr;
        return nullptr;
    }
    device->InitState();
    return made;
}

} // namespace

platform::NATIVE_GL_CONTEXT* GX_DEVICE::CreateCompatibilityContext(platform::NATIVE_WINDOW* w)
{
    platform::GL_CONTEXT_REQUEST request; // 4.5 compatibility with the debug flag
    platform::NATIVE_GL_CONTEXT* made = platform::CreateGLContext(w, request);
    if (!made) {
        // No context to read the version and GPU strings from: the platform's
        // reason stands in for them.
        char text[4096];
        // The text goes out through the message box hook with a timeout of 10000, and the record
        // is cleared below so that no earlier window or context stays on the device.
        snprintf(text, sizeof(text), "OpenGL Version: %s \nGPU: %s %s\n", "unavailable", platform::LastVideoError(), "");
        ShowGlMessageBox(text, kGlContextFailedCaption, GX_MB_ICONERROR, 10000);
        window = nullptr;
        context = nullptr;
        return nullptr;
    }
    window = w;
    context = made;
    return AdoptContext(this, w, made);
}

platform::NATIVE_GL_CONTEXT* GX_DEVICE::CreateVersionedContext(platform::NATIVE_WINDOW* w, int major, int minor,
                                                               uint32_t flags)
{
    platform::GL_CONTEXT_REQUEST request;
    request.major = major;
    request.minor = minor;
    request.core = true; // a versioned request without a profile gets the core profile
    request.debug = (flags & 0x1) != 0; // WGL_CONTEXT_DEBUG_BIT_ARB
    platform::NATIVE_GL_CONTEXT* made = platform::CreateGLContext(w, request);
    // Window and context are recorded before AdoptContext runs, because InitState works on this
    // device; AdoptContext clears both again if the context cannot be made current.
    window = made ? w : nullptr;
    context = made;
    if (!made)
        return nullptr;
    return AdoptContext(this, w, made);
}

// Switches the thread to a context that already exists. It does not call InitState, so the caches
// and the entry table keep what they held for the previous context.
bool GX_DEVICE::MakeCurrent(platform::NATIVE_WINDOW* w, platform::NATIVE_GL_CONTEXT* c)
{
    if (window == w && context == c)
        return true;
    // Half a pair counts as none: a window without a context, or the reverse, releases the current
    // context.
    if (!w || !c) {
        w = nullptr;
        c = nullptr;
    }
    window = w;
    context = c;
    // Up to 11 attempts with a 10 ms sleep between them, so a call that keeps failing blocks for
    // about 100 ms before it returns false.
    for (int attempt = 0; attempt < 11; ++attempt) {
        if (platform::MakeGLContextCurrent(w, c))
            return true;
        if (attempt < 10)
            platform::SleepMs(10);
    }
    return false;
}

// Deletes only the context recorded on this device and refuses any other, null included.
bool GX_DEVICE::DeleteContext(platform::NATIVE_GL_CONTEXT* c)
{
    if (!c || context != c)
        return false;
    // The ring goes first, while the context is still current and recorded: its buffers are
    // unmapped and deleted through GL calls, and ReleaseUploadRing does nothing once context is
    // null.
    ReleaseUploadRing();
    FreeExtensions();
    window = nullptr;
    context = nullptr;
    // The context is released from the thread before it is deleted, and the entry table is zeroed
    // afterwards so that LoadEntryPoints does not take the old pointers for loaded ones.
    platform::MakeGLContextCurrent(nullptr, nullptr);
    platform::DeleteGLContext(c);
    std::memset(&gl, 0, sizeof(gl));
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Extensions, swap control, program queries
//-------------------------------------------------------------------------

int32_t g_swapControlAvailable = 0;
// Both flags are globals shared by all devices and are rewritten by each InitState, so they
// describe the context that was initialised last.
int32_t g_adaptiveSwapAvailable = 0;

// Stores the CRC-32 of each extension name instead of the text, so HasExtension compares plain
// integers. It calls glGetStringi through gl, so LoadEntryPoints must have run. If the count is
// zero or the allocation fails the list stays empty and HasExtension answers false.
void GX_DEVICE::ReadExtensions()
{
    FreeExtensions();
    GLint count = 0;
    gl11.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (count <= 0)
        return;
    // Room for every name the driver lists (a fixed 2048 would overflow).
    extensions = static_cast<uint32_t*>(CommonHeapAlloc(sizeof(uint32_t) * size_t(count)));
    if (!extensions)
        return;
    extensionCapacity = count;
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* name = gl.glGetStringi(GL_EXTENSIONS, GLuint(i));
        // The count advances only for names that were returned, so extensionCount may end below
        // extensionCapacity and the stored ids have no gaps.
        if (name)
            extensions[extensionCount++] = Crc32(name);
    }
    // No window-system extension string on this platform: the swap flags come
    // from the platform's own probe (InitState).
}

bool GX_DEVICE::HasExtension(uint32_t id) const
{
    for (int32_t i = 0; i < extensionCount; ++i)
        if (extensions[i] == id)
            return true;
    return false;
}

// Resetting pointer and counts makes a second call harmless. ReadExtensions, DeleteContext and the
// destructor all come through here.
void GX_DEVICE::FreeExtensions()
{
    if (extensions)
        CommonHeapFree(extensions);
    extensions = nullptr;
    extensionCount = 0;
    extensionCapacity = 0;
}

// Returns 0 if the platform offers no swap control, else 1, even when the interval already fits
// and nothing is sent.
int GX_DEVICE::SetVSync(bool enable)
{
    if (!g_swapControlAvailable)
        return 0;
    const int current = gl.wglGetSwapIntervalEXT();
    // An interval of -1 asks for adaptive sync, which waits for the vertical blank but swaps at
    // once when a frame comes late. It is preferred wherever it is available.
    if (g_adaptiveSwapAvailable) {
        if (enable && current != -1)
            gl.wglSwapIntervalEXT(-1);
        else if (!enable && current != 0)
            gl.wglSwapIntervalEXT(0);
    } else if ((current == 0) != (!enable)) {
        // Only on and off are compared, so any non-zero interval counts as on. With current 2 and
        // enable true both sides are false and the 2 is kept; with current 0 they differ and 1 is
        // set.
        gl.wglSwapIntervalEXT(enable ? 1 : 0);
    }
    return 1;
}

// Uses the driver's query if it exists, else rebuilds the answers for uniform blocks and uniforms
// from older calls. In that path a property without an equivalent leaves its element of params
// untouched, so callers should fill params beforehand.
void GX_DEVICE::GetProgramResourceiv(GLuint program, GLenum interface, GLuint index, GLsizei propCount,
                                     const GLenum* props, GLsizei bufSize, GLsizei* length, GLint* params)
{
    if (HasEntryPoint(GX_ENTRY_glGetProgramResourceiv)) {
        gl.glGetProgramResourceiv(program, interface, index, propCount, props, bufSize, length, params);
        return;
    }
    if (interface == GL_UNIFORM_BLOCK) {
        // Both limits apply: three properties with a bufSize of 2 yield two values, and length
        // then reports 2.
        for (GLsizei i = 0; i < propCount && i < bufSize; ++i) {
            GLenum mapped = 0;
            switch (props[i]) {
            case GL_BUFFER_BINDING: mapped = GL_UNIFORM_BLOCK_BINDING; break;
            case GL_BUFFER_DATA_SIZE: mapped = GL_UNIFORM_BLOCK_DATA_SIZE; break;
            case GL_NUM_ACTIVE_VARIABLES: mapped = GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS; break;
            case GL_REFERENCED_BY_VERTEX_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_VERTEX_SHADER; break;
            case GL_REFERENCED_BY_TESS_CONTROL_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_TESS_CONTROL_SHADER; break;
            case GL_REFERENCED_BY_TESS_EVALUATION_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_TESS_EVALUATION_SHADER; break;
            case GL_REFERENCED_BY_GEOMETRY_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_GEOMETRY_SHADER; break;
            case GL_REFERENCED_BY_FRAGMENT_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_FRAGMENT_SHADER; break;
            case GL_REFERENCED_BY_COMPUTE_SHADER: mapped = GL_UNIFORM_BLOCK_REFERENCED_BY_COMPUTE_SHADER; break;
            // Here continue belongs to the for loop, not the switch: it skips the query below,
            // which would otherwise be made with a name of 0.
            default: continue;
            }
            gl.glGetActiveUniformBlockiv(program, index, mapped, &params[i]);
        }
    } else if (interface == GL_UNIFORM) {
        GLsizei nameLength = -1;
        GLint size = 0;
        GLenum type = 0;
        char name[256];
        // One call supplies the values that several properties may ask for, so it stands before
        // the loop. The offset and the block index are not part of its answer and are fetched one
        // by one.
        gl.glGetActiveUniform(program, index, 255, &nameLength, &size, &type, name);
        for (GLsizei i = 0; i < propCount && i < bufSize; ++i) {
            switch (props[i]) {
            case GL_NAME_LENGTH: params[i] = nameLength; break;
            case GL_TYPE: params[i] = GLint(type); break;
            case GL_OFFSET: gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &params[i]); break;
            case GL_BLOCK_INDEX: gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &params[i]); break;
            default: break;
            }
        }
    }
    if (length)
        *length = propCount < bufSize ? propCount : bufSize;
}

void GX_DEVICE::GetProgramInterfaceiv(GLuint program, GLenum interface, GLenum pname, GLint* params)
{
    if (HasEntryPoint(GX_ENTRY_glGetProgramInterfaceiv)) {
        gl.glGetProgramInterfaceiv(program, interface, pname, params);
        return;
    }
    // Without the driver's function only the number of active resources can be answered, and only
    // for uniforms and uniform blocks. Anything else returns with params unwritten.
    if (pname != GL_ACTIVE_RESOURCES)
        return;
    if (interface == GL_UNIFORM)
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, params);
    else if (interface == GL_UNIFORM_BLOCK)
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, params);
}

//-------------------------------------------------------------------------
// [SECTION] State initialisation
//-------------------------------------------------------------------------

namespace {

// The capabilities whose state the cache reads at initialisation. Asking the
// driver about every value below 0x10000 would make 65536 calls, nearly all
// raising GL_INVALID_ENUM (a flood of messages on a debug context); any other
// capability is learnt on its first Enable or Disable.
const GLenum kCachedCaps[] = {
    GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_MULTISAMPLE,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_FRAMEBUFFER_SRGB, GL_PROGRAM_POINT_SIZE, GL_DEPTH_CLAMP, GL_DITHER,
    GL_PRIMITIVE_RESTART, GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_RASTERIZER_DISCARD, GL_COLOR_LOGIC_OP,
    GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2, GL_CLIP_DISTANCE3, GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
};

// One bit per capability, 32 to a word. GL_BLEND is 0x0BE2, or 3042, and lands in word 95, bit 2.
// Callers must keep cap below 0x10000, the range that Enable and Disable check for.
bool BitOf(const uint32_t* bits, GLenum cap)
{
    return (bits[cap >> 5] >> (cap & 31)) & 1;
}

void SetBit(uint32_t* bits, GLenum cap, bool on)
{
    if (on)
        bits[cap >> 5] |= 1u << (cap & 31);
    else
        bits[cap >> 5] &= ~(1u << (cap & 31));
}

} // namespace

// Sets up memory only and makes no driver call, so a device can be built before any context
// exists. InitState later replaces most of these values with what the driver reports.
GX_DEVICE::GX_DEVICE()
{
    std::memset(enableBits, 0, sizeof(enableBits));
    std::memset(enableKnown, 0, sizeof(enableKnown));
    std::memset(&gl, 0, sizeof(gl));
    pixelStore = GX_PIXEL_STORE::Defaults();
    projection.Identity();
    view.Identity();
    model.Identity();
    sceneMatrix.Identity();
    previousView.Identity();
    // The ring buffers and the sub-objects below keep a pointer back to this device, so a device
    // must stay at its address: a copy would carry pointers to the original.
    for (GX_UPLOAD_BUFFER& b : uploadRing)
        b.device = this;
    gl11.SetDefaults();
    renderState.device = this;
    textureUnits.device = this;
    shadowMap.device = this;
}

GX_DEVICE::~GX_DEVICE()
{
    // Only the extension list is freed here. GL objects and the context are not touched, so
    // DeleteContext has to be called first.
    FreeExtensions();
}

// Brings the caches in line with a context that has just become current. The setters skip calls
// whose value matches the cache, so a wrong value here would suppress a call that is needed. The
// order matters: gl11 queries work at once, gl entries only after LoadEntryPoints, and
// HasExtension only after ReadExtensions.
void GX_DEVICE::InitState()
{
    nameCounter = 0;
    std::memset(enableBits, 0, sizeof(enableBits));
    std::memset(enableKnown, 0, sizeof(enableKnown));
    for (GLenum cap : kCachedCaps) {
        SetBit(enableBits, cap, gl11.glIsEnabled(cap) == GL_TRUE);
        // Marking the bit as known is what lets Enable and Disable trust it; for the rest the
        // first call always reaches the driver.
        SetBit(enableKnown, cap, true);
    }
    textureUnits.Reset(this);
    // Zeroing the table makes LoadEntryPoints look everything up again, since it returns early
    // while glCreateShader is set and addresses may differ between contexts.
    std::memset(&gl, 0, sizeof(gl));
    LoadEntryPoints(1);
    ReadExtensions();
    uniformWords[0] = uniformWords[1] = 0;

    GLboolean depthMask = GL_TRUE;
    gl11.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    depthWrite = depthMask == GL_TRUE;

    GLint a = 0, b = 0, c = 0;
    gl11.glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &a);
    gl11.glGetIntegerv(GL_MIN_MAP_BUFFER_ALIGNMENT, &b);
    gl11.glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &c);
    // One value serves all three kinds of buffer use, so the largest is taken: 256, 64 and 16 give
    // 256. A query the context does not know leaves its 0, which never wins. StreamUpload aligns
    // its offsets to the result.
    bufferOffsetAlignment = 0;
    for (GLint v : {a, b, c})
        if (v > bufferOffsetAlignment)
            bufferOffsetAlignment = v;

    const GLenum stencilNames[7] = {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL,
                                    GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK};
    for (int i = 0; i < 7; ++i)
        gl11.glGetIntegerv(stencilNames[i], &renderState.stencil[i]);

    GLint cullMode = GL_BACK;
    gl11.glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    cullBack = cullMode == GL_BACK;

    gl11.glGetIntegerv(GL_VIEWPORT, viewport);
    // The product is taken in 64 bits because 65536 by 65536 would wrap to 0 in 32 bits and pass
    // for empty. A rectangle without area is stored as four zeros, so its origin is dropped too.
    if (int64_t(viewport[2]) * viewport[3] == 0)
        std::memset(viewport, 0, sizeof(viewport));
    gl11.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    if (int64_t(scissor[2]) * scissor[3] == 0)
        std::memset(scissor, 0, sizeof(scissor));

    depthFunc = GL_LESS;
    gl11.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureUnits.maxTextureSize);
    gl11.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    renderState.sceneValues[0] = 0.0f;
    renderState.sceneValues[1] = 2.0f;
    renderState.sceneWord = 0;

    // Two elements are needed because a driver may answer with separate front and back modes. Only
    // the first is kept, which suffices since SetPolygonMode sets both faces together.
    GLint polygonModes[2] = {GL_FILL, GL_FILL};
    gl11.glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    renderState.polygonMode = GLenum(polygonModes[0]);

    const GLenum blendNames[4] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
    for (int i = 0; i < 4; ++i) {
        GLint v = 0;
        gl11.glGetIntegerv(blendNames[i], &v);
        renderState.blendFuncs[i] = GLenum(v);
    }
    gl11.glGetFloatv(GL_LINE_WIDTH, &renderState.lineWidth);
    gl11.glGetFloatv(GL_POINT_SIZE, &renderState.pointSize);

    GLint active = GL_TEXTURE0;
    gl11.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    textureUnits.activeUnit = GLenum(active);
    // The unit records are cleared before the fixed textures below are bound, so that the records
    // of units 22 and 23 survive.
    for (int i = 0; i < 32; ++i)
        textureUnits.units[i].name = 0;
    textureUnits.maxAnisotropy = 0.0f;
    // Without the extension this query would raise an error, and the limit stays at 0.
    if (HasExtension(GX_EXT_TEXTURE_FILTER_ANISOTROPIC))
        gl11.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &textureUnits.maxAnisotropy);
    gl11.glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &textureUnits.combinedUnits);
    gl11.glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);

    depthRangeZeroToOne = 0;
    for (int i = 2; i < 5; ++i)
        uniformWords[i] = 0;
    uniformWord = 1;
    std::memset(renderState.uniformVectors, 0, sizeof(renderState.uniformVectors));
    const float values[4] = {3.0f, 1.0f, 0.0f, 3.0f};
    std::memcpy(renderState.uniformValues, values, sizeof(values));

    gl11.glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &polygonOffset[0]);
    gl11.glGetFloatv(GL_POLYGON_OFFSET_UNITS, &polygonOffset[1]);
    projection.Identity();
    model.Identity();
    view.Identity();

    // White and flat-normal textures on their fixed units 22 and 23.
    const uint32_t white = 0xFFFFFFFFu, flatNormal = 0xFFFF807Fu;
    struct { uint32_t* name; const uint32_t* pixel; int unit; } fixed[] = {
        {&whiteTexture, &white, 22}, {&flatNormalTexture, &flatNormal, 23}};
    for (const auto& f : fixed) {
        *f.name = uint32_t(NewTextureName());
        // The 1x1 image is uploaded through unit 0, then unbound there and bound on its own unit,
        // so unit 0 ends up free. Both names are created anew for each context.
        textureUnits.BindTexture(0, int32_t(*f.name), GL_TEXTURE_2D);
        textureUnits.AllocRGBA8(GL_TEXTURE0, 1, 1, f.pixel);
        textureUnits.UnbindUnit(GL_TEXTURE0, GL_TEXTURE_2D);
        textureUnits.BindTexture(f.unit, int32_t(*f.name), GL_TEXTURE_2D);
    }

    // A core profile refuses to draw without a vertex array object, so one is created and bound
    // from the start. This needs the loaded gl table.
    defaultVertexArray = NewVertexArrayName();
    gl.glBindVertexArray(defaultVertexArray);
    uniformValues[0] = 1.0f;
    uniformValues[1] = 0.5f;
    uploadRingNext = 0;
    // Some queries above may not be valid in this context. Draining their errors keeps a later
    // glGetError from blaming an unrelated call.
    while (gl11.glGetError() != GL_NO_ERROR) {}

    bool available = false, adaptive = false;
    platform::QuerySwapControl(&available, &adaptive);
    g_swapControlAvailable = available;
    g_adaptiveSwapAvailable = adaptive;
}

//-------------------------------------------------------------------------
// [SECTION] Cached and storing setters
//-------------------------------------------------------------------------

int GX_DEVICE::Enable(GLenum cap)
{
    // Returns 1 if the driver was called and 0 if the cache made the call needless. Code that
    // changes a capability directly through GL leaves the cache stale, and a later Enable may then
    // be skipped.
    if (cap >= 0x10000) { // outside the cache
        gl11.glEnable(cap);
        return 1;
    }
    if (BitOf(enableKnown, cap) && BitOf(enableBits, cap))
        return 0;
    SetBit(enableBits, cap, true);
    SetBit(enableKnown, cap, true);
    gl11.glEnable(cap);
    return 1;
}

int GX_DEVICE::Disable(GLenum cap)
{
    if (cap >= 0x10000) {
        gl11.glDisable(cap);
        return 1;
    }
    if (BitOf(enableKnown, cap) && !BitOf(enableBits, cap))
        return 0;
    SetBit(enableBits, cap, false);
    SetBit(enableKnown, cap, true);
    gl11.glDisable(cap);
    return 1;
}

bool GX_DEVICE::IsEnabledCached(GLenum cap) const
{
    // A capability that has not been learnt has a cleared bit and so reads as disabled, as does
    // any value of 0x10000 or above. The driver is not asked.
    return cap < 0x10000 && BitOf(enableBits, cap);
}

int GX_DEVICE::EnableDepthWrite()
{
    if (depthWrite)
        return 0;
    depthWrite = 1;
    gl11.glDepthMask(GL_TRUE);
    return 1;
}

int GX_DEVICE::DisableDepthWrite()
{
    if (!depthWrite)
        return 0;
    depthWrite = 0;
    gl11.glDepthMask(GL_FALSE);
    return 1;
}

int GX_DEVICE::SetCullFace(bool back)
{
    if (bool(cullBack) == back)
        return 0;
    cullBack = back;
    gl11.glCullFace(back ? GL_BACK : GL_FRONT);
    return 1;
}

int GX_DEVICE::SetDepthFunc(GLenum func)
{
    if (depthFunc == func)
        return 0;
    depthFunc = func;
    gl11.glDepthFunc(func);
    return 1;
}

namespace {

// Cached GL state: the call reaches the driver only when the value changes;
// the caller gets the value it replaced.
template <class T, class APPLY>
T SwapCachedState(T& cached, T value, APPLY apply)
{
    // The return value lets a caller set a state for a moment and put the old one back, as
    // DrawFullScreenTriangle does with the polygon mode.
    const T previous = cached;
    if (previous != value) {
        cached = value;
        apply(value);
    }
    return previous;
}

} // namespace

double GX_DEVICE::SetClearDepth(double depth)
{
    return SwapCachedState(clearDepth, depth, gl11.glClearDepth);
}

void GX_DEVICE::SetPolygonOffset(float factor, float units)
{
    if (polygonOffset[0] == factor && polygonOffset[1] == units)
        return;
    polygonOffset[0] = factor;
    polygonOffset[1] = units;
    gl11.glPolygonOffset(factor, units);
}

void GX_DEVICE::SetViewport(const int32_t rect[4])
{
    // Unlike the setters that compare first, this one stores and always calls the driver. The
    // stored copy is what the pixel matrices, UnprojectPoint and GX_SCOPED_VIEWPORT read.
    std::memcpy(viewport, rect, sizeof(viewport));
    gl11.glViewport(rect[0], rect[1], rect[2], rect[3]);
}

void GX_DEVICE::SetScissor(const int32_t rect[4])
{
    std::memcpy(scissor, rect, sizeof(scissor));
    gl11.glScissor(rect[0], rect[1], rect[2], rect[3]);
}

void GX_DEVICE::SetClearColor(float r, float g, float b, float a)
{
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
    gl11.glClearColor(r, g, b, a);
}

void GX_DEVICE::ApplyPixelStore(const GX_PIXEL_STORE& record)
{
    // Only parameters that differ from the last applied record are sent. The comparison needs the
    // old record, so pixelStore is replaced after the loop.
    for (int i = 0; i < 16; ++i)
        if (record.values[i] != pixelStore.values[i])
            gl11.glPixelStorei(GX_PIXEL_STORE::Name(i), record.values[i]);
    pixelStore = record;
}

void GX_DEVICE::ResetColorMask()
{
    gl11.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GX_DEVICE::SetCurrentProgram(SHADER_PROGRAM* program, GLuint id)
{
    currentProgram = program;
    // Without a program the id is ignored and 0 is bound, so record and driver agree that none is
    // active.
    gl.glUseProgram(program ? id : 0);
}

GLenum GX_RENDER_STATE::SetPolygonMode(GLenum mode)
{
    // glPolygonMode takes a face as well, so a lambda adapts it to the one-argument call that
    // SwapCachedState makes. Line width and point size pass the GL function itself.
    return SwapCachedState(polygonMode, mode, [this](GLenum m) { device->gl11.glPolygonMode(GL_FRONT_AND_BACK, m); });
}

float GX_RENDER_STATE::SetLineWidth(float width)
{
    return SwapCachedState(lineWidth, width, device->gl11.glLineWidth);
}

float GX_RENDER_STATE::SetPointSize(float size)
{
    return SwapCachedState(pointSize, size, device->gl11.glPointSize);
}

void GX_RENDER_STATE::SetBlendFuncSeparate(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha)
{
    // The four values are kept in the order in which InitState reads them and GX_SCOPED_BLEND
    // hands them back: colour source, colour destination, alpha source, alpha destination.
    blendFuncs[0] = srcRgb;
    blendFuncs[1] = dstRgb;
    blendFuncs[2] = srcAlpha;
    blendFuncs[3] = dstAlpha;
    device->gl.glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
}

void GX_RENDER_STATE::SetBlendEquation(GLenum equation)
{
    blendEquation = equation;
    device->gl.glBlendEquation(equation);
}

void GX_RENDER_STATE::SetBlendColor(float r, float g, float b, float a)
{
    blendColor[0] = r;
    blendColor[1] = g;
    blendColor[2] = b;
    blendColor[3] = a;
    device->gl.glBlendColor(r, g, b, a);
}

void GX_RENDER_STATE::SetStencilFunc(GLenum function, GLint reference, GLuint mask)
{
    // Elements 0 to 2 follow the order of stencilNames in InitState. The mask is held as a signed
    // value with its bits unchanged, so 0xFFFFFFFF is stored as -1.
    stencil[0] = GLint(function);
    stencil[1] = reference;
    stencil[2] = GLint(mask);
    device->gl11.glStencilFunc(function, reference, mask);
}

void GX_RENDER_STATE::SetLightDirection(int light, float x, float y, float z)
{
    // Only lights 0 to 3 exist here; any other index is ignored.
    if (light < 0 || light > 3)
        return;
    GX_LIGHT& l = lights[light];
    l.direction[0] = x;
    l.direction[1] = y;
    l.direction[2] = z;
    const float squared = x * x + y * y + z * z;
    // A zero vector keeps scale 1, which avoids a division by zero and leaves it zero; a unit
    // vector needs no root. For (3, 0, 4) the square is 25 and the scale 0.2, giving (0.6, 0,
    // 0.8).
    const float scale = (squared == 0.0f || squared == 1.0f) ? 1.0f : 1.0f / std::sqrt(squared);
    l.normalizedDirection[0] = x * scale;
    l.normalizedDirection[1] = y * scale;
    l.normalizedDirection[2] = z * scale;
}

//-------------------------------------------------------------------------
// [SECTION] Draws, forwards and names
//-------------------------------------------------------------------------

namespace {

// Brings the current program up to date; false when it must not draw (its
// build failed), and the draw is then skipped.
bool PrepareDraw(GX_DEVICE* device, bool applyUniforms)
{
    // With no program recorded the draw goes ahead with whatever is bound in GL. With one, the
    // plain uniforms are applied only on request, while UploadUniformBlocks runs for each draw, so
    // that values written by WriteBlockUniform can reach it.
    SHADER_PROGRAM* program = device->currentProgram;
    if (!program)
        return true;
    if (!ProgramCanDraw(program))
        return false;
    if (applyUniforms)
        program->ApplyUniforms(device);
    program->UploadUniformBlocks(device);
    return true;
}

} // namespace

void GX_DEVICE::DrawArrays(GLenum mode, GLint first, GLsizei count, bool applyUniforms)
{
    if (PrepareDraw(this, applyUniforms))
        gl11.glDrawArrays(mode, first, count);
}

void GX_DEVICE::DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum indexType, uintptr_t indexOffset,
                                       GLint baseVertex, bool applyUniforms)
{
    if (PrepareDraw(this, applyUniforms))
        gl.glDrawElementsBaseVertex(mode, count, indexType, reinterpret_cast<void*>(indexOffset), baseVertex);
}

void GX_DEVICE::DrawLines(GLint first, GLsizei count, float lineWidth, bool applyUniforms)
{
    // The width is set before the program is checked and is not put back, so it stays changed even
    // when the draw is skipped.
    renderState.SetLineWidth(lineWidth);
    if (PrepareDraw(this, applyUniforms))
        gl11.glDrawArrays(GL_LINES, first, count);
}

void GX_DEVICE::DrawFullScreenTriangle(bool applyUniforms)
{
    // Leaving before the polygon mode is switched means there is nothing to restore on this path.
    if (!PrepareDraw(this, applyUniforms))
        return;
    // In line or point mode the triangle would not cover the screen, so filling is forced for this
    // draw. No vertex data is set up here: the vertex shader has to place the three vertices
    // itself, for instance from gl_VertexID.
    const GLenum previous = renderState.SetPolygonMode(GL_FILL);
    gl11.glDrawArrays(GL_TRIANGLES, 0, 3);
    renderState.SetPolygonMode(previous);
}

void GX_DEVICE::DispatchCompute(GLuint x, GLuint y, GLuint z, bool applyUniforms)
{
    if (PrepareDraw(this, applyUniforms))
        gl.glDispatchCompute(x, y, z);
}

GLuint GX_DEVICE::NewVertexArrayName()
{
    GLuint name = 0;
    gl.glGenVertexArrays(1, &name);
    return name;
}

GLuint GX_DEVICE::NewFramebufferName()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return name;
}

void GX_DEVICE::DeleteBuffer(int32_t* name)
{
    // Both 0 and -1 stand for no buffer. The name is zeroed after deletion, so a second call with
    // the same variable does nothing.
    if (!name || *name == 0 || *name == -1)
        return;
    const GLuint n = GLuint(*name);
    gl.glDeleteBuffers(1, &n);
    *name = 0;
}

bool GX_DEVICE::IsSyncSignaled(GLsync sync)
{
    if (!sync)
        return false;
    // A timeout of 0 makes this a poll that never blocks. No flush is requested either, so the
    // commands up to the fence must be flushed elsewhere, or it may never signal. A failed wait
    // counts as not signalled.
    const GLenum r = gl.glClientWaitSync(sync, 0, 0);
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
}

// Names come from the driver one at a time. Reserving a block and counting
// on consecutive names from 1 would alias names that other code (a library,
// the UI backend) generated first.
int32_t GX_DEVICE::NewTextureName()
{
    GLuint name = 0;
    // Calling the stub of a missing entry would leave the name at 0, so the presence test decides
    // which table to use.
    if (HasEntryPoint(GX_ENTRY_glGenTextures))
        gl.glGenTextures(1, &name);
    else
        gl11.glGenTextures(1, &name);
    // The counter is only a tally since InitState, shared by textures and buffers; no name is
    // derived from it.
    ++nameCounter;
    return int32_t(name);
}

int32_t GX_DEVICE::NewBufferName()
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    ++nameCounter;
    return int32_t(name);
}

//-------------------------------------------------------------------------
// [SECTION] Matrices
//-------------------------------------------------------------------------

void GX_DEVICE::ResetViewAndModelMatrices()
{
    view.Identity();
    model.Identity();
}

void GX_DEVICE::SetPixelModelMatrix()
{
    // The matrix is not reset first, so the change adds to what model already holds. With a
    // viewport 800 wide the scale is 0.0025, and 800 pixels span the 2 units from -1 to 1. Width
    // and height must not be zero.
    model.Translate(-1.0, 1.0, 0.0);
    model.Scale(2.0 / viewport[2], 2.0 / viewport[3], 1.0);
}

void GX_DEVICE::SetPixelViewMatrix(bool reset)
{
    if (reset) {
        projection.Identity();
        view.Identity();
        model.Identity();
    }
    view.Translate(-1.0, 1.0, 0.0);
    // The negative scale turns the y axis round, so y in pixels grows downwards, unlike in
    // SetPixelModelMatrix. The viewport size is again a divisor and must not be zero.
    view.Scale(2.0 / viewport[2], -2.0 / viewport[3], 1.0);
}

// Takes a window position with depth back to model space by undoing projection, view and model.
// The point is overwritten only on success; an empty viewport, a singular matrix or a zero w
// returns false and leaves it as it was.
bool GX_DEVICE::UnprojectPoint(float point[3]) const
{
    MAT4D m, inverse;
    MAT4D::Multiply(projection, view, m);
    MAT4D::Multiply(m, model, m);
    if (!m.Invert(inverse) || viewport[2] == 0 || viewport[3] == 0)
        return false;
    // Window coordinates become the range -1 to 1: with an origin of 0 and a width of 800, x = 600
    // gives 0.5. Depth is stretched the same way, 0.5 becoming 0, unless the depth range already
    // runs from 0 to 1.
    const double x = (point[0] - viewport[0]) / double(viewport[2]) * 2.0 - 1.0;
    const double y = (point[1] - viewport[1]) / double(viewport[3]) * 2.0 - 1.0;
    const double z = depthRangeZeroToOne ? point[2] : 2.0 * point[2] - 1.0;
    double out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = inverse.m[r] * x + inverse.m[4 + r] * y + inverse.m[8 + r] * z + inverse.m[12 + r];
    if (out[3] == 0.0)
        return false;
    // The inverse of a perspective matrix yields a w other than 1, so the division is needed to
    // get a real position.
    for (int i = 0; i < 3; ++i)
        point[i] = float(out[i] / out[3]);
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Uniform blocks and the upload ring
//-------------------------------------------------------------------------

void GX_DEVICE::WriteBlockUniform(int blockIndex, const void* bytes, uint32_t size, uint32_t offset)
{
    SHADER_PROGRAM* program = currentProgram;
    // Without a current program or with an index outside its blocks the write is dropped silently,
    // so the program has to be made current first.
    if (!program || blockIndex < 0 || blockIndex >= program->blockCount)
        return;
    SHADER_BLOCK_COPY_t& block = program->blocks[blockIndex];
    // A write past the block's copy is refused rather than run off the heap block.
    if (!block.cpu || uint64_t(offset) + size > block.size)
        return;
    // Comparing first keeps a block clean when the same bytes are written again. In the size test
    // above, the sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 32 would otherwise wrap to
    // 16 and pass.
    if (std::memcmp(block.cpu + offset, bytes, size) != 0) {
        std::memcpy(block.cpu + offset, bytes, size);
        block.dirty = 1;
    }
}

namespace {

constexpr uint32_t kRingMinCapacity = 4194304;
// The map flags below rely on these: a buffer can be mapped for writing and persistently only if
// its storage was created with the same two bits.
constexpr GLbitfield kStorageFlags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_DYNAMIC_STORAGE_BIT;
constexpr GLbitfield kMapFlags =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_PERSISTENT_BIT;

uint32_t AlignUp(uint32_t v, int32_t alignment)
{
    if (alignment <= 1)
        return v;
    const uint32_t a = uint32_t(alignment);
    // Rounds up by division, so the alignment need not be a power of two: 100 with alignment 64
    // gives 163 / 64 = 2, hence 128. A value already aligned is unchanged.
    return (v + a - 1) / a * a;
}

void MakeRingBuffer(GX_DEVICE* device, GX_UPLOAD_BUFFER& b, uint32_t capacity)
{
    b.buffer = device->NewBufferName();
    b.capacity = capacity;
    b.allocated = capacity;
    b.used = 0;
    device->gl.glBindBuffer(b.target, GLuint(b.buffer));
    // Storage made this way cannot be resized, which is why StreamUpload replaces a full buffer
    // instead of growing it. The persistent mapping stays valid while draws read from the buffer.
    device->gl.glBufferStorage(b.target, capacity, nullptr, kStorageFlags);
    b.mapped = static_cast<uint8_t*>(device->gl.glMapBufferRange(b.target, 0, capacity, kMapFlags));
    // Failure is not read from the error code but from a null mapping, which StreamUpload tests;
    // the errors are only cleared here.
    while (device->gl11.glGetError() != GL_NO_ERROR) {}
}

void DropRingBuffer(GX_DEVICE* device, GX_UPLOAD_BUFFER& b)
{
    if (b.buffer == -1)
        return;
    device->gl.glBindBuffer(b.target, GLuint(b.buffer));
    if (b.mapped)
        device->gl.glUnmapBuffer(b.target);
    device->DeleteBuffer(&b.buffer);
    // DeleteBuffer leaves 0, but an empty ring slot is marked by -1. Without this line
    // StreamUpload would take the slot for a live buffer.
    b.buffer = -1;
    b.mapped = nullptr;
    b.capacity = b.allocated = b.used = 0;
}

} // namespace

// Copies count elements of size bytes, packed, into the next of 16 mapped buffers and reports
// where they landed. If it returns false, buffer and offset have not been written. Successive
// uploads go to different buffers, so the pair returned must be used together.
bool GX_DEVICE::StreamUpload(uint32_t count, uint32_t size, uint32_t stride, const void* source, GLuint* buffer,
                             uint32_t* offset)
{
    GX_UPLOAD_BUFFER& b = uploadRing[uploadRingNext];
    uploadRingNext = (uploadRingNext + 1) % 16;
    const uint32_t n = count * size;
    // Small uploads share a buffer of at least 4 MiB; a single upload of 5000000 bytes gets a
    // buffer of that size.
    if (b.buffer == -1)
        MakeRingBuffer(this, b, n > kRingMinCapacity ? n : kRingMinCapacity);
    uint32_t at = AlignUp(b.used, bufferOffsetAlignment);
    // With 100 bytes used, alignment 256 and 300 new bytes, the data goes to 256 and used becomes
    // 556; the next upload in this buffer starts at 768. If the end would pass the capacity, the
    // buffer is replaced by a fresh one and writing starts at 0.
    if (uint64_t(at) + n > b.capacity) {
        DropRingBuffer(this, b);
        const uint32_t need = AlignUp(n, bufferOffsetAlignment);
        MakeRingBuffer(this, b, need > kRingMinCapacity ? need : kRingMinCapacity);
        at = 0;
    }
    // A buffer that could not be mapped takes nothing: copying through a null
    // mapping would crash.
    if (!b.mapped)
        return false;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    // A stride of 0 means tightly packed. Otherwise the gaps are squeezed out: three elements of
    // 12 bytes with stride 16 are read at 0, 16 and 32 and written at 0, 12 and 24.
    if (stride == 0 || stride == size)
        std::memcpy(b.mapped + at, src, n);
    else
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(b.mapped + at + i * size, src + size_t(i) * stride, size);
    gl.glBindBuffer(b.target, GLuint(b.buffer));
    // The mapping was made with explicit flushing, so the driver need not see the new bytes until
    // this call names their range. The buffer must be bound to its target for it.
    gl.glFlushMappedBufferRange(b.target, at, n);
    b.used = at + n;
    *buffer = GLuint(b.buffer);
    *offset = at;
    return true;
}

void GX_DEVICE::ReleaseUploadRing()
{
    // Without a context there is nothing to unmap or delete through, so the slots are left alone.
    if (!context)
        return;
    for (GX_UPLOAD_BUFFER& b : uploadRing)
        DropRingBuffer(this, b);
}

//-------------------------------------------------------------------------
// [SECTION] Scoped guards
//-------------------------------------------------------------------------

GX_SCOPED_FRAMEBUFFER::GX_SCOPED_FRAMEBUFFER(GX_DEVICE* device, int32_t framebuffer) : device_(device)
{
    // Draw and read bindings are saved apart because they may differ, while binding GL_FRAMEBUFFER
    // sets both. With -1 nothing is bound, but the destructor still restores both, so the scope
    // may change them freely.
    device->gl11.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    device->gl11.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    if (framebuffer != -1)
        device->gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
}

GX_SCOPED_FRAMEBUFFER::~GX_SCOPED_FRAMEBUFFER()
{
    device_->gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
    device_->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
}

GX_SCOPED_VIEWPORT::GX_SCOPED_VIEWPORT(GX_DEVICE* device) : device_(device)
{
    // The guard changes nothing itself. It saves the device's stored viewport, not the driver's,
    // so a viewport set directly through GL is not what comes back.
    std::memcpy(saved_, device->viewport, sizeof(saved_));
}

GX_SCOPED_VIEWPORT::~GX_SCOPED_VIEWPORT()
{
    device_->SetViewport(saved_);
}

GX_SCOPED_BLEND::GX_SCOPED_BLEND(GX_DEVICE* device) : device_(device)
{
    std::memcpy(funcs_, device->renderState.blendFuncs, sizeof(funcs_));
    std::memcpy(color_, device->renderState.blendColor, sizeof(color_));
}

GX_SCOPED_BLEND::~GX_SCOPED_BLEND()
{
    // Going back through the setters updates the stored values along with the driver, so a guard
    // nested inside another reads the right ones.
    device_->renderState.SetBlendFuncSeparate(funcs_[0], funcs_[1], funcs_[2], funcs_[3]);
    device_->renderState.SetBlendColor(color_[0], color_[1], color_[2], color_[3]);
}

GX_SCOPED_TEXTURE::GX_SCOPED_TEXTURE(GX_DEVICE* device, GLenum unitEnum, int32_t name, GLenum target)
    : device_(device), unit_(int(unitEnum) - GL_TEXTURE0), saved_{0, 0}, restore_(false)
{
    // An enum outside the unit range makes the guard inert: nothing is bound and restore_ stays
    // false. GL_TEXTURE0 + 3 gives unit 3.
    if (unit_ < 0 || unit_ >= GX_TEXTURE_UNIT_COUNT)
        return;
    // The record must be copied before the bind, which replaces it. The old texture is put back
    // only if the bind changed something and the saved target is one of the five tested below.
    saved_ = device->textureUnits.units[unit_];
    const bool changed = device->textureUnits.BindTextureIfChanged(unit_, name, target) != 0;
    const GLenum t = saved_.target;
    restore_ = changed && (t == GL_TEXTURE_1D || t == GL_TEXTURE_2D || t == GL_TEXTURE_3D || t == GL_TEXTURE_BUFFER ||
                           t == GL_TEXTURE_2D_MULTISAMPLE);
}

GX_SCOPED_TEXTURE::~GX_SCOPED_TEXTURE()
{
    if (restore_)
        device_->textureUnits.BindTextureIfChanged(unit_, saved_.name, saved_.target);
}

GX_SCOPED_PROGRAM::GX_SCOPED_PROGRAM(GX_DEVICE* device, SHADER_PROGRAM* program, const char*)
    : device_(device), program_(program), saved_(device->currentProgram)
{
    // saved_ was taken from currentProgram in the initialiser list, before Use runs, and Unbind
    // receives it at the end of the scope. A null program makes both ends do nothing.
    if (program)
        program->Use(device, saved_);
}

GX_SCOPED_PROGRAM::~GX_SCOPED_PROGRAM()
{
    if (program_)
        program_->Unbind(device_, saved_);
}

GX_SCOPED_VERTEX_ARRAY::GX_SCOPED_VERTEX_ARRAY(GX_DEVICE* device, GLuint name) : device_(device)
{
    // The old binding is asked from the driver and has to be read before the new array is bound.
    device->gl11.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved_);
    device->BindVertexArray(name);
}

GX_SCOPED_DEBUG_GROUP::GX_SCOPED_DEBUG_GROUP(GX_DEVICE* device, const char* label) : device_(device)
{
    // The label's CRC serves as the group id, so equal labels get equal ids. A length of -1 tells
    // GL to read up to the terminating zero, so the label must be a terminated string.
    device->gl.glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, Crc32(label), -1, label);
}
