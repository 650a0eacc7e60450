// The window layout file's rectangle: four numbers, each brought into the
// range of the int32 it becomes, whatever the file holds.
#include "core/json_reader.h"
#include "memory_ui/memory_window_base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(MemoryWindowLayout, TheRectangleIsReadInRange)
{
    struct {
        const char* text;
        bool read;
        int32_t rect[4];
    } cases[] = {
        {"{WndRect:[40, 50, 440, 350]}", true, {40, 50, 440, 350}},
        {"{WndRect:[1e300, -1e300, 5000000000, -5000000000]}", true, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
        {"{WndRect:[2147483647.5, -2147483648.5, 1.9, -1.9]}", true, {INT32_MAX, INT32_MIN, 1, -1}},
        {"{WndRect:[1, 2, 3]}", false, {}},
        {"{WndRect:5}", false, {}},
    };
    for (const auto& c : cases) {
        JSON_DOC doc(c.text, std::strlen(c.text));
        ASSERT_EQ(doc.result, 1) << c.text;
        const JSON_NODE* member = JSON_NODE::GetChildren(&doc.root).first;
        int32_t rect[4] = {7, 7, 7, 7};
        EXPECT_EQ(MEMORY_WINDOW::ReadLayoutRect(member, rect), c.read) << c.text;
        if (c.read) {
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(rect[k], c.rect[k]) << c.text << " corner " << k;
        }
    }
}
