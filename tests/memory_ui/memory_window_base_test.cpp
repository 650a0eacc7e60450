// The layout file's window rectangle: four coordinates are taken, anything
// else (a corner no coordinate holds, a text, a short list) leaves the
// window where it is.
#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory_ui/memory_window_base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(MemoryWindowLayout, OnlyFourCoordinatesMakeARectangle)
{
    const struct {
        const char* file;
        bool taken;
        int32_t rect[4];
    } cases[] = {
        {"{WndRect:[40, 50, 440, 350]}", true, {40, 50, 440, 350}},
        {"{WndRect:[-1200, 40, -100, 700.75]}", true, {-1200, 40, -100, 700}},
        {"{WndRect:[-2147483648, 0, 2147483647, 1]}", true, {-2147483648, 0, 2147483647, 1}},
        {"{WndRect:[1e10, 50, 440, 350]}", false, {}},
        {"{WndRect:[40, 50, 5000000000.5, 350]}", false, {}},
        {"{WndRect:[40, -3e9, 440, 350]}", false, {}},
        // Integers past 32 bits are no coordinates (their low 32 bits,
        // 100 and 0, were taken before).
        {"{WndRect:[4294967396, 200, 500, 600]}", false, {}},
        {"{WndRect:[0, 0, 4294967296, 1]}", false, {}},
        {"{WndRect:[40, 50, 440]}", false, {}},
        {"{WndRect:\"40, 50, 440, 350\"}", false, {}},
    };
    for (const auto& c : cases) {
        JSON_DOC doc(c.file, std::string(c.file).size());
        ASSERT_EQ(doc.result, 1) << c.file;
        int32_t rect[4] = {7, 7, 7, 7};
        EXPECT_EQ(MEMORY_WINDOW::ReadLayoutRect(JSON_NODE::FindChild(&doc.root, Crc32("WndRect")), rect), c.taken)
            << c.file;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(rect[k], c.taken ? c.rect[k] : 7) << c.file << ", corner " << k;
    }
}

} // namespace
