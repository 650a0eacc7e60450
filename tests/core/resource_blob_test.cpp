// Resource blobs: the test blob compiled into this program by
// brevanta_resource (tests/core/data/resource_test_blob.bin, type 256, id 9001).
#include "core/resource_blob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ResourceBlob, FindsTheCompiledBlob)
{
    // Binary bytes after the text: the size, not a NUL, ends the blob.
    const std::string expected("Brevanta test blob\n\x00\xFF\x7F", 22);
    size_t size = 0;
    const uint8_t* data = FindResourceBlob(256, 9001, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), expected);
    EXPECT_EQ(data[size], 0) << "a NUL follows the bytes";
    EXPECT_EQ(FindResourceBlob(256, 9001, nullptr), data);
}

TEST(ResourceBlob, UnknownTypeOrIdGivesNothing)
{
    struct {
        uint32_t type;
        uint32_t id;
    } cases[] = {{256, 9002}, {257, 9001}, {0, 0}, {9001, 256}};
    for (const auto& c : cases) {
        size_t size = 123;
        EXPECT_EQ(FindResourceBlob(c.type, c.id, &size), nullptr) << c.type << "/" << c.id;
        EXPECT_EQ(size, 0u) << c.type << "/" << c.id;
    }
}

} // namespace
