// The microphone's stream of the tests on SDL's file driver: espeak-ng's
// French sentence (a 22050 Hz WAV made at test time) with every sample
// doubled to 44100 Hz, between one second of silence before and one after,
// written as the raw 16-bit mono file that SDL_DISKAUDIOFILEIN names.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace spoken_stream {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The samples of a 16-bit mono PCM WAV file at the rate given; empty when
// the file is not one.
inline std::vector<int16_t> ReadMonoWav(const std::string& path, uint32_t rate)
{
    const std::string b = ReadBytes(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return {};
    bool formatOk = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = Le32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body)
            size = b.size() - body; // a size left open by a writer that did not seek back
        if (id == "fmt " && size >= 16) {
            const uint16_t format = static_cast<uint16_t>(uint8_t(b[body]) | uint8_t(b[body + 1]) << 8);
            const uint16_t channels = static_cast<uint16_t>(uint8_t(b[body + 2]) | uint8_t(b[body + 3]) << 8);
            const uint16_t bits = static_cast<uint16_t>(uint8_t(b[body + 14]) | uint8_t(b[body + 15]) << 8);
            formatOk = format == 1 && channels == 1 && Le32(b, body + 4) == rate && bits == 16;
        } else if (id == "data" && formatOk) {
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), b.data() + body, samples.size() * 2);
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// The stream made from the sentence; empty when the sentence is missing.
inline std::vector<int16_t> MakeStream(const std::vector<int16_t>& speech)
{
    if (speech.empty())
        return {};
    std::vector<int16_t> stream(44100, 0);
    for (int16_t s : speech) {
        stream.push_back(s);
        stream.push_back(s);
    }
    stream.insert(stream.end(), 44100, 0);
    return stream;
}

inline bool WriteRaw(const std::string& path, const std::vector<int16_t>& stream)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size() * 2));
    return out.good();
}

} // namespace spoken_stream
