// A named pipe in place of every file the program reads or writes: each read
// and each save ends at once, as it does for a missing file. An open of a
// pipe that waits for its other end would hold the calling thread (the window
// thread, for most of them) for ever.
//
// Each case runs on a thread of its own under a watchdog: a case that has not
// ended within a generous deadline is a failure, and the watchdog then opens
// the pipe's other end so that the blocked open returns and the test ends.
#include "core/file_helpers.h"
#include "core/http/http_request.h"
#include "core/json_writer.h"
#include "core/service_settings.h"
#include "language/understanding/noun_table.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_filter_window.h"
#include "memory_ui/todo_panel.h"
#include "services/speech/speech_to_text.h"
#include "services/translation/translator.h"
#include "shell/gl/png_image.h"
#include "shell/viewer/video_recorder.h"
#include "voting/vote_viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Far beyond what any of these reads or saves takes on a loaded machine.
constexpr auto kDeadline = std::chrono::seconds(60);

struct PIPE_CASE {
    const char* name;
    const char* file; // the pipe's name in the test's folder
    std::function<void(const std::string& pipe)> run;
};

class PipesInPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/brevanta-pipes-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        // A writer released by the watchdog's closing must not end the run.
        oldPipeHandler_ = std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override
    {
        std::signal(SIGPIPE, oldPipeHandler_);
        std::string command = "rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }

    // Runs the case with a pipe in place of its file; false when it did not
    // end within the deadline.
    bool EndsInTime(const PIPE_CASE& c)
    {
        const std::string pipe = folder_ + "/" + c.file;
        if (mkfifo(pipe.c_str(), 0600) != 0)
            return false;
        std::packaged_task<void()> task([&c, pipe] { c.run(pipe); });
        std::future<void> done = task.get_future();
        std::thread runner(std::move(task));
        const bool ended = done.wait_for(kDeadline) == std::future_status::ready;
        // Both ends opened and closed at once: an open waiting on either side
        // returns, and its reads or writes then end; again until the case is
        // over, for a case may open the pipe more than once.
        while (!ended && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const int release = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            if (release >= 0)
                close(release);
        }
        runner.join();
        return ended;
    }

    std::string folder_;
    void (*oldPipeHandler_)(int) = SIG_DFL;
};

TEST_F(PipesInPlace, EveryReadAndSaveEndsAtOnce)
{
    const PIPE_CASE cases[] = {
        {"the filter window's settings (MemConfig), read and saved", "MemConfig",
         [](const std::string& pipe) {
             SetMemConfigPath(pipe.c_str());
             MEMORY memory;
             MEMORY_FILTER_WINDOW window(&memory, 0);
             window.settings ^= 1u << 3; // a change, so that the save has to write
             window.Rebuild();
             SetMemConfigPath(nullptr);
         }},
        {"the vote cache, read and saved", "VotingCache.hjon",
         [](const std::string& pipe) {
             VOTE_VIEWER viewer(nullptr, nullptr, pipe.c_str());
             viewer.SaveCache();
         }},
        {"the user key, read and made", "User.ukey", [](const std::string& pipe) { ReadOrMakeUserKey(pipe.c_str()); }},
        {"the memory dump, read and saved", "MemDumpV2.json",
         [](const std::string& pipe) {
             MEMORY memory;
             MEMORY_LOCK lock(&memory);
             MemoryLoadFrom(&memory, pipe.c_str());
             memory.SetBlockReason(2, "test");
             MemorySaveTo(&memory, pipe.c_str(), 1, 0);
         }},
        {"the notes, read and saved", "Notes.dat",
         [](const std::string& pipe) {
             MEMORY memory;
             TODO_PANEL panel(&memory);
             TODO_PANEL::LoadNotes(&panel, pipe.c_str(), false);
             TODO_PANEL::SaveNotes(&panel, pipe.c_str());
         }},
        {"the service settings", "Services.hjson",
         [](const std::string& pipe) {
             LoadServiceSettings(pipe.c_str());
             ClearServiceSettings();
         }},
        {"the noun table", "FrenchNouns.bin",
         [](const std::string& pipe) {
             NOUN_TABLE_FILE file;
             LoadNounTableFile(pipe.c_str(), &file);
         }},
        {"the translation cache, read and saved", "TranslatorCache.json",
         [](const std::string& pipe) {
             TRANSLATOR translator(pipe.c_str());
             translator.SaveCache();
         }},
        {"the proxy settings, read and saved", "Proxy.cfg",
         [](const std::string& pipe) {
             HTTP_REQUEST request;
             request.LoadProxyConfig(pipe.c_str());
             request.SaveProxyConfig(pipe.c_str());
         }},
        {"a recording sent to the speech service", "temprec1",
         [](const std::string& pipe) { TranscribeRecordingFile(pipe.c_str()); }},
        {"a picture read", "picture.png",
         [](const std::string& pipe) {
             if (GX_IMAGE* image = LoadPngImage(0, pipe.c_str(), GX_PNG_FROM_FILE, false))
                 FreeImage(image);
         }},
        {"a captured frame written", "frame.png",
         [](const std::string& pipe) {
             const uint8_t pixel[4] = {1, 2, 3, 255};
             WritePngFile(pipe.c_str(), pixel, 1, 1);
         }},
        {"a JSON text appended", "appended.json",
         [](const std::string& pipe) {
             JsonFileWriter writer;
             if (writer.Open(pipe.c_str(), "ab"))
                 writer.Close();
         }},
        {"a file listed as bytes, read", "listed.bin",
         [this](const std::string& pipe) { DumpFileAsByteList(pipe.c_str(), (folder_ + "/listed.txt").c_str()); }},
        {"a byte list, written", "list.txt",
         [this](const std::string& pipe) {
             const std::string input = folder_ + "/input.bin";
             if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
                 std::fputs("abc", file);
                 std::fclose(file);
             }
             DumpFileAsByteList(input.c_str(), pipe.c_str());
         }},
    };
    for (const PIPE_CASE& c : cases)
        EXPECT_TRUE(EndsInTime(c)) << c.name << ": still waiting on the pipe after "
                                   << std::chrono::duration_cast<std::chrono::seconds>(kDeadline).count() << " s";
}

} // namespace
