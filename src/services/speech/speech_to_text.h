// The speech-to-text exchange: a recording's samples sent as a WAV body to
// the recognize request of the speech service (French broadband model), and
// the transcript of its answer, in Windows-1252.
//
// The request: POST <SttUrl>/speech-to-text/api/v1/recognize?model=fr-FR_BroadbandModel,
// Basic authorization "apikey:<SttKey>", Content-Type "audio/wav", body the
// WAV image. The answer is JSON; the text is results[0].alternatives[0].transcript.
// Only a 200 answer is read. Every wait is bounded by the "Timeout" setting;
// the client retries once a connection lost mid-reply, nothing more.
//
// Each thread has its own transcript buffer of kTranscriptBytes: a transcript
// returned here stays valid until the same thread's next transcription. A
// longer transcript is cut to kTranscriptBytes - 1 characters.
#pragma once

#include "core/http/http_request.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

constexpr int32_t kTranscriptBytes = 10240;

// Lets another thread end a running exchange (the listening loop's stop):
// Cancel makes the running request, and every later one, return at once.
struct SPEECH_CANCEL {
    std::mutex lock;
    HTTP_REQUEST* running = nullptr;
    bool cancelled = false;

    void Cancel();
};

// The transcript of the raw recording (16-bit mono samples at 44100 Hz) at
// path, or null. "#Fail reading file '<path>'" is logged when it cannot be
// read. The file is left as it is.
const char* TranscribeRecordingFile(const char* path, SPEECH_CANCEL* cancel = nullptr);
// The transcript of byteCount bytes of 16-bit mono samples at 44100 Hz, or null.
const char* TranscribeSamples(const uint8_t* bytes, uint32_t byteCount, SPEECH_CANCEL* cancel = nullptr);
// The transcript of a WAV image, or null (no service set, a failed
// exchange, an answer without a transcript).
const char* SpeechToTextRequest(const uint8_t* image, uint32_t size, SPEECH_CANCEL* cancel = nullptr);
// The transcript of a 200 answer's body (results[0].alternatives[0].transcript)
// in this thread's transcript buffer, or null when the body has none.
const char* TranscriptOfReply(const char* body, size_t size);
// Sends body on a new connection; the HTTP status or the client's negative code.
int32_t SttExchange(HTTP_REQUEST* request, const uint8_t* body, uint32_t size, SPEECH_CANCEL* cancel = nullptr);

// The Windows-1252 text of a UTF-8 transcript into output (kTranscriptBytes),
// cut to kTranscriptBytes - 1 characters and NUL-terminated; its length.
int32_t StoreTranscript(const char* utf8, int32_t length, char* output);
