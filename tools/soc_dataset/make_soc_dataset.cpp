// make_soc_dataset: writes the synthetic preference data set that the program
// embeds (data/voting/ED-synthetic.soc), in PrefLib's older ".soc" layout for
// strict orders over complete lists: the number of options, one "index,name"
// line per option, the line "voters,sum of counts,distinct rankings", then one
// "count,o1,...,om" row per distinct ranking, most frequent first.
//
// The voters' rankings are drawn from a Mallows model around a fixed order,
// sampled by repeated insertion, with a fixed seed. Everything is integer
// arithmetic on a generator defined here, so the file comes out byte for byte
// the same on every machine and with every C++ library:
//     make_soc_dataset data/voting/ED-synthetic.soc
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kOptions = 10;
constexpr int kVoters = 5000;
constexpr uint64_t kSeed = 0x50C5EED0000000E1ull;
// Dispersion of the Mallows model, phi = kPhiNum / kPhiDen: a ranking that
// needs k neighbour swaps to reach the central order is phi^k times as likely.
constexpr uint64_t kPhiNum = 68;
constexpr uint64_t kPhiDen = 100;

// Ten kinds of sushi, in the central order of the model (1-based indices in
// the file follow this list).
const char* const kNames[kOptions] = {
    "ebi (shrimp)",      "anago (sea eel)", "maguro (tuna)",      "ika (squid)",         "uni (sea urchin)",
    "ikura (salmon roe)", "tamago (egg)",   "toro (fatty tuna)", "tekka maki (tuna roll)", "kappa maki (cucumber roll)"};
const int kCentralOrder[kOptions] = {7, 4, 2, 5, 0, 1, 3, 8, 9, 6};

// SplitMix64: a small generator whose every step is plain 64-bit arithmetic.
struct SPLITMIX64 {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound) by rejection (no modulo bias).
    uint64_t Below(uint64_t bound)
    {
        const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        uint64_t x;
        do
            x = Next();
        while (x >= limit);
        return x % bound;
    }
};

// Repeated insertion: the i-th item of the central order goes to position j
// (0..i) with weight phi^(i - j), weights in 32-bit fixed point.
std::vector<int> DrawRanking(SPLITMIX64& random)
{
    std::vector<int> ranking;
    for (int i = 0; i < kOptions; ++i) {
        uint64_t weights[kOptions];
        uint64_t w = 1ull << 32;
        uint64_t total = 0;
        for (int j = i; j >= 0; --j) {
            weights[j] = w;
            total += w;
            w = w * kPhiNum / kPhiDen;
        }
        uint64_t r = random.Below(total);
        int position = 0;
        while (r >= weights[position]) {
            r -= weights[position];
            ++position;
        }
        ranking.insert(ranking.begin() + position, kCentralOrder[i]);
    }
    return ranking;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_soc_dataset OUTPUT.soc\n");
        return 2;
    }
    SPLITMIX64 random{kSeed};
    std::map<std::vector<int>, int> counts;
    for (int v = 0; v < kVoters; ++v)
        counts[DrawRanking(random)] += 1;

    std::vector<std::pair<std::vector<int>, int>> rows(counts.begin(), counts.end());
    // Most frequent first; equal counts in the order of their rankings.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "make_soc_dataset: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "%d\n", kOptions);
    for (int k = 0; k < kOptions; ++k)
        std::fprintf(out, "%d,%s\n", k + 1, kNames[k]);
    std::fprintf(out, "%d,%d,%d\n", kVoters, kVoters, static_cast<int>(rows.size()));
    for (const auto& row : rows) {
        std::fprintf(out, "%d", row.second);
        for (int option : row.first)
            std::fprintf(out, ",%d", option + 1);
        std::fprintf(out, "\n");
    }
    const bool written = std::fflush(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_soc_dataset: write error on %s\n", argv[1]);
        return 1;
    }
    return 0;
}
