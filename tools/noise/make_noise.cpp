// Makes the atmosphere program's noise picture: 256 x 256 grey bytes of
// white noise from a fixed seed, as an 8-bit grey PNG. The same program
// writes the same bytes.
//
//     make_noise <output file>
#include "../common/png_file.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_noise <output file>\n");
        return 2;
    }
    constexpr int kSide = 256;
    // Marsaglia's xorshift32: the top byte of each state is a pixel.
    uint32_t state = 0x2545F491u;
    std::vector<uint8_t> grey(size_t(kSide) * kSide);
    for (uint8_t& g : grey) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        g = uint8_t(state >> 24);
    }
    std::vector<uint8_t> png;
    if (!EncodeGreyPng(grey, kSide, kSide, &png) || !WriteFile(argv[1], png)) {
        std::fprintf(stderr, "make_noise: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
