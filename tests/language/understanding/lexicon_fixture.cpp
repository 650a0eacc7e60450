// The lexicon's test fixtures (see lexicon_fixture.h).
#include "lexicon_fixture.h"

#include "core/file_buffer.h"
#include "language/understanding/lexicon_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The memory reaches the lexicon only through its hooks: installed before
// the first test, as the program's entry installs them.
struct LEXICON_HOOKS_ENVIRONMENT : ::testing::Environment {
    void SetUp() override { InstallLexiconHooks(); }
};
::testing::Environment* const g_lexiconHooks = ::testing::AddGlobalTestEnvironment(new LEXICON_HOOKS_ENVIRONMENT);

} // namespace

std::string DumpText(MEMORY* memory)
{
    char* data = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    if (!stream)
        return "<no stream>";
    WriteDumpToFile(memory, stream, GetProcessDumpConfig());
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

int32_t LoadText(MEMORY* memory, const std::string& text)
{
    return ParseDumpText(memory, text.data(), text.size(), GetProcessDumpConfig());
}

std::string ReadFileText(const char* path)
{
    FILE_BUFFER buffer;
    const int32_t size = buffer.ReadAll(std::fopen(path, "rb"), false);
    return std::string(buffer.data ? buffer.data : "", static_cast<size_t>(size));
}
