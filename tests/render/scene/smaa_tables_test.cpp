// The anti-aliasing look-up tables compiled into the program are the
// published ones, byte for byte: their sizes and SHA-256 digests.
#include "render/scene/smaa_tables.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace {

// Guards two compiled-in byte tables against any change: each table's length and hash are compared
// with constants, so one altered byte fails the run. The helper hashes the whole span in one
// OpenSSL call and returns lower-case hex, 64 characters for SHA-256. If hashing fails it returns
// a text that can never match a digest, so the comparison in the test reports it.
std::string SmaaTableDigest(std::span<const uint8_t> bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return "digest failed";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits plus the terminating zero that snprintf writes.
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

TEST(SmaaTables, AreThePublishedTables)
{
    const struct {
        const char* name;
        std::span<const uint8_t> bytes;
        size_t size;
        const char* sha256;
    } tables[] = {
        {"area", SmaaAreaTable(), size_t(kSmaaAreaWidth) * kSmaaAreaHeight * 2, // 179,200 bytes
         "35065cef2a02cabcad711d6bf430239ae64e27d71c4e4fa06f29cce2c992f0d2"},
        {"search", SmaaSearchTable(), size_t(kSmaaSearchWidth) * kSmaaSearchHeight, // 1,024 bytes
         "3694eae5e9d44b8ebb4415a13f8c7b94dc08a2fc86658434d771c4610fe5744d"},
    };
    for (const auto& t : tables) {
        EXPECT_EQ(t.bytes.size(), t.size) << t.name;
        EXPECT_EQ(SmaaTableDigest(t.bytes), t.sha256) << t.name;
    }
    // Pins the dimensions to plain numbers, because the expected sizes in the table above are
    // built from these same constants.
    EXPECT_EQ(size_t(kSmaaAreaWidth) * kSmaaAreaHeight * 2, size_t(179200));
    EXPECT_EQ(size_t(kSmaaSearchWidth) * kSmaaSearchHeight, size_t(1024));
}

} // namespace
