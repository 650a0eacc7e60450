// The tools' PNG writer.
#include "png_file.h"

#include <zlib.h>

#include <cstdio>

namespace {

// Appends the value with its most significant byte first, the byte order PNG uses for its numbers:
// 1280 (0x500) goes out as 00 00 05 00.
void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutWord(out, static_cast<uint32_t>(data.size()));
    // Taken after the length word, because a chunk's CRC covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutWord(out, static_cast<uint32_t>(crc));
}

// Rows of `channels` bytes per pixel under the PNG colour type.
bool EncodeRows(const std::vector<uint8_t>& pixels, int width, int height, int channels, uint8_t colourType,
                std::vector<uint8_t>* out)
{
    // The copy loop below indexes the pixels without further checks, so the buffer must hold
    // exactly width x height x channels bytes.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * channels)
        return false;
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        // PNG puts a filter byte before each row, here 0 for no filter. A 2 x 2 RGBA picture thus
        // packs 2 x (1 + 8) = 18 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<long>(y * row), pixels.begin() + static_cast<long>((y + 1) * row));
    }
    // The bound is the worst case for zlib; compress2 then overwrites packedSize with the size it
    // used, and the buffer is cut to that before it becomes IDAT.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutWord(header, static_cast<uint32_t>(width));
    PutWord(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0}); // depth 8, the colour type, deflate, filter set 0, no interlace
    PutChunk(*out, "IHDR", header);
    PutChunk(*out, "IDAT", packed);
    PutChunk(*out, "IEND", {});
    return true;
}

} // namespace

bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>* out)
{
    return EncodeRows(rgba, width, height, 4, 6, out);
}

bool EncodeGreyPng(const std::vector<uint8_t>& grey, int width, int height, std::vector<uint8_t>* out)
{
    return EncodeRows(grey, width, height, 1, 0, out);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The file is closed even after a short write. As fclose flushes what is still buffered, its
    // failure counts as a failed write too.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
