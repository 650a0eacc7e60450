// Video recording and capture hooks: the unavailable road without the
// encoder library, a recorder over stand-in entry points (a stream that
// cannot start, a start, a stop, a resize while recording), and frames read
// back into memory and a PNG file under a display.
#include "gl_test_context.h"
#include "viewer_test_helpers.h"

#include "core/temp_file.h"
#include "shell/gl/png_image.h"
#include "shell/gl/render_target.h"
#include "shell/viewer/message_box.h"
#include "shell/viewer/video_recorder.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace viewer_test;

namespace {

std::vector<MESSAGE_BOX_REQUEST>& Boxes()
{
    static std::vector<MESSAGE_BOX_REQUEST> boxes;
    return boxes;
}
// Owned copies of text and caption, comparable after the box call has returned, when the request's
// own pointers may be gone.
std::vector<std::string>& BoxTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// Joins text and caption with a bar so one comparison covers both; a null part becomes empty, so a
// null caption gives "text|". Returning IDOK lets the caller carry on as if the user had
// confirmed.
int32_t AnswerBox(const MESSAGE_BOX_REQUEST& request)
{
    Boxes().push_back(request);
    BoxTexts().push_back(std::string(request.text ? request.text : "") + "|" + (request.caption ? request.caption : ""));
    return IDOK;
}

// The box records are static and outlive a test, so SetUp empties them; TearDown removes the hook
// so that later tests in the same program do not reach it.
class VideoRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Boxes().clear();
        BoxTexts().clear();
        SetMessageBoxTestHook(AnswerBox);
    }
    void TearDown() override { SetMessageBoxTestHook(nullptr); }
};

TEST_F(VideoRecorder, WithoutTheLibraryRecordingIsUnavailable)
{
    GENERICVIEWER viewer;
    struct {
        const char* name;
        int32_t askToCopy;
        void (*callback)(GENERICVIEWER*);
        // Boxes expected from this case alone. Either the ask flag or a callback is enough to
        // bring one; with neither, the check fails silently.
        size_t boxes;
    } cases[] = {
        {"silent check", 0, nullptr, 0},
        {"asked: the user is told", 1, nullptr, 1},
        {"with a callback: the user is told", 0, [](GENERICVIEWER*) {}, 1},
    };
    for (const auto& c : cases) {
        BoxTexts().clear();
        EXPECT_EQ(viewer.CheckVideoRecordingDll(c.askToCopy, c.callback), 0) << c.name;
        EXPECT_EQ(viewer.videoRecorder, nullptr) << c.name;
        ASSERT_EQ(BoxTexts().size(), c.boxes) << c.name;
        if (c.boxes) {
            EXPECT_EQ(BoxTexts()[0], std::string(VIDEO_MISSING_TEXT) + "|Missing dll") << c.name;
        }
    }
    EXPECT_EQ(VIDEO_RECORDER::Load(), nullptr) << "no encoder library beside the test program";
}

// Stand-in encoder: counts calls; the stream starts or not on demand.
struct FAKE_ENCODER {
    // Static because the entry points are lambdas without captures and can reach no object.
    // lastFlags sums the last argument of the frames written.
    static inline int creates, deletes, inits, closes, frames, lastFlags;
    static inline bool createWorks, initWorks;
    static inline const char* error;
    static inline float rate;
    static inline int width, height;
    // Has to run before each scenario, since the statics carry over. Zeroing size and rate means a
    // value found later came from an initStream call of this run.
    static void Reset(bool create, bool init, const char* err)
    {
        creates = deletes = inits = closes = frames = lastFlags = 0;
        createWorks = create;
        initWorks = init;
        error = err;
        rate = 0.0f;
        width = height = 0;
    }
    // A complete table in which only create and initStream can be made to fail; closing and
    // writing report success.
    static VIDEO_ENCODER_API Api()
    {
        VIDEO_ENCODER_API api;
        api.create = [](void*) -> uint8_t { ++creates; return createWorks; };
        api.destroy = [] { ++deletes; };
        // Notes the size and rate before answering, so they are recorded even for a stream that is
        // refused.
        api.initStream = [](const char*, int32_t, int32_t w, int32_t h, float r) -> uint8_t {
            ++inits;
            width = w;
            height = h;
            rate = r;
            return initWorks;
        };
        api.closeStream = []() -> uint8_t { ++closes; return 1; };
        api.writeFrame = [](const void*, int32_t, int32_t, int64_t, int32_t last, int32_t) -> uint8_t {
            ++frames;
            lastFlags += last;
            return 1;
        };
        // Ignores its argument; the fixed 30 is what the started case expects when Start is given
        // a rate of 0.
        api.defaultFrameRate = [](float) { return 30.0f; };
        api.lastError = []() { return error; };
        return api;
    }
};

class TESTED_VIEWER : public GENERICVIEWER {
public:
    int attached = 0;
    void OnRecorderAttached() override { ++attached; }
};

// Listens as a viewer interface, to show that the end of a recording is passed on to registered
// interfaces.
class STOP_COUNTER : public VIEWER_INTERFACE {
public:
    int stops = 0;
    void GetHelpText(HELP_LINES*) override {}
    void OnRecordingStopped() override { ++stops; }
};

TEST_F(VideoRecorder, AStreamThatCannotStartIsNoRecording)
{
    VIDEO_ENCODER_API missing = FAKE_ENCODER::Api();
    // One null entry in an otherwise full table is enough for FromEntryPoints to return null.
    missing.lastError = nullptr;
    EXPECT_EQ(VIDEO_RECORDER::FromEntryPoints(missing, nullptr), nullptr) << "every entry point is required";

    struct {
        const char* name;
        bool createWorks, initWorks;
        const char* error;
        int32_t started;
        const char* box; // text|caption of the box shown, "" for none
    } cases[] = {
        {"encoder not created, no error text", false, true, nullptr, 0,
         "Library probably not loaded correctly|VideoRecording Error"},
        {"stream refused", true, false, "cannot open out.mp4", 0, "cannot open out.mp4|VideoRecording Error"},
        {"stream started", true, true, nullptr, 1, ""},
    };
    for (const auto& c : cases) {
        FAKE_ENCODER::Reset(c.createWorks, c.initWorks, c.error);
        BoxTexts().clear();
        TESTED_VIEWER viewer;
        viewer.placeWidth = 301; // odd sizes are cut to even ones
        viewer.placeHeight = 201;
        VIDEO_RECORDER* recorder = VIDEO_RECORDER::FromEntryPoints(FAKE_ENCODER::Api(), nullptr);
        ASSERT_NE(recorder, nullptr) << c.name;
        // The viewer holds the recorder from here on and its Shutdown disposes of it, so the test
        // does not delete it.
        viewer.videoRecorder = recorder;
        recorder->Attach(&viewer);
        recorder->Attach(&viewer); // once only
        EXPECT_EQ(viewer.attached, 1) << c.name;
        // The rate of 0 asks for a fallback, and the 3 comes back as callerWords[0] while the
        // recording runs.
        EXPECT_EQ(recorder->Start("out.mp4", 0.0f, 1, 3, 4), c.started) << c.name;
        EXPECT_EQ(recorder->recording, c.started) << c.name;
        EXPECT_EQ(recorder->settings.active, c.started) << c.name;
        if (c.box[0]) {
            ASSERT_EQ(BoxTexts().size(), 1u) << c.name;
            EXPECT_EQ(BoxTexts()[0], c.box) << c.name;
        } else {
            EXPECT_TRUE(BoxTexts().empty()) << c.name;
            EXPECT_EQ(FAKE_ENCODER::width, 300) << c.name;
            EXPECT_EQ(FAKE_ENCODER::height, 200) << c.name;
            EXPECT_FLOAT_EQ(FAKE_ENCODER::rate, 30.0f) << "no rate and no viewer rate: the library's default";
            EXPECT_EQ(recorder->settings.callerWords[0], 3) << c.name;
        }
        // Stop reports 1 only if a recording was running, so after a failed start it returns 0 and
        // closeStream is not called.
        EXPECT_EQ(recorder->Stop(), c.started) << c.name;
        EXPECT_EQ(FAKE_ENCODER::closes, c.started) << c.name;
        // The caller's word is back to -1 after Stop, also when Start had failed.
        EXPECT_EQ(recorder->settings.callerWords[0], -1) << c.name;
        viewer.Shutdown(); // ends, releases and unloads the recorder
        EXPECT_EQ(viewer.videoRecorder, nullptr) << c.name;
        // Destroy has to pair with a successful create: 0 calls when create failed, 1 when the
        // stream was refused or had started.
        EXPECT_EQ(FAKE_ENCODER::deletes, c.createWorks ? 1 : 0) << c.name;
    }
}

TEST_F(VideoRecorder, AResizeWhileRecordingEndsTheRecording)
{
    FAKE_ENCODER::Reset(true, true, nullptr);
    TESTED_VIEWER viewer;
    STOP_COUNTER counter;
    viewer.AddInterface(&counter);
    VIDEO_RECORDER* recorder = VIDEO_RECORDER::FromEntryPoints(FAKE_ENCODER::Api(), nullptr);
    ASSERT_NE(recorder, nullptr);
    viewer.videoRecorder = recorder;
    recorder->Attach(&viewer);
    // A rate given by the caller reaches the encoder as it is, with no default in its place.
    ASSERT_EQ(recorder->Start("out.mp4", 25.0f, 0, 1, 2), 1);
    EXPECT_FLOAT_EQ(FAKE_ENCODER::rate, 25.0f);
    // The stream was opened with a fixed frame size, so a new window size ends it. The capture
    // rectangle still follows the window, cut to even numbers: 641 x 481 becomes 640 x 480.
    viewer.OnSize(641, 481);
    EXPECT_EQ(recorder->recording, 0);
    EXPECT_EQ(FAKE_ENCODER::closes, 1) << "the stream is closed";
    EXPECT_EQ(counter.stops, 1);
    // A wait of 0 only polls, so an event left unset fails the check instead of blocking the test.
    EXPECT_TRUE(recorder->stopEvent.Wait(0)) << "the stop event is set";
    EXPECT_EQ(recorder->captureRect[2], 640);
    EXPECT_EQ(recorder->captureRect[3], 480);
    viewer.OnSize(320, 240); // not recording: nothing more stops
    EXPECT_EQ(counter.stops, 1);
    // The counter is declared after the viewer and so destroyed before it; unregistering keeps the
    // viewer from holding a dead pointer.
    viewer.RemoveInterface(&counter);
    viewer.Shutdown();
}

class FrameCapture : public GL_TEST {};

TEST_F(FrameCapture, AFramebufferIsReadTopRowFirst)
{
    GX_RENDER_TARGET target;
    target.Create(&device, 64, 32);
    ASSERT_NE(target.framebuffer, -1);
    {
        GX_SCOPED_FRAMEBUFFER bind(&device, target.framebuffer);
        glViewport(0, 0, 64, 32);
        // glClear obeys the scissor box, so it must be off for blue to fill the whole target and
        // on for red to stay in rows 16 to 31.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f); // blue
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 16, 64, 16); // the upper half (GL rows from the bottom)
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    struct {
        const char* name;
        // x, y, width, height, with y counted from the bottom as in GL: {0, 16, 64, 16} is the red
        // upper half.
        int32_t rect[4];
        size_t bytes;
        uint8_t topRed, bottomBlue;
    } cases[] = {
        {"whole target", {0, 0, 64, 32}, 64 * 32 * 4, 255, 255},
        {"lower half only", {0, 0, 64, 16}, 64 * 16 * 4, 0, 255},
        {"upper half only", {0, 16, 64, 16}, 64 * 16 * 4, 255, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ReadFramePixels(&device, target.framebuffer, c.rect, &rgba)) << c.name;
        ASSERT_EQ(rgba.size(), c.bytes) << c.name;
        EXPECT_EQ(rgba[0], c.topRed) << c.name << ": the first row is the top one";
        // The last pixel starts at size - 4 and its blue byte is 2 further on: of 8192 bytes,
        // index 8190.
        EXPECT_EQ(rgba[rgba.size() - 2], c.bottomBlue) << c.name << ": the last row is the bottom one";
    }
    // Through a caller's pack buffer (the recorder's): grown when too small,
    // and kept.
    int32_t pack = device.NewBufferName();
    device.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack));
    // Starts at 16 bytes, far below the 8192 a whole frame needs, so the first round has to grow
    // it and the second finds it large enough.
    device.BufferData(GL_PIXEL_PACK_BUFFER, 16, nullptr, GL_STREAM_READ);
    // While a pack buffer is bound, GL takes the pointer given to glReadPixels as an offset into
    // it, so the binding must not linger.
    device.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    for (int round = 0; round < 2; ++round) {
        std::vector<uint8_t> rgba;
        const int32_t whole[4] = {0, 0, 64, 32};
        ASSERT_TRUE(ReadFramePixels(&device, target.framebuffer, whole, &rgba, pack)) << round;
        ASSERT_EQ(rgba.size(), 64u * 32u * 4u) << round;
        EXPECT_EQ(rgba[0], 255) << round;
        EXPECT_EQ(rgba[rgba.size() - 2], 255) << round;
        GLint size = 0;
        device.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack));
        device.gl.glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &size);
        device.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        EXPECT_EQ(size, 64 * 32 * 4) << "the caller's buffer, grown, stays";
    }
    device.DeleteBuffer(&pack);
    std::vector<uint8_t> none;
    const int32_t empty[4] = {0, 0, 0, 10};
    // A zero width is refused, not treated as a successful read of no bytes.
    EXPECT_FALSE(ReadFramePixels(&device, target.framebuffer, empty, &none));
    EXPECT_FALSE(ReadFramePixels(nullptr, 0, empty, &none));

    // The capture as a PNG file reads back as the same pixels.
    const int32_t whole[4] = {0, 0, 64, 32};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFramePixels(&device, target.framebuffer, whole, &rgba));
    char path[kTempNameCapacity];
    ASSERT_TRUE(MakeTempFileName("/tmp", "brevanta_capture", path));
    ASSERT_TRUE(WritePngFile(path, rgba.data(), 64, 32));
    GX_IMAGE* image = LoadPngImage(0, path, GX_PNG_FROM_FILE, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 32);
    // Row 0 of the flipped record is the file's first (top) row: red, as
    // bytes B, G, R, A.
    EXPECT_EQ(image->pixels[2], 255);
    EXPECT_EQ(image->pixels[0], 0);
    // Row 31 is the last of 32; stepping by stride stays right even if rows are padded.
    const uint8_t* last = image->pixels + static_cast<size_t>(31) * image->stride;
    EXPECT_EQ(last[0], 255) << "the bottom row is blue";
    FreeImage(image);
    std::remove(path);
    // A path that cannot be opened is reported through the return value.
    EXPECT_FALSE(WritePngFile("/nonexistent/folder/x.png", rgba.data(), 64, 32));
    target.Release(&device);
}

TEST(ViewerCapture, TheViewersFrameIsCapturedWithoutTheEncoder)
{
    REQUIRE_VIDEO();
    TEST_VIEWER v;
    v.clearColor[0] = 1.0f;
    v.clearColor[1] = 0.0f;
    v.clearColor[2] = 0.0f;
    VIEWER_RUN run;
    ASSERT_TRUE(run.Start(&v));
    ASSERT_TRUE(run.Settle());
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    bool ok = false;
    // Runs on the viewer's thread because a GL context is current on one thread at a time.
    ASSERT_TRUE(run.RunOnViewer([&] { ok = CaptureViewerFrame(&v, &rgba, &w, &h); }));
    ASSERT_TRUE(ok);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
    // Byte offset of the centre pixel, four bytes each: a 100 x 100 frame gives (50 * 100 + 50) *
    // 4 = 20200.
    const size_t middle = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(rgba[middle], 255) << "the clear colour";
    EXPECT_EQ(rgba[middle + 1], 0);
    EXPECT_EQ(rgba[middle + 2], 0);
    run.viewer->Close(0, 1);
    // The viewer's thread uses v, which lives on this stack, so it must have ended before the test
    // returns.
    EXPECT_TRUE(run.Join());
}

} // namespace
