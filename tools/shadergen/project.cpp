// The project mode: the project's programs are gathered first (a bad line
// stops before any file is written), then written, then each is checked in
// this process (stage_check.h), several at once, under the files' full
// paths. Every rejection is reported, not only the first.
#include "project.h"

#include "library.h"
#include "stage_check.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// One text serves both uses: it is written to disk and later handed to the check, while ext gives
// the file's suffix and tells the front end which stage to compile.
struct STAGE_TEXT {
    std::string ext;
    std::string text;
};

// The stages of one program, possibly gathered from several statements; they are linked together
// as one program in the check.
struct PROJECT_PROGRAM {
    std::string name;
    std::vector<STAGE_TEXT> stages;
};

// The name becomes part of an output file name, so separators, dots and spaces are refused.
// "sky_2" passes; "a/b" and the empty name do not.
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

// Finds or appends, so programs keep the order of their first mention. The pointer goes into the
// vector and holds only until a later call appends another program; callers use it before calling
// again.
PROJECT_PROGRAM* ProgramNamed(std::vector<PROJECT_PROGRAM>* programs, const std::string& name)
{
    for (PROJECT_PROGRAM& p : *programs)
        if (p.name == name)
            return &p;
    programs->push_back({name, {}});
    return &programs->back();
}

// Touches no output file, which lets RunProject stop on a bad line with the folder unchanged. On
// failure programs may already hold the entries of earlier lines.
bool ReadProject(const std::string& projectFile, std::vector<PROJECT_PROGRAM>* programs, std::string* error)
{
    std::string text;
    if (!ReadFile(projectFile, &text)) {
        *error = "cannot read " + projectFile;
        return false;
    }
    // Paths resolve against the project file's folder, not the current directory; an absolute path
    // in a statement replaces base when joined.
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
        // The attempt to read one more word must fail, so a surplus word falls through to the
        // "expected" error. Words split at white space, so a path cannot contain a space.
        if (keyword == "library" && (words >> a) && !(words >> extra)) {
            TABLES t;
            std::vector<COMPOSED> composed;
            // The library's own message is kept and prefixed with the project line that named the
            // library.
            if (!ComposeLibrary((base / a).string(), &t, &composed, error)) {
                *error = where + *error;
                return false;
            }
            for (const PROGRAM& p : t.programs) {
                if (p.written.empty())
                    continue;
                PROJECT_PROGRAM* program = ProgramNamed(programs, p.name);
                // texts runs parallel to written, so index s picks the same stage in both.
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

// Binary mode keeps the line ends as they are in the text. The flush comes before the state is
// tested, so a failure while the buffer is written out is reported too.
bool WriteStage(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

} // namespace

// Writing comes before checking, so the files of a rejected program stay in the folder and only
// the exit code and the messages tell of the rejection.
int RunProject(const std::string& projectFile, const std::string& outputFolder)
{
    std::vector<PROJECT_PROGRAM> programs;
    std::string error;
    if (!ReadProject(projectFile, &programs, &error)) {
        std::fprintf(stderr, "shadergen: %s\n", error.c_str());
        return 1;
    }
    // The error code overload does not throw; a missing folder simply gives false and is reported
    // below.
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
    // The check takes the texts from memory rather than reading the files back, and gets the
    // output paths so that its messages name the written files.
    std::vector<CHECKED_PROGRAM> checked;
    for (const PROJECT_PROGRAM& p : programs) {
        checked.push_back({p.name, {}});
        for (const STAGE_TEXT& s : p.stages)
            checked.back().stages.push_back({s.ext, StageFile(outputFolder, p.name, s.ext), s.text});
    }
    return CheckPrograms(checked) ? 0 : 1;
}
