// Video recording and capture hooks: the VIDEO_RECORDER that feeds a
// viewer's frames to an outside encoder library, and the capture of a
// viewer's frame into memory or a PNG file.
//
// The encoder library is loaded only from the program's own folder, by its
// name, and only when a viewer asks for it (the check-video-libraries
// option, which no window of the system sets). Nothing is ever copied into
// that folder. Without the library the recorder reports that recording is
// unavailable.
//
// Index of this file:
// [SECTION] Encoder library
// [SECTION] VIDEO_RECORDER
// [SECTION] Frame capture
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/event.h"

class GENERICVIEWER;
struct GX_DEVICE;
namespace platform {
struct LIBRARY;
}

//-------------------------------------------------------------------------
// [SECTION] Encoder library
//-------------------------------------------------------------------------

// File name of the encoder library in the program's folder.
constexpr const char* VIDEO_RECORDING_LIBRARY = "libVideoRecording.so";

// The seven entry points, all required. The frame value is one 64-bit
// argument (two 32-bit halves on the stack of the 32-bit program).
struct VIDEO_ENCODER_API {
    uint8_t (*create)(void* window);
    void (*destroy)();
    uint8_t (*initStream)(const char* output, int32_t reserved, int32_t width, int32_t height, float frameRate);
    uint8_t (*closeStream)();
    uint8_t (*writeFrame)(const void* rgba, int32_t width, int32_t height, int64_t frameValue, int32_t last,
                          int32_t one);
    float (*defaultFrameRate)(float viewerFrameRate);
    const char* (*lastError)();
};

// Entry point names, in the order of VIDEO_ENCODER_API.
extern const char* const VIDEO_ENCODER_ENTRY_NAMES[7];

// Texts of the unavailable road.
constexpr const char* VIDEO_MISSING_TEXT = "VideoRecording library is still missing...\r\nYou can not record a video.";
constexpr const char* VIDEO_MISSING_CAPTION = "Missing dll";
constexpr const char* VIDEO_ERROR_CAPTION = "VideoRecording Error";
constexpr const char* VIDEO_NOT_LOADED_TEXT = "Library probably not loaded correctly";

//-------------------------------------------------------------------------
// [SECTION] VIDEO_RECORDER
//-------------------------------------------------------------------------

using VIDEO_RECORDER_CALLBACK = void (*)(GENERICVIEWER* viewer);

class VIDEO_RECORDER {
public:
    // Loads the library from the program's folder; null when it or one of
    // its entry points is missing (the process-wide entry points stay empty).
    static VIDEO_RECORDER* Load();
    // A recorder over entry points given by the caller (a library loaded
    // elsewhere); null when one is missing.
    static VIDEO_RECORDER* FromEntryPoints(const VIDEO_ENCODER_API& api, platform::LIBRARY* library);

    virtual ~VIDEO_RECORDER() = default;
    // Slot order.
    virtual int32_t Begin(GX_DEVICE* device);
    virtual void End();
    // 1 when a recording started; 0 without a viewer, without an encoder, or
    // when the encoder's stream could not start (then nothing records).
    virtual int32_t Start(const char* output, float frameRate, int32_t useViewerRate, int32_t wordA, int32_t wordB);
    virtual int32_t Stop();
    virtual void CaptureFrame(int32_t last, int64_t frameValue);

    // Once: stores the viewer, tells it, and takes the capture size from it.
    void Attach(GENERICVIEWER* viewer);
    // The viewer's new client size: the capture rectangle (even, at least 2).
    void SetCaptureSize(int32_t width, int32_t height);
    void ReleaseGL(GX_DEVICE* device);
    // Deletes the encoder, forgets the entry points, frees the recorder.
    static void Unload(VIDEO_RECORDER* recorder);

    // Fields, in the order of the record.
    GENERICVIEWER* viewer = nullptr;
    platform::LIBRARY* library = nullptr;
    int32_t encoderCreated = 0;
    int32_t useViewerFrameRate = 1;
    int32_t clearedWord = 0;
    int32_t recording = 0;
    int32_t framesWritten = -1;
    float frameRate = 0.0f;
    int32_t packBuffer = 0;
    const void* mappedFrame = nullptr;
    int32_t captureRect[4] = {0, 0, 2, 2};
    int32_t sourceFramebuffer = 0;     // 0: the window's back buffer
    VIDEO_RECORDER_CALLBACK callback = nullptr;
    struct SETTINGS {
        int32_t values[3] = {25, 1, 2};
        platform::EVENT* stopEvent = nullptr;
        int32_t active = 0;
        char name[260] = {};
        int32_t callerWords[2] = {-1, -1};
        int32_t one = 1;
        int32_t marks[2] = {-1, -1};
    } settings;
    platform::EVENT stopEvent{false};
    GX_DEVICE* device = nullptr;

protected:
    VIDEO_RECORDER() { settings.stopEvent = &stopEvent; }
    // Shows the library's last error (or the fallback text) under the error
    // caption.
    void ReportError(const char* fallback);
};

// Every interface's OnRecordingStopped, then the recorder's stop event.
void RecordingStopped(GENERICVIEWER* viewer);

//-------------------------------------------------------------------------
// [SECTION] Frame capture
//-------------------------------------------------------------------------

// Reads the rectangle (x, y, width, height; y from the bottom) of the
// framebuffer (0: the back buffer) through a pixel-pack buffer into rgba,
// top row first: packBuffer when given (the recorder's, grown when too
// small), else one made for the read. False without a context or when the
// buffer cannot be read.
bool ReadFramePixels(GX_DEVICE* device, int32_t framebuffer, const int32_t rect[4], std::vector<uint8_t>* rgba,
                     int32_t packBuffer = 0);

// Renders one frame of the viewer into its back buffer (without showing it)
// and reads it back, top row first. On the viewer's thread only.
bool CaptureViewerFrame(GENERICVIEWER* viewer, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);

// Writes RGBA pixels (top row first) as a PNG file; false when it cannot be
// written.
bool WritePngFile(const char* path, const uint8_t* rgba, int32_t width, int32_t height);
