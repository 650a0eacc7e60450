// Video recording and capture hooks: loading the encoder library from the
// program's folder, the recorder's life (begin, start, frames, stop, end),
// the viewer's check, and frames read back through a pixel-pack buffer into
// memory or a PNG file.
//
// Departures from the system's recorder, each for safety: the library is
// opened by its full path in the program's folder (never through a search
// path), nothing is copied from a developer folder (so shut-down has nothing
// to delete), and a stream the encoder cannot start is a failed Start, not a
// recording whose every frame then fails.
//
// Index of this file:
// [SECTION] Encoder library
// [SECTION] VIDEO_RECORDER
// [SECTION] Viewer hooks
// [SECTION] Frame capture
#include "shell/viewer/video_recorder.h"

#include "core/exe_path.h"
#include "platform/modules.h"
#include "platform/regular_file.h"
#include "shell/gl/gx_device.h"
#include "shell/viewer/generic_viewer.h"
#include "shell/viewer/message_box.h"

#include <GL/gl.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Encoder library
//-------------------------------------------------------------------------

const char* const VIDEO_ENCODER_ENTRY_NAMES[7] = {
    "FFMPEG_ENCODER_Create",       "FFMPEG_ENCODER_Delete",          "FFMPEG_ENCODER_Init_FFmpegStream",
    "FFMPEG_ENCODER_Close_FFmpegStream", "FFMPEG_ENCODER_Write_Video_Frame", "FFMPEG_ENCODER_GetDefaultFramerate",
    "FFMPEG_ENCODER_GetLastError",
};

namespace {

// The process-wide entry points: written at load, cleared at unload, on the
// viewer's thread.
VIDEO_ENCODER_API g_api = {};

// FromEntryPoints accepts a table only when this holds. Start, CaptureFrame and Stop rely on it,
// as they call initStream, writeFrame and closeStream without a null test of their own.
bool Complete(const VIDEO_ENCODER_API& api)
{
    return api.create && api.destroy && api.initStream && api.closeStream && api.writeFrame && api.defaultFrameRate &&
           api.lastError;
}

// Adds no state to VIDEO_RECORDER, only a public default constructor through which FromEntryPoints
// creates the object.
class LOADED_RECORDER : public VIDEO_RECORDER {
public:
    LOADED_RECORDER() = default;
};

} // namespace

// Resolves the entry points from the library in the program's folder and passes them on to
// FromEntryPoints. Null means that the path, the library or one of its entries could not be had.
VIDEO_RECORDER* VIDEO_RECORDER::Load()
{
    char path[kExeDirectoryCapacity + 64];
    MakeExePath(path, sizeof(path), "%s", VIDEO_RECORDING_LIBRARY);
    if (!path[0])
        return nullptr;
    platform::LIBRARY* library = platform::OpenLibrary(path);
    if (!library)
        return nullptr;
    VIDEO_ENCODER_API api;
    // The index ties each slot to VIDEO_ENCODER_ENTRY_NAMES: slot 4 is looked up as
    // "FFMPEG_ENCODER_Write_Video_Frame" and becomes writeFrame. Reordering the names means
    // reordering the assignments below. A null slot is caught later by Complete.
    void* slots[7];
    for (int i = 0; i < 7; ++i)
        slots[i] = platform::FindLibrarySymbol(library, VIDEO_ENCODER_ENTRY_NAMES[i]);
    // The casts take their types from the fields of VIDEO_ENCODER_API. Nothing checks them against
    // the library, so the declared signatures must match what it exports.
    api.create = reinterpret_cast<decltype(api.create)>(slots[0]);
    api.destroy = reinterpret_cast<decltype(api.destroy)>(slots[1]);
    api.initStream = reinterpret_cast<decltype(api.initStream)>(slots[2]);
    api.closeStream = reinterpret_cast<decltype(api.closeStream)>(slots[3]);
    api.writeFrame = reinterpret_cast<decltype(api.writeFrame)>(slots[4]);
    api.defaultFrameRate = reinterpret_cast<decltype(api.defaultFrameRate)>(slots[5]);
    api.lastError = reinterpret_cast<decltype(api.lastError)>(slots[6]);
    return FromEntryPoints(api, library);
}

// An incomplete table is refused before g_api is touched, so the entry points in use survive a
// failed attempt. An accepted table replaces the process-wide one for every recorder.
VIDEO_RECORDER* VIDEO_RECORDER::FromEntryPoints(const VIDEO_ENCODER_API& api, platform::LIBRARY* library)
{
    if (!Complete(api))
        return nullptr;
    g_api = api;
    VIDEO_RECORDER* recorder = new LOADED_RECORDER;
    recorder->library = library;
    return recorder;
}

void VIDEO_RECORDER::Unload(VIDEO_RECORDER* recorder)
{
    if (!recorder)
        return;
    // The encoder is destroyed through g_api, so this has to come before the table is cleared. The
    // pack buffer is not handled here; ReleaseGL does that, as it needs the device.
    if (recorder->encoderCreated && g_api.destroy)
        g_api.destroy();
    recorder->encoderCreated = 0;
    // Libraries stay mapped until the process ends (platform/modules.h).
    g_api = VIDEO_ENCODER_API{};
    delete recorder;
}

//-------------------------------------------------------------------------
// [SECTION] VIDEO_RECORDER
//-------------------------------------------------------------------------

void VIDEO_RECORDER::ReportError(const char* fallback)
{
    // The encoder's own message is preferred; the fallback is shown when no library is loaded or
    // it has no text to give.
    const char* text = g_api.lastError ? g_api.lastError() : nullptr;
    MessageBoxAnsi(viewer ? viewer->window : nullptr, text ? text : fallback, VIDEO_ERROR_CAPTION, MB_ICONHAND);
}

// A recorder keeps the first viewer it is given; later calls and a null viewer change nothing.
void VIDEO_RECORDER::Attach(GENERICVIEWER* v)
{
    if (viewer || !v)
        return;
    viewer = v;
    v->OnRecorderAttached();
    // Elements 2 and 3 of the viewport are its width and height. If either is not positive, the
    // viewer's placed size is used instead.
    int32_t w = v->device.viewport[2], h = v->device.viewport[3];
    if (w <= 0 || h <= 0) {
        w = v->placeWidth;
        h = v->placeHeight;
    }
    SetCaptureSize(w, h);
}

void VIDEO_RECORDER::SetCaptureSize(int32_t width, int32_t height)
{
    // Encoders take even sizes only.
    captureRect[0] = captureRect[1] = 0;
    // Clearing the lowest bit rounds down to an even number: 1281 becomes 1280 and 1 becomes 0,
    // which the tests below raise to 2. Zero and negative sizes also end at 2.
    captureRect[2] = width & ~1;
    captureRect[3] = height & ~1;
    if (captureRect[2] < 2)
        captureRect[2] = 2;
    if (captureRect[3] < 2)
        captureRect[3] = 2;
}

// May be called repeatedly: an encoder that exists is kept and 1 is returned. It needs an attached
// viewer and a loaded table, otherwise the result is 0.
int32_t VIDEO_RECORDER::Begin(GX_DEVICE* dev)
{
    if (viewer && !encoderCreated && g_api.create) {
        encoderCreated = g_api.create(viewer->window) ? 1 : 0;
        if (encoderCreated && dev && dev->context) {
            device = dev;
            // End leaves the buffer name in place, so a later Begin uses it again instead of
            // taking another.
            if (packBuffer <= 0)
                packBuffer = dev->NewBufferName();
        }
    }
    return encoderCreated;
}

// Stop comes first because it writes the closing frame and closes the stream, both of which need
// the encoder. The viewer and the entry points stay, so Begin can create an encoder again.
void VIDEO_RECORDER::End()
{
    Stop();
    if (encoderCreated && g_api.destroy)
        g_api.destroy();
    encoderCreated = 0;
}

int32_t VIDEO_RECORDER::Start(const char* output, float rate, int32_t useViewerRate, int32_t wordA, int32_t wordB)
{
    if (!viewer)
        return 0;
    GX_DEVICE* dev = &viewer->device;
    // With a source framebuffer, the capture takes the size of level 0 of the texture at its first
    // colour attachment. That attachment must be a 2D texture, because its name is bound as one.
    // Otherwise the size set earlier stays.
    if (sourceFramebuffer && dev->context) {
        GLint texture = 0, w = 0, h = 0;
        {
            GX_SCOPED_FRAMEBUFFER bind(dev, sourceFramebuffer);
            dev->gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
        }
        dev->BindTextureIfChanged(0, texture, GL_TEXTURE_2D);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        SetCaptureSize(w, h);
    }
    // Creates the encoder on the first start and passes straight through on later ones.
    if (!Begin(dev)) {
        ReportError(VIDEO_NOT_LOADED_TEXT);
        return 0;
    }
    // A recording still running is finished first, so that initStream does not meet an open
    // stream. When nothing is recording, this does nothing.
    Stop();
    if (packBuffer > 0 && dev->context) {
        dev->BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
        // Four bytes per RGBA pixel: 1920 by 1080 needs 8294400 bytes. The cast comes before the
        // products, so they are computed in the wider type. Reserving the storage here lets
        // ReadFramePixels find it large enough for each frame.
        dev->BufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(captureRect[2]) * captureRect[3] * 4, nullptr,
                        GL_STREAM_READ);
        // A pack buffer left bound would make later glReadPixels calls elsewhere take their
        // pointer as an offset into it.
        dev->BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    const float viewerRate = viewer->frameRate;
    // A positive rate is kept unless the caller asks for the viewer's rate and that is above 1:
    // with 30 asked and 59.94 measured, the flag gives 59 and no flag gives 30. Without a positive
    // rate, the viewer's floored rate is used, or the encoder's default if the viewer's is 1 or
    // less.
    if (rate > 0.0f) {
        if (useViewerRate && viewerRate > 1.0f)
            rate = std::floor(viewerRate);
    } else {
        rate = viewerRate > 1.0f ? std::floor(viewerRate) : g_api.defaultFrameRate(viewerRate);
    }
    frameRate = rate;
    useViewerFrameRate = useViewerRate;
    // A stream that does not start is a failure: recording on would write
    // every frame into nothing.
    if (!g_api.initStream(output, 0, captureRect[2], captureRect[3], rate)) {
        ReportError(VIDEO_NOT_LOADED_TEXT);
        return 0;
    }
    // The recording state is set only after the stream has started, so a failed start leaves
    // recording at 0 and CaptureFrame and Stop return at once.
    settings.callerWords[0] = wordA;
    settings.callerWords[1] = wordB;
    settings.active = 1;
    settings.marks[0] = settings.marks[1] = -1;
    clearedWord = 0;
    recording = 1;
    framesWritten = 0;
    return 1;
}

// Reads one frame from the source framebuffer and hands it to the encoder before returning. A
// frame that cannot be read is skipped without a message. The frame number comes from the caller,
// and framesWritten is not advanced here.
void VIDEO_RECORDER::CaptureFrame(int32_t last, int64_t frameValue)
{
    if (!encoderCreated || !recording || !viewer)
        return;
    std::vector<uint8_t> pixels;
    if (!ReadFramePixels(&viewer->device, sourceFramebuffer, captureRect, &pixels, packBuffer))
        return;
    // The pointer refers to the local vector, so it is valid only during writeFrame and must be
    // cleared before the function ends.
    mappedFrame = pixels.data();
    if (!g_api.writeFrame(pixels.data(), captureRect[2], captureRect[3], frameValue, last ? 1 : 0, 1))
        ReportError(VIDEO_NOT_LOADED_TEXT);
    mappedFrame = nullptr;
}

int32_t VIDEO_RECORDER::Stop()
{
    if (!encoderCreated || !recording)
        return 0;
    // A recording stopped before any frame was counted still gets two: frame 0 here and the
    // closing frame as number 1. After 120 counted frames, the closing one is number 120.
    if (framesWritten == 0) {
        CaptureFrame(0, 0);
        framesWritten = 1;
    }
    CaptureFrame(1, framesWritten);
    // A stream that fails to close is reported, but the state is cleared all the same and the
    // result is 1: it says that a recording was ended, not that the file is good.
    if (!g_api.closeStream())
        ReportError(VIDEO_NOT_LOADED_TEXT);
    settings.callerWords[0] = settings.callerWords[1] = -1;
    settings.active = 0;
    settings.marks[0] = settings.marks[1] = -1;
    clearedWord = 0;
    recording = 0;
    return 1;
}

void VIDEO_RECORDER::ReleaseGL(GX_DEVICE* dev)
{
    // Only a live context can delete the buffer. The name is dropped in either case, and with 0
    // ReadFramePixels makes a temporary buffer for each call.
    if (dev && dev->context && packBuffer > 0)
        dev->DeleteBuffer(&packBuffer);
    packBuffer = 0;
}

void RecordingStopped(GENERICVIEWER* viewer)
{
    if (!viewer)
        return;
    // The interfaces are told before the event is set, so a thread waiting on the event wakes
    // after their handlers have run.
    for (int32_t i = 0; i < viewer->interfaces.count; ++i)
        viewer->interfaces[i]->OnRecordingStopped();
    if (auto* recorder = static_cast<VIDEO_RECORDER*>(viewer->videoRecorder))
        recorder->stopEvent.Set();
}

//-------------------------------------------------------------------------
// [SECTION] Viewer hooks
//-------------------------------------------------------------------------

int32_t GENERICVIEWER::CheckVideoRecordingDll(int32_t askToCopy, VIDEO_RECORDER_CALLBACK callback)
{
    // A recorder that is already there is kept, and the callback passed with this call is not
    // stored.
    if (videoRecorder)
        return 1;
    VIDEO_RECORDER* recorder = VIDEO_RECORDER::Load();
    if (!recorder) {
        // No copy step: the library is only ever taken from the program's
        // folder. The user is told when the caller asked for a dialogue.
        if (askToCopy || callback)
            MessageBoxAnsi(window, VIDEO_MISSING_TEXT, VIDEO_MISSING_CAPTION, MB_ICONHAND);
        return 0;
    }
    // The callback and the viewer's pointer are set before Attach, because Attach calls back into
    // the viewer through OnRecorderAttached, which then finds both in place.
    recorder->callback = callback;
    videoRecorder = recorder;
    recorder->Attach(this);
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Frame capture
//-------------------------------------------------------------------------

bool ReadFramePixels(GX_DEVICE* device, int32_t framebuffer, const int32_t rect[4], std::vector<uint8_t>* rgba,
                     int32_t packBuffer)
{
    // rect holds x, y, width and height. The sizes must be positive, as they are turned into
    // unsigned byte counts below.
    if (!device || !device->context || !rgba || rect[2] <= 0 || rect[3] <= 0)
        return false;
    const size_t rowBytes = static_cast<size_t>(rect[2]) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(rect[3]);
    GLint previousRead = 0, previousBuffer = 0;
    // The read binding and its read buffer are saved so that drawing code around a capture finds
    // them as they were.
    device->gl11.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    device->gl11.glGetIntegerv(GL_READ_BUFFER, &previousBuffer);
    device->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    // Framebuffer 0 is the window, whose undisplayed image is in the back buffer; other
    // framebuffers are read from their first colour attachment.
    device->gl11.glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    int32_t buffer = packBuffer > 0 ? packBuffer : device->NewBufferName();
    device->BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(buffer));
    // For a temporary buffer this stays 0, so storage is always reserved. A caller's buffer is
    // enlarged only when too small: at 1280 by 720, one holding 3686400 bytes is used as it is.
    GLint held = 0;
    if (packBuffer > 0)
        device->gl.glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &held);
    if (static_cast<size_t>(held > 0 ? held : 0) < bytes)
        device->BufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
    // Row length, skip and alignment settings left by other code would shift the rows. The
    // defaults give tightly packed rows, which the copy below assumes.
    GX_SCOPED_PIXEL_STORE store(device, GX_PIXEL_STORE::Defaults());
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, not client memory.
    glReadPixels(rect[0], rect[1], rect[2], rect[3], GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Mapping waits until the read has completed, so the pixels are ready when it returns. If it
    // fails, the clean-up below still runs and the result is false.
    const auto* mapped = static_cast<const uint8_t*>(
        device->gl.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT));
    bool ok = false;
    if (mapped) {
        // GL rows run from the bottom: the copy puts the top row first.
        rgba->resize(bytes);
        // With three rows, output row 0 takes mapped row 2, row 1 takes row 1 and row 2 takes row
        // 0.
        for (int32_t y = 0; y < rect[3]; ++y)
            std::memcpy(rgba->data() + static_cast<size_t>(y) * rowBytes,
                        mapped + static_cast<size_t>(rect[3] - 1 - y) * rowBytes, rowBytes);
        // GL returns false here when the buffer's contents were lost while mapped, so the copy
        // cannot be relied on even though rgba has been filled.
        ok = device->gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    device->BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (buffer != packBuffer)
        device->DeleteBuffer(&buffer);
    // The read buffer is part of the framebuffer's own state, so the previous framebuffer must be
    // bound again before its value is put back.
    device->gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    device->gl11.glReadBuffer(static_cast<GLenum>(previousBuffer));
    return ok;
}

// Draws a new frame and reads it before any swap, since the back buffer's contents are not defined
// after one. Width and height are optional and written only on success.
bool CaptureViewerFrame(GENERICVIEWER* viewer, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height)
{
    if (!viewer || !viewer->window || !viewer->device.context || !rgba)
        return false;
    int32_t w = 0, h = 0;
    // The size is that of the drawable in pixels, which is what glReadPixels counts in.
    platform::NativeWindowDrawableSize(viewer->window, &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    // The frame a paint would draw, left in the back buffer.
    viewer->painting = 1;
    viewer->OnRender();
    viewer->painting = 0;
    glFinish();
    const int32_t rect[4] = {0, 0, w, h};
    if (!ReadFramePixels(&viewer->device, 0, rect, rgba))
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

// Expects 8-bit RGBA rows without padding and the top row first, the layout that ReadFramePixels
// produces. Returns true only when the whole file was written and closed.
bool WritePngFile(const char* path, const uint8_t* rgba, int32_t width, int32_t height)
{
    if (!path || !rgba || width <= 0 || height <= 0)
        return false;
    std::FILE* file = platform::OpenFileForWriting(path, "wb", true);
    if (!file)
        return false;
    // With no error handlers given, libpng reports an error by jumping to the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false; // kept across libpng's error jump
    // setjmp gives 0 on the first pass; a libpng error returns here with another value and skips
    // the block, leaving ok false. Objects with destructors must not be created inside, since the
    // jump would pass over them.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y)
            png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    // Either struct may be missing if its creation failed, so null is passed in its place.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after an error. Its result counts
    // because the last buffered bytes may fail to reach the disk only then.
    const bool written = std::fclose(file) == 0 && ok;
    // A partial file is removed, so a failed call leaves no broken image at the path.
    if (!written)
        std::remove(path);
    return written;
}
