// The speech-to-text exchange.
//
// Index of this file:
// [SECTION] Cancel
// [SECTION] Recording to text
// [SECTION] Request and answer
#include "services/speech/speech_to_text.h"

#include "core/json_reader.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "platform/debug_output.h"
#include "platform/regular_file.h"
#include "services/audio/wav_image.h"
#include "services/service_endpoints.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Carries a recording to the speech service and back as text in one blocking call chain.
// TranscribeRecordingFile loads the raw file, TranscribeSamples wraps the samples in a WAV image,
// SpeechToTextRequest fills in the request, SttExchange performs it and TranscriptOfReply picks
// the text out of the JSON. A failure at any stage reaches the caller as null. Another thread can
// step in through a SPEECH_CANCEL record, whose lock guards the pointer to the request in
// progress.
constexpr uint32_t kResultsKey = 0x9FA3E414u;      // "results"
constexpr uint32_t kAlternativesKey = 0x46682B54u; // "alternatives"
constexpr uint32_t kTranscriptKey = 0xA8F617C3u;   // "transcript"
constexpr const char* kRecognizePath = "/speech-to-text/api/v1/recognize?model=fr-FR_BroadbandModel";

char* TranscriptBuffer()
{
    // Allocated at a thread's first transcript and freed when that thread ends, so a returned
    // pointer must not outlive the thread.
    thread_local std::vector<char> buffer(kTranscriptBytes);
    return buffer.data();
}

// The first element of the array child key of node, or null.
const JSON_NODE* FirstOf(const JSON_NODE* node, uint32_t key)
{
    const JSON_NODE* list = JSON_NODE::FindChild(node, key);
    // The type is checked before the children are taken: a reply may hold the key with a value
    // that is not an array.
    if (!list || !(list->flags & kJsonArray) || list->childCount < 1)
        return nullptr;
    return JSON_NODE::GetChildren(list).first;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Cancel
//-------------------------------------------------------------------------

void SPEECH_CANCEL::Cancel()
{
    // The lock stays held during running->Cancel(): SttExchange needs it to clear the pointer, so
    // the request, a local of SpeechToTextRequest, cannot end under this call. Nothing here sets
    // cancelled back, so a record once cancelled refuses later exchanges.
    std::lock_guard<std::mutex> guard(lock);
    cancelled = true;
    if (running)
        running->Cancel();
}

//-------------------------------------------------------------------------
// [SECTION] Recording to text
//-------------------------------------------------------------------------

const char* TranscribeRecordingFile(const char* path, SPEECH_CANCEL* cancel)
{
    std::FILE* file = platform::OpenRegularFileForReading(path);
    if (!file) {
        LogPrintf("#Fail reading file '%s'\n", path ? path : "");
        return nullptr;
    }
    const uint64_t size = GetFileSize64(file);
    // A size of 0xFFFFFFF0 or more becomes 0 and then fails like an empty file, which keeps the
    // cast to 32 bits below lossless.
    std::vector<uint8_t> bytes(static_cast<size_t>(size < 0xFFFFFFF0u ? size : 0));
    // A short read counts as a failure, so part of a recording is never sent.
    const bool read = !bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    const char* text = read ? TranscribeSamples(bytes.data(), static_cast<uint32_t>(bytes.size()), cancel) : nullptr;
    if (!text)
        platform::DebugOutput("\ft0000FF ASR retuned nothing... \f/t\n");
    return text;
}

const char* TranscribeSamples(const uint8_t* bytes, uint32_t byteCount, SPEECH_CANCEL* cancel)
{
    // The bytes come from a file: copied so that the samples are aligned.
    std::vector<int16_t> samples(byteCount / 2);
    // An odd last byte is dropped: 5 bytes give 2 samples. With no samples the copy is skipped, as
    // data() may then be null.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes, samples.size() * 2);
    AUDIO::WAV_IMAGE image = AUDIO::BuildWav(samples.data(), static_cast<uint32_t>(samples.size()), 1, 44100);
    const char* text = image.data ? SpeechToTextRequest(image.data, image.size, cancel) : nullptr;
    AUDIO::FreeWav(&image);
    return text;
}

//-------------------------------------------------------------------------
// [SECTION] Request and answer
//-------------------------------------------------------------------------

int32_t StoreTranscript(const char* utf8, int32_t length, char* output)
{
    // A UTF-8 character takes at least one byte and becomes one byte here, so length bytes and a
    // terminator are enough.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    int32_t n = Utf8ToAnsi(utf8, length, text.data());
    // One byte per character in Windows-1252: any cut falls between characters.
    if (n > kTranscriptBytes - 1)
        n = kTranscriptBytes - 1;
    // A text of 12000 characters is copied up to 10239, and the NUL goes into the buffer's last
    // byte, output[10239].
    std::memcpy(output, text.data(), static_cast<size_t>(n));
    output[n] = 0;
    return n;
}

const char* SpeechToTextRequest(const uint8_t* image, uint32_t size, SPEECH_CANCEL* cancel)
{
    const SERVICE_ENDPOINT endpoint = SpeechEndpoint();
    if (endpoint.fault) {
        static std::atomic<int32_t> logged{0};
        // exchange returns the old value, so one caller in the whole process logs the fault, even
        // when several threads arrive together.
        if (!logged.exchange(1))
            LogPrintf("%s; recordings are not sent\n", EndpointFaultLine("Speech to text", endpoint).c_str());
        return nullptr;
    }
    HTTP_REQUEST request;
    // A key exactly as long as the field is refused too, since strcpy below also writes the
    // terminator.
    if (endpoint.key.size() >= sizeof(request.password)) {
        LogPrintf("Speech to text: the key in \"%s\" is too long; recordings are not sent\n", kSttKeySetting);
        return nullptr;
    }
    const std::string url = endpoint.url + kRecognizePath;
    request.method = HTTP_POST;
    request.url = url.c_str();
    request.authType = BASIC_AUTH;
    std::strcpy(request.login, "apikey");
    std::strcpy(request.password, endpoint.key.c_str());
    // The body's type is the only Content-Type line.
    request.contentType = "audio/wav";
    request.timeoutMs = endpoint.timeoutMs;

    const int32_t status = SttExchange(&request, image, size, cancel);
    // Done before the status is looked at, so the key's copy is wiped on the failure path as well.
    std::memset(request.password, 0, sizeof(request.password));
    // A cancelled exchange (0) and the client's negative codes end here too.
    if (status != 200)
        return nullptr;
    return TranscriptOfReply(reinterpret_cast<const char*>(request.result->data), static_cast<size_t>(request.result->count));
}

const char* TranscriptOfReply(const char* body, size_t size)
{
    JSON_DOC doc(JSON_DOC::kUtf8, body, size);
    if (doc.result != 1)
        return nullptr;
    const JSON_NODE* result = FirstOf(&doc.root, kResultsKey);
    const JSON_NODE* alternative = result ? FirstOf(result, kAlternativesKey) : nullptr;
    const JSON_NODE* transcript = alternative ? JSON_NODE::FindChild(alternative, kTranscriptKey) : nullptr;
    if (!transcript || !(transcript->flags & kJsonText))
        return nullptr;
    // The text is copied out because doc ends with this function and the reply's body with the
    // caller's request.
    char* output = TranscriptBuffer();
    StoreTranscript(transcript->value.text.chars, transcript->value.text.length, output);
    return output;
}

int32_t SttExchange(HTTP_REQUEST* request, const uint8_t* body, uint32_t size, SPEECH_CANCEL* cancel)
{
    request->body = body;
    request->bodyLength = static_cast<int32_t>(size);
    if (cancel) {
        // The check and the registration share one locked step: a Cancel either came before and is
        // seen here, or comes later and finds the request in running. The lock is released before
        // Perform, or Cancel would wait for the exchange it should end.
        std::lock_guard<std::mutex> guard(cancel->lock);
        if (cancel->cancelled)
            return 0;
        cancel->running = request;
    }
    // A new connection for every exchange.
    SSL_CONNECTION connection;
    const int32_t status = request->Perform(&connection);
    connection.Close();
    if (cancel) {
        // Unregistered before the caller's request can go away. The record holds one pointer, so
        // it serves one exchange at a time.
        std::lock_guard<std::mutex> guard(cancel->lock);
        cancel->running = nullptr;
    }
    return status;
}
