// The recorder's frame analysis: the 16-bit transform (its reordering, its
// stages with double factors, the untouched first sample, 16-bit wrapping),
// the band level and the mean level; and the WAV image.
#include "services/audio/frame_analysis.h"
#include "services/audio/wav_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Small frames with known results are run through the numeric functions, and a WAV image is then
// checked field by field. FftInt16 and BandLevel overwrite the values they are given, so the tests
// hand them copies and compare the whole array afterwards, not just the returned level. The WAV
// fields are put together from single bytes by two little-endian helpers, which keeps the checks
// independent of the machine's byte order.
TEST(FrameAnalysis, TransformInPlace)
{
    // Expected values worked out from the transform's definition by a
    // separate program.
    struct { const char* name; std::vector<int16_t> input; std::vector<int16_t> output; } cases[] = {
        {"ramp of 8", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 6, 6, -2, 8, 8, 7, -2}},
        {"alternating signs", {100, -200, 300, -400, 500, -600, 700, -800},
         {100, -600, -600, 200, -800, 800, 700, -200}},
        {"the first sample is never combined", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000},
         {5, 0, 0, 0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0}},
        {"sums wrap to 16 bits", {0, 30000, 0, 30000, 0, 30000, 0, 30000}, {0, -5536, 30000, 0, 30000, 0, 0, 0}},
        {"four values: reordering only", {7, 1, 2, 3}, {7, 1, 3, 2}},
        {"sine of 16: factors in double, products truncated",
         {0, 841, 909, 141, -756, -958, -279, 656, 989, 412, -544, -999, -536, 420, 990, 650},
         {0, 680, -294, 1542, 420, -914, 1118, 2056, 650, 863, -923, 316, 990, 397, -165, 2060}},
    };
    for (auto& c : cases) {
        std::vector<int16_t> x = c.input;
        AUDIO::FftInt16(x.data(), static_cast<int32_t>(x.size()));
        // In the wrapping case 30000 + 30000 = 60000 does not fit in 16 bits and is kept as 60000
        // - 65536 = -5536.
        EXPECT_EQ(x, c.output) << c.name;
    }
}

TEST(FrameAnalysis, TransformOfOtherLengthsStaysInTheFrame)
{
    // Lengths that are no power of two: every store lands inside the frame
    // (the sanitizers see any other), and the first sample stays.
    for (int32_t n : {3, 5, 100, 1000, 1023}) {
        // Eight extra values of 777 follow the frame. A store just past its end changes one of
        // them, even in a build without sanitizers.
        std::vector<int16_t> x(static_cast<size_t>(n) + 8, 777);
        for (int32_t i = 0; i < n; ++i)
            x[i] = static_cast<int16_t>(i * 37 % 2000 - 1000);
        const int16_t first = x[0];
        AUDIO::FftInt16(x.data(), n);
        EXPECT_EQ(x[0], first) << n;
        for (size_t i = static_cast<size_t>(n); i < x.size(); ++i)
            ASSERT_EQ(x[i], 777) << "value past a frame of " << n;
    }
}

// BandLevel replaces a value by a quarter of its magnitude, or by 0 when that quarter is under the
// limit of 100: 399 gives 99 and so 0, while -401 gives 100. In the first case the level is (100 +
// 100 + 250 + 8191) / 6 = 1440, where -32768 adds nothing. MeanAbsLevel does count it as 32768:
// 67735 / 6 = 11289, truncated.
TEST(FrameAnalysis, BandAndMeanLevels)
{
    struct { const char* name; std::vector<int16_t> values; std::vector<int16_t> banded; uint32_t band; int32_t mean; } cases[] = {
        {"threshold and quarter", {-32768, 400, 399, -401, 1000, -32767}, {0, 100, 0, 100, 250, 8191}, 1440, 11289},
        {"silence", {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
        {"all under the threshold", {399, -399, 100, -3}, {0, 0, 0, 0}, 0, 225},
    };
    for (auto& c : cases) {
        const int32_t n = static_cast<int32_t>(c.values.size());
        EXPECT_EQ(AUDIO::MeanAbsLevel(c.values.data(), n), c.mean) << c.name;
        std::vector<int16_t> v = c.values;
        EXPECT_EQ(AUDIO::BandLevel(v.data(), n, 100), c.band) << c.name;
        EXPECT_EQ(v, c.banded) << c.name;
    }
    // An empty frame gives level 0 from both functions, with no division by its length and no read
    // through the null pointer.
    EXPECT_EQ(AUDIO::BandLevel(nullptr, 0, 100), 0u);
    EXPECT_EQ(AUDIO::MeanAbsLevel(nullptr, 0), 0);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by
    // 24 would not fit in a signed int.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavImage, HeaderThenSamples)
{
    std::vector<int16_t> samples(1000);
    // The subtraction wraps in size_t and the cast brings the negative values back. The samples
    // run from -30000 to 30939, so both signs and both bytes are exercised.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 61 - 30000);
    AUDIO::WAV_IMAGE image = AUDIO::BuildWav(samples.data(), 1000, 1, 44100);
    ASSERT_NE(image.data, nullptr);
    // The header takes 44 bytes and 1000 samples take 2000. The size field at offset 4 leaves out
    // the first 8 bytes: 2044 - 8 = 2036.
    ASSERT_EQ(image.size, 2044u);
    const std::vector<uint8_t> b(image.data, image.data + image.size);
    struct { size_t at; const char* tag; } tags[] = {{0, "RIFF"}, {8, "WAVE"}, {12, "fmt "}, {36, "data"}};
    for (const auto& t : tags)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + t.at, 4), t.tag) << t.at;
    struct { size_t at; int bytes; uint32_t value; } fields[] = {
        {4, 4, 2036}, {16, 4, 16}, {20, 2, 1}, {22, 2, 1}, {24, 4, 44100}, {28, 4, 88200}, {32, 2, 2}, {34, 2, 16},
        {40, 4, 2000},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.bytes == 4 ? Le32(b, f.at) : Le16(b, f.at), f.value) << "offset " << f.at;
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(Le16(b, 44 + 2 * i)), samples[i]) << "sample " << i;
    AUDIO::FreeWav(&image);
    EXPECT_EQ(image.data, nullptr);

    // Byte rate and block align stay those of mono.
    AUDIO::WAV_IMAGE stereo = AUDIO::BuildWav(samples.data(), 4, 2, 22050);
    const std::vector<uint8_t> s(stereo.data, stereo.data + stereo.size);
    EXPECT_EQ(Le16(s, 22), 2u);
    EXPECT_EQ(Le32(s, 28), 44100u);
    EXPECT_EQ(Le16(s, 32), 2u);
    AUDIO::FreeWav(&stereo);

    AUDIO::WAV_IMAGE empty = AUDIO::BuildWav(nullptr, 0, 1, 44100);
    // No samples still give a valid image: the header alone.
    EXPECT_EQ(empty.size, 44u);
    AUDIO::FreeWav(&empty);
    // 0x7FFFFFF0 samples are 0xFFFFFFE0 bytes, and 44 more pass 32 bits. The builder has to refuse
    // before it reads, because the vector holds only 1000 samples.
    EXPECT_EQ(AUDIO::BuildWav(samples.data(), 0x7FFFFFF0u, 1, 44100).data, nullptr) << "a size past 32 bits";
}

} // namespace
