// make_soc_dataset: writes the synthetic preference data set that the program
// embeds (data/voting/ED-synthetic.soc), byte for byte the same on every
// machine (soc_generator.h says how it is drawn):
//     make_soc_dataset data/voting/ED-synthetic.soc
// An optional voter count makes a larger or smaller electorate of the same
// model, for measurements:
//     make_soc_dataset electorate-50k.soc 50000
#include "soc_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_soc_dataset OUTPUT.soc [VOTERS]\n");
        return 2;
    }
    int voters = soc_generator::kVoters;
    if (argc == 3) {
        char* end = nullptr;
        const long wanted = std::strtol(argv[2], &end, 10);
        if (!end || *end || wanted < 1 || wanted > 100000) {
            std::fprintf(stderr, "make_soc_dataset: the voter count must be 1..100000\n");
            return 2;
        }
        voters = static_cast<int>(wanted);
    }
    const std::string text = soc_generator::MakeSocText(voters);

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "make_soc_dataset: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_soc_dataset: write error on %s\n", argv[1]);
        return 1;
    }
    return 0;
}
