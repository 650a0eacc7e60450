// The WAV image: header fields written byte by byte in little-endian order,
// then the samples.
#include "services/audio/wav_image.h"

#include <cstring>
#include <new>

namespace AUDIO {

namespace {

// Returns the position after the last byte, so calls chain; shifting makes the order independent
// of the host: 44100 (0xAC44) becomes 44 AC 00 00.
uint8_t* Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<uint8_t>(v >> (8 * i));
    return p;
}

uint8_t* Put16(uint8_t* p, uint16_t v)
{
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
    return p;
}

uint8_t* PutTag(uint8_t* p, const char* tag)
{
    // Four characters only: the literal's terminating zero stays out of the header.
    std::memcpy(p, tag, 4);
    return p + 4;
}

} // namespace

WAV_IMAGE BuildWav(const int16_t* samples, uint32_t sampleCount, uint16_t channelCount, uint32_t sampleRate)
{
    WAV_IMAGE image;
    // Checked before multiplying, so neither size below can wrap: at most 2147483625 samples pass.
    // Null samples with a zero count give a header-only image.
    if (sampleCount > (0xFFFFFFFFu - sizeof(WAV_HEADER)) / 2 || (sampleCount > 0 && !samples))
        return image;
    const uint32_t dataSize = sampleCount * 2;
    const uint32_t size = static_cast<uint32_t>(sizeof(WAV_HEADER)) + dataSize;
    uint8_t* block = new (std::nothrow) uint8_t[size];
    if (!block)
        return image;
    uint8_t* p = PutTag(block, "RIFF");
    // 36 is the 44-byte header less the tag and this field, which RIFF does not count.
    p = Put32(p, dataSize + 36);
    p = PutTag(p, "WAVE");
    p = PutTag(p, "fmt ");
    p = Put32(p, 16);
    p = Put16(p, 1);
    p = Put16(p, channelCount);
    p = Put32(p, sampleRate);
    p = Put32(p, sampleRate * 2);
    p = Put16(p, 2);
    p = Put16(p, 16);
    p = PutTag(p, "data");
    p = Put32(p, dataSize);
    // The cast keeps the sign bits: -2 is stored as FE FF.
    for (uint32_t i = 0; i < sampleCount; ++i)
        p = Put16(p, static_cast<uint16_t>(samples[i]));
    image.data = block;
    image.size = size;
    return image;
}

void FreeWav(WAV_IMAGE* image)
{
    if (!image)
        return;
    delete[] image->data;
    // Clearing the pointer makes a second call on the same image harmless.
    image->data = nullptr;
    image->size = 0;
}

} // namespace AUDIO
