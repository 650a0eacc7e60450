// The speech service's answer under libFuzzer: any body of a 200 answer
// gives a transcript or none, without a read or write outside a buffer; a
// transcript is a Windows-1252 text shorter than the transcript buffer.
#include "../fuzz_support.h"
#include "services/speech/speech_to_text.h"

#include <cstdint>
#include <cstring>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const char* transcript = TranscriptOfReply(reinterpret_cast<const char*>(data), size);
    if (transcript)
        Check(std::memchr(transcript, 0, kTranscriptBytes) != nullptr);
    return 0;
}
