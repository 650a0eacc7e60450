// The project mode: the project's programs are gathered first (a bad line
// stops before any file is written), then written, then each is checked by
// the validator, run from an argument list with the files' full paths and a
// bounded wait, several at once. Every rejection is reported, not only the
// first.
#include "project.h"

#include "library.h"
#include "platform/child_process.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct STAGE_TEXT {
    std::string ext;
    std::string text;
};

struct PROJECT_PROGRAM {
    std::string name;
    std::vector<STAGE_TEXT> stages;
};

// The validator's time for one program; a validator that hangs fails the project.
constexpr int32_t kValidatorTimeoutMs = 60000;
constexpr size_t kValidatorOutputLimit = 1u << 20;

bool IsProgramName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool IsStageExtension(const std::string& ext)
{
    for (const char* known : {"vert", "tesc", "tese", "geom", "frag", "comp"})
        if (ext == known)
            return true;
    return false;
}

PROJECT_PROGRAM* ProgramNamed(std::vector<PROJECT_PROGRAM>* programs, const std::string& name)
{
    for (PROJECT_PROGRAM& p : *programs)
        if (p.name == name)
            return &p;
    programs->push_back({name, {}});
    return &programs->back();
}

bool ReadProject(const std::string& projectFile, std::vector<PROJECT_PROGRAM>* programs, std::string* error)
{
    std::string text;
    if (!ReadFile(projectFile, &text)) {
        *error = "cannot read " + projectFile;
        return false;
    }
    const std::filesystem::path base = std::filesystem::path(projectFile).parent_path();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        const std::string where = projectFile + ":" + std::to_string(number) + ": ";
        std::string a, b, c, extra;
        if (keyword == "library" && (words >> a) && !(words >> extra)) {
            TABLES t;
            std::vector<COMPOSED> composed;
            if (!ComposeLibrary((base / a).string(), &t, &composed, error)) {
                *error = where + *error;
                return false;
            }
            for (const PROGRAM& p : t.programs) {
                if (p.written.empty())
                    continue;
                PROJECT_PROGRAM* program = ProgramNamed(programs, p.name);
                for (size_t s = 0; s < p.written.size(); ++s)
                    program->stages.push_back({p.written[s].ext, composed[size_t(p.number)].texts[s]});
            }
        } else if (keyword == "stage" && (words >> a >> b >> c) && !(words >> extra)) {
            if (!IsProgramName(a) || !IsStageExtension(b)) {
                *error = where + "a program name is letters, digits and '_', a stage one of vert, tesc, tese, "
                                 "geom, frag, comp";
                return false;
            }
            std::string stage;
            if (!ReadFile((base / c).string(), &stage)) {
                *error = where + "cannot read " + (base / c).string();
                return false;
            }
            ProgramNamed(programs, a)->stages.push_back({b, stage});
        } else {
            *error = where + "expected \"library <folder>\" or \"stage <program> <ext> <file>\"";
            return false;
        }
    }
    return true;
}

std::string StageFile(const std::string& folder, const std::string& program, const std::string& ext)
{
    return folder + "/_" + program + "." + ext;
}

bool WriteStage(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Runs the validator on the program's stage files linked together; the
// report of a rejection goes into message.
bool Validate(const std::string& validator, const std::string& folder, const PROJECT_PROGRAM& program,
              std::string* message)
{
    std::vector<std::string> words = {validator, "-l"};
    for (const STAGE_TEXT& s : program.stages)
        words.push_back(StageFile(folder, program.name, s.ext));
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const platform::CHILD_RESULT result =
        platform::RunChildProcess(argv.data(), kValidatorTimeoutMs, kValidatorOutputLimit);
    if (result.end == platform::CHILD_END::Exited && result.exitCode == 0)
        return true;
    const char* why = result.end == platform::CHILD_END::CouldNotStart ? "cannot start the validator"
                      : result.end == platform::CHILD_END::TimedOut    ? "the validator did not end in time"
                                                                        : "the validator rejects it";
    *message = "shadergen: " + program.name + ": " + why + "\n" + result.output;
    return false;
}

// The validator runs once per program; the runs are spread over the
// processors (a reload waits for all of them) and reported in project order.
bool ValidateAll(const std::string& validator, const std::string& folder, const std::vector<PROJECT_PROGRAM>& programs)
{
    std::vector<std::string> messages(programs.size());
    std::vector<char> accepted(programs.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < programs.size(); i = next++)
            accepted[i] = Validate(validator, folder, programs[i], &messages[i]);
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    bool all = true;
    for (size_t i = 0; i < programs.size(); ++i)
        if (!accepted[i]) {
            std::fputs(messages[i].c_str(), stderr);
            all = false;
        }
    return all;
}

} // namespace

int RunProject(const std::string& projectFile, const std::string& outputFolder, const std::string& validatorPath)
{
    std::vector<PROJECT_PROGRAM> programs;
    std::string error;
    if (!ReadProject(projectFile, &programs, &error)) {
        std::fprintf(stderr, "shadergen: %s\n", error.c_str());
        return 1;
    }
    std::error_code failed;
    if (!std::filesystem::is_directory(outputFolder, failed)) {
        std::fprintf(stderr, "shadergen: %s is not a folder\n", outputFolder.c_str());
        return 1;
    }
    for (const PROJECT_PROGRAM& p : programs)
        for (const STAGE_TEXT& s : p.stages)
            if (!WriteStage(StageFile(outputFolder, p.name, s.ext), s.text)) {
                std::fprintf(stderr, "shadergen: cannot write %s\n", StageFile(outputFolder, p.name, s.ext).c_str());
                return 1;
            }
    return ValidateAll(validatorPath, outputFolder, programs) ? 0 : 1;
}
