// The synthetic preference data set's text, in PrefLib's older ".soc" layout
// for strict orders over complete lists: the number of options, one
// "index,name" line per option, the line "voters,sum of counts,distinct
// rankings", then one "count,o1,...,om" row per distinct ranking, most
// frequent first. make_soc_dataset writes it for the program's embedded copy;
// the data set benchmarks make larger electorates with it.
//
// The voters' rankings are drawn from a Mallows model around a fixed order,
// sampled by repeated insertion, with a fixed seed. Everything is integer
// arithmetic on a generator defined here, so the text comes out byte for byte
// the same on every machine and with every C++ library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace soc_generator {

constexpr int kOptions = 10;
// The electorate of the embedded copy.
constexpr int kVoters = 5000;
constexpr uint64_t kSeed = 0x50C5EED0000000E1ull;
// Dispersion of the Mallows model, phi = kPhiNum / kPhiDen: a ranking that
// needs k neighbour swaps to reach the central order is phi^k times as likely.
constexpr uint64_t kPhiNum = 68;
constexpr uint64_t kPhiDen = 100;

// Ten kinds of sushi, in the central order of the model (1-based indices in
// the file follow this list).
inline const char* const kNames[kOptions] = {
    "ebi (shrimp)",      "anago (sea eel)", "maguro (tuna)",      "ika (squid)",         "uni (sea urchin)",
    "ikura (salmon roe)", "tamago (egg)",   "toro (fatty tuna)", "tekka maki (tuna roll)", "kappa maki (cucumber roll)"};
inline const int kCentralOrder[kOptions] = {7, 4, 2, 5, 0, 1, 3, 8, 9, 6};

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
inline std::vector<int> DrawRanking(SPLITMIX64& random)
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

// The whole text of a data set of the given number of voters.
inline std::string MakeSocText(int voters)
{
    SPLITMIX64 random{kSeed};
    std::map<std::vector<int>, int> counts;
    for (int v = 0; v < voters; ++v)
        counts[DrawRanking(random)] += 1;

    std::vector<std::pair<std::vector<int>, int>> rows(counts.begin(), counts.end());
    // Most frequent first; equal counts in the order of their rankings.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "%d\n", kOptions);
    text += line;
    for (int k = 0; k < kOptions; ++k) {
        std::snprintf(line, sizeof line, "%d,", k + 1);
        text += line;
        text += kNames[k];
        text += '\n';
    }
    std::snprintf(line, sizeof line, "%d,%d,%d\n", voters, voters, static_cast<int>(rows.size()));
    text += line;
    for (const auto& row : rows) {
        std::snprintf(line, sizeof line, "%d", row.second);
        text += line;
        for (int option : row.first) {
            std::snprintf(line, sizeof line, ",%d", option + 1);
            text += line;
        }
        text += '\n';
    }
    return text;
}

} // namespace soc_generator
