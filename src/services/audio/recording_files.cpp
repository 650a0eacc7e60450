// The recorder's files: the history ring that feeds each recording's
// pre-roll, the recording files in the recorder's private folder, the end of
// a recording and the queue of finished paths.
//
// The folder is made on the first recording (mode 0700 under the system's
// temporary folder) and the files in it are numbered, created only when the
// name is free. A recording whose file cannot be made, or whose samples
// cannot all be written, is dropped with one log line: a consumer only ever
// receives complete files. A recording nobody consumed is deleted with the
// recorder.
//
// Index of this file:
// [SECTION] History ring
// [SECTION] Recording files
// [SECTION] End of a recording and the queue
// [SECTION] Clean-up
#include "services/audio/recorder.h"

#include "core/log.h"
#include "platform/clock.h"
#include "platform/private_folder.h"
#include "platform/regular_file.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace AUDIO {

//-------------------------------------------------------------------------
// [SECTION] History ring
//-------------------------------------------------------------------------

void HISTORY_RING::Clear()
{
    first = end;
    frameHead = 0;
    frameCount = 0;
}

void HISTORY_RING::Push(const int16_t* frame, int32_t n)
{
    if (n <= 0)
        return;
    if (n > limit) {
        // A frame longer than the pre-roll leaves no whole frame to keep.
        end += n;
        Clear();
        return;
    }
    if (frameCount == kMaxFrames) {
        frameHead = (frameHead + 1) % kMaxFrames;
        --frameCount;
        first = frameStarts[frameHead];
    }
    frameStarts[(frameHead + frameCount) % kMaxFrames] = end;
    ++frameCount;
    for (int32_t i = 0; i < n; ++i)
        samples[(end + i) % kHistorySamples] = frame[i];
    end += n;
    // Oldest frames out until the rest fits the pre-roll.
    while (end - first > limit) {
        frameHead = (frameHead + 1) % kMaxFrames;
        --frameCount;
        first = frameCount > 0 ? frameStarts[frameHead] : end;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Recording files
//-------------------------------------------------------------------------

namespace {

char* CopyText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Writes n samples; false when the file took fewer.
bool WriteAll(FILE* file, const int16_t* samples, int64_t n)
{
    return n <= 0 || std::fwrite(samples, sizeof(int16_t), static_cast<size_t>(n), file) == static_cast<size_t>(n);
}

// Opens a new numbered file in the recorder's folder (made on first use);
// false, with the reason logged, when none can be had.
bool OpenRecordingFile(RECORDER& r)
{
    if (!r.folder[0] && !platform::MakePrivateTempFolder("brevanta-recordings-", r.folder, sizeof(r.folder))) {
        LogPrintf("Audio recorder: no private folder for the recordings: this recording is skipped\n");
        return false;
    }
    char path[platform::kMaxPathBytes];
    // Names are never reused within the folder; "x" refuses a name that is
    // somehow taken rather than writing over it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int n = std::snprintf(path, sizeof(path), "%s/temprec%u", r.folder, r.nextFileNumber++);
        if (n < 0 || n >= static_cast<int>(sizeof(path)))
            break;
        FILE* file = platform::OpenFileForWriting(path, "wbx", true);
        if (!file)
            continue;
        char* copy = CopyText(path);
        if (!copy) {
            std::fclose(file);
            platform::RemoveFile(path);
            break;
        }
        r.currentFile = file;
        r.currentPath = copy;
        return true;
    }
    LogPrintf("Audio recorder: cannot create a recording file in '%s': this recording is skipped\n", r.folder);
    return false;
}

// Closes and deletes the current file: the recording is dropped.
void DropCurrentFile(RECORDER& r)
{
    if (r.currentFile) {
        std::fclose(r.currentFile);
        r.currentFile = nullptr;
    }
    if (r.currentPath) {
        platform::RemoveFile(r.currentPath);
        delete[] r.currentPath;
        r.currentPath = nullptr;
    }
}

void WriteFailed(RECORDER& r)
{
    LogPrintf("Audio recorder: writing '%s' failed: this recording is dropped\n", r.currentPath);
    DropCurrentFile(r);
    r.writeFailed = 1;
}

} // namespace

void RECORDER::WriteSamples(const int16_t* samples, int32_t n)
{
    if (!IsRecording()) {
        // The first frame of a recording: its file starts with the pre-roll,
        // oldest sample first, wherever it lies in the ring.
        writeFailed = 0;
        OpenRecordingFile(*this);
        RecorderLog("Start recording...\n");
        if (currentFile) {
            const int64_t count = history.end - history.first;
            const int64_t start = history.first % kHistorySamples;
            const int64_t head = count < kHistorySamples - start ? count : kHistorySamples - start;
            if (!WriteAll(currentFile, history.samples + start, head) ||
                !WriteAll(currentFile, history.samples, count - head))
                WriteFailed(*this);
        }
        // The next recording's pre-roll is heard after this one.
        history.Clear();
    }
    if (currentFile && !WriteAll(currentFile, samples, n))
        WriteFailed(*this);
}

//-------------------------------------------------------------------------
// [SECTION] End of a recording and the queue
//-------------------------------------------------------------------------

void RECORDER::StopRecording()
{
    bool queued = false;
    {
        CS_GUARD guard(outFileCs);
        if (currentFile) {
            FILE* file = currentFile;
            currentFile = nullptr;
            if (std::fclose(file) != 0) {
                LogPrintf("Audio recorder: closing '%s' failed: this recording is dropped\n", currentPath);
                platform::RemoveFile(currentPath);
            } else {
                *finishedQueue.Push() = currentPath;
                currentPath = nullptr; // the queue owns the text now
                queued = true;
            }
        }
        delete[] currentPath; // a recording without a file leaves nothing
        currentPath = nullptr;
        flags.fetch_and(~uint32_t(RECORDER_RECORDING));
    }
    RecorderLog("Stop Recording!\n");
    if (queued)
        recordingQueued.Set();
}

bool RECORDER::PopRecording(std::string* path)
{
    CS_GUARD guard(outFileCs);
    if (finishedQueue.count == 0)
        return false;
    char* first = finishedQueue[0];
    finishedQueue.RemoveRangeOrdered(0, 1);
    if (path)
        *path = first;
    delete[] first;
    return true;
}

bool RECORDER::WaitForRecording(std::string* path, uint32_t timeoutMs)
{
    const int64_t deadline = platform::PerformanceCounter() +
                             static_cast<int64_t>(timeoutMs) * (platform::PerformanceFrequency() / 1000);
    for (;;) {
        if (PopRecording(path))
            return true;
        const int64_t left = (deadline - platform::PerformanceCounter()) / (platform::PerformanceFrequency() / 1000);
        if (left <= 0)
            return false;
        recordingQueued.Wait(static_cast<uint32_t>(left));
    }
}

int32_t RECORDER::QueuedRecordingCount()
{
    CS_GUARD guard(outFileCs);
    return finishedQueue.count;
}

//-------------------------------------------------------------------------
// [SECTION] Clean-up
//-------------------------------------------------------------------------

RECORDER::~RECORDER()
{
    DropCurrentFile(*this);
    for (char* path : finishedQueue) {
        platform::RemoveFile(path);
        delete[] path;
    }
    finishedQueue.count = 0;
    // Only an empty folder goes: files a consumer still holds stay with it.
    if (folder[0])
        platform::RemoveDirectory(folder);
    delete[] signalCopy;
    delete[] transformedCopy;
}

} // namespace AUDIO
