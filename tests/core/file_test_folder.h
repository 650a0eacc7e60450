// Test folders for the file and module tests: a fresh folder per test under
// the system's temporary folder, removed with everything in it at the end.
// Set-up and checks go through the standard library, not the code under test.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

class SCOPED_TEST_FOLDER {
public:
    SCOPED_TEST_FOLDER()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brevanta-files-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~SCOPED_TEST_FOLDER()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    SCOPED_TEST_FOLDER(const SCOPED_TEST_FOLDER&) = delete;
    SCOPED_TEST_FOLDER& operator=(const SCOPED_TEST_FOLDER&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteTestFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool TestPathExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// The names of the entries of folder, sorted (a save's check that it left no
// temporary file behind).
inline std::vector<std::string> TestFolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The path of the named file in the folder of the running test program.
inline std::string BesideTestProgram(const char* name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}
