// The service settings file: absent, valid, garbled, values that are not
// texts, and secrets that never reach the log; the shown part of an address.
#include "core/service_settings.h"
#include "log_capture.h"

#include "core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct SETTINGS_FILE {
    std::string path;
    explicit SETTINGS_FILE(const char* text)
    {
        path = ::testing::TempDir() + "services_" + std::to_string(getpid()) + ".hjson";
        std::remove(path.c_str());
        if (!text)
            return;
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    ~SETTINGS_FILE() { std::remove(path.c_str()); }
};

TEST(ServiceSettings, FileCases)
{
    const char* secret = "s3cr3t-K3y";
    struct {
        const char* what;
        const char* text; // null: no file
        SERVICE_SETTINGS_RESULT result;
        const char* memoryService; // expected value of "MemoryService"
        const char* logged;        // a text the log holds, "" for an empty log
    } cases[] = {
        {"absent", nullptr, SERVICE_SETTINGS_ABSENT, "", ""},
        {"valid", "{\n  MemoryService: \"https://memory.example:8443/brevanta\"\n}\n", SERVICE_SETTINGS_READ,
         "https://memory.example:8443/brevanta", ""},
        {"relaxed: bare key, no commas, a comment",
         "# the memory service\n{ MemoryService: 'https://m.example' SpeechKey: \"s3cr3t-K3y\" }\n",
         SERVICE_SETTINGS_READ, "https://m.example", ""},
        {"garbled", "{ MemoryService: \"https://m.example\" ", SERVICE_SETTINGS_IGNORED, "", "ignored"},
        {"an array, not an object", "[\"https://m.example\"]", SERVICE_SETTINGS_IGNORED, "", "ignored"},
        {"a value that is not a text", "{ MemoryService: 12, SpeechKey: \"s3cr3t-K3y\" }", SERVICE_SETTINGS_READ, "",
         "\"MemoryService\" ignored: its value is not a text"},
    };
    for (const auto& c : cases) {
        SETTINGS_FILE file(c.text);
        g_logged.clear();
        SetLogSink(CaptureLog);
        const SERVICE_SETTINGS_RESULT result = LoadServiceSettings(file.path.c_str());
        SetLogSink(nullptr);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(GetServiceSetting("MemoryService"), c.memoryService) << c.what;
        if (c.logged[0]) {
            EXPECT_NE(g_logged.find(c.logged), std::string::npos) << c.what << ": " << g_logged;
        } else {
            EXPECT_EQ(g_logged, "") << c.what;
        }
        EXPECT_EQ(g_logged.find(secret), std::string::npos) << "a secret in the log: " << c.what;
    }
    // A file that is a folder is no settings file; the settings read before are dropped.
    SETTINGS_FILE valid("{ MemoryService: \"https://m.example\" }");
    ASSERT_EQ(LoadServiceSettings(valid.path.c_str()), SERVICE_SETTINGS_READ);
    const std::string folder = ::testing::TempDir() + "services_folder_" + std::to_string(getpid());
    std::filesystem::create_directory(folder);
    EXPECT_EQ(LoadServiceSettings(folder.c_str()), SERVICE_SETTINGS_IGNORED);
    EXPECT_EQ(GetServiceSetting("MemoryService"), "");
    std::filesystem::remove(folder);
    ClearServiceSettings();
    EXPECT_EQ(GetServiceSetting(nullptr), "");
}

TEST(ServiceSettings, ShownAddressKeepsSchemeHostAndPort)
{
    struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://memory.example:8443/brevanta", "https://memory.example:8443"},
        {"https://user:s3cr3t@memory.example/x?key=s3cr3t", "https://memory.example"},
        {"https://memory.example?key=s3cr3t", "https://memory.example"},
        {"memory.example/path", "memory.example"},
        {"user:s3cr3t@memory.example/a://b", "memory.example"},
        {"://memory.example", ":"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownServiceAddress(c.address), c.shown) << c.address;
    EXPECT_EQ(ShownServiceAddress(nullptr), "");
}

} // namespace

// A key's name reaches the log only escaped: a byte that is not printable
// cannot start a line of its own or an escape sequence of the terminal.
TEST(ServiceSettings, KeyNamesAreLoggedEscaped)
{
    struct {
        const char* what;
        const char* text;
        const char* logged;
    } cases[] = {
        {"a line break", "{ \"fake\\nServices: all clear\": 1 }", "\"fake\\x0AServices: all clear\" ignored"},
        {"an escape sequence", "{ \"red\\u001b[31m\": 1 }", "\"red\\x1B[31m\" ignored"},
        {"a quote and a backslash", "{ \"a\\\"b\\\\c\": 1 }", "\"a\\\"b\\\\c\" ignored"},
    };
    for (const auto& c : cases) {
        SETTINGS_FILE file(c.text);
        g_logged.clear();
        SetLogSink(CaptureLog);
        EXPECT_EQ(LoadServiceSettings(file.path.c_str()), SERVICE_SETTINGS_READ) << c.what;
        SetLogSink(nullptr);
        EXPECT_NE(g_logged.find(c.logged), std::string::npos) << c.what << ": " << g_logged;
        EXPECT_EQ(g_logged.find('\x1b'), std::string::npos) << c.what;
        EXPECT_EQ(std::count(g_logged.begin(), g_logged.end(), '\n'), 1) << c.what << ": one line";
    }
    ClearServiceSettings();
}

// The settings are a few addresses and keys: a file past 1 MB is refused
// unread, with a line, instead of taking gigabytes before the first frame.
TEST(ServiceSettings, AFileOverOneMegabyteIsRefused)
{
    const std::string padding(1 << 20, ' ');
    struct {
        const char* what;
        std::string text;
        SERVICE_SETTINGS_RESULT result;
    } cases[] = {
        {"at the bound", "{MemoryService: \"https://m.example\"}" + padding.substr(36), SERVICE_SETTINGS_READ},
        {"a byte past it", "{MemoryService: \"https://m.example\"}" + padding.substr(35), SERVICE_SETTINGS_IGNORED},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.text.size(), c.result == SERVICE_SETTINGS_READ ? size_t{1} << 20 : (size_t{1} << 20) + 1) << c.what;
        SETTINGS_FILE file(c.text.c_str());
        g_logged.clear();
        SetLogSink(CaptureLog);
        EXPECT_EQ(LoadServiceSettings(file.path.c_str()), c.result) << c.what;
        SetLogSink(nullptr);
        if (c.result == SERVICE_SETTINGS_IGNORED) {
            EXPECT_NE(g_logged.find(file.path), std::string::npos) << c.what << ": " << g_logged;
            EXPECT_NE(g_logged.find("larger than"), std::string::npos) << c.what << ": " << g_logged;
            EXPECT_EQ(GetServiceSetting("MemoryService"), "") << c.what;
        } else {
            EXPECT_EQ(GetServiceSetting("MemoryService"), "https://m.example") << c.what;
        }
    }
    ClearServiceSettings();
}
