// What the test-dump tests share: a dump path of their own, the file's text,
// and the two readers every dump must satisfy (strict JSON, and the
// project's relaxed reader).
#pragma once

#include "core/json_reader.h"
#include "core/test_dump.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string DumpTestPath(const std::string& name)
{
    return ::testing::TempDir() + "brevanta_dump_" + std::to_string(getpid()) + "_" + name;
}

inline std::string ReadDumpFile(const std::string& path)
{
    std::string content;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            content.append(chunk, n);
        std::fclose(f);
    }
    return content;
}

// Empty when the text is one strict JSON document that the project's reader
// also takes; else what failed.
inline std::string DumpParseError(const std::string& text)
{
    rapidjson::Document strict;
    strict.Parse(text.c_str(), text.size());
    if (strict.HasParseError())
        return std::string("strict: ") + rapidjson::GetParseError_En(strict.GetParseError()) + " at " +
               std::to_string(strict.GetErrorOffset());
    if (!strict.IsObject())
        return "strict: not an object";
    JSON_DOC relaxed;
    relaxed.SetText(text.data(), text.size());
    relaxed.Parse();
    if (relaxed.result != 1)
        return "relaxed reader refused it";
    return "";
}

// Every test writes into a file of its own, removed afterwards.
class TestDumpFile : public ::testing::Test {
protected:
    std::string path = DumpTestPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override
    {
        std::remove(path.c_str());
        SetTestDumpPath(path.c_str());
    }
    void TearDown() override
    {
        SetTestDumpPath(nullptr);
        std::remove(path.c_str());
    }
    std::string Text() const { return ReadDumpFile(path); }
};
