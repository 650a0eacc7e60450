// The WAV image of a recording: the 44-byte PCM header followed by the
// samples, the body of a speech request.
#pragma once

#include <cstdint>

namespace AUDIO {

// The header as it lies in the file: 44 bytes, little-endian. Byte rate and
// block align are those of 16-bit mono whatever the channel count (the one
// caller sends mono).
struct WAV_HEADER {
    char riff[4];           // "RIFF"
    uint32_t riffSize;      // data size + 36
    char wave[4];           // "WAVE"
    char fmt[4];            // "fmt "
    uint32_t fmtSize;       // 16
    uint16_t audioFormat;   // 1: PCM
    uint16_t channelCount;
    uint32_t sampleRate;
    uint32_t byteRate;      // sample rate x 2
    uint16_t blockAlign;    // 2
    uint16_t bitsPerSample; // 16
    char data[4];           // "data"
    uint32_t dataSize;      // bytes of samples
};
static_assert(sizeof(WAV_HEADER) == 44, "the WAV header is 44 bytes without padding");

struct WAV_IMAGE {
    uint8_t* data = nullptr; // one heap block: FreeWav releases it
    uint32_t size = 0;
};

// Header and samples in one block of 44 + 2 x sampleCount bytes; an empty
// image when that size does not fit 32 bits or the block cannot be had.
WAV_IMAGE BuildWav(const int16_t* samples, uint32_t sampleCount, uint16_t channelCount, uint32_t sampleRate);
void FreeWav(WAV_IMAGE* image);

} // namespace AUDIO
