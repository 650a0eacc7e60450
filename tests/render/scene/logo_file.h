// The bytes of the logo picture of the repository's data (empty when it
// cannot be read).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<uint8_t> ReadLogoFile()
{
    std::ifstream in(BREVANTA_SOURCE_DIR "/data/render/logo.png", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
