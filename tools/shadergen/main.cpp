// shadergen: composes the GLSL texts of the shader library from its fragments,
// checks each written program's declarations against the record list of its
// class, writes the generated sources of the library and checks each written
// program's stages with the GLSL front end (stage_check.h); in project mode it
// writes a shader project's stage files for a reload of the running program
// (project.h).
//
//   shadergen <library folder> <output folder>   generate
//   shadergen <project file> <output folder>     project mode (the first argument is a file)
//   shadergen --list <library folder>            print the 140 names in catalogue order
//
// The library folder holds programs.tbl, records.tbl, class_parts.tbl,
// sources.tbl and the GLSL fragments under glsl/. Exit code 0 on success, 1
// with a message on standard error otherwise.
#include "emit.h"
#include "library.h"
#include "project.h"
#include "stage_check.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--list") {
        TABLES t;
        std::string error;
        if (!ReadTables(argv[2], &t, &error)) {
            std::fprintf(stderr, "shadergen: %s\n", error.c_str());
            return 1;
        }
        for (const PROGRAM& p : t.programs)
            std::printf("%s\n", p.name.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: shadergen <library folder> <output folder>\n"
                             "       shadergen <project file> <output folder>\n"
                             "       shadergen --list <library folder>\n");
        return 1;
    }
    std::error_code ignored;
    if (std::filesystem::is_regular_file(argv[1], ignored))
        return RunProject(argv[1], argv[2]);
    const std::string folder = argv[1];
    TABLES t;
    std::vector<COMPOSED> composed;
    std::string error;
    if (!ComposeLibrary(folder, &t, &composed, &error)) {
        std::fprintf(stderr, "shadergen: %s\n", error.c_str());
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(std::string(argv[2]) + "/stages", made);
    if (made) {
        std::fprintf(stderr, "shadergen: cannot make %s/stages\n", argv[2]);
        return 1;
    }
    if (!EmitAll(t, composed, ClassPartIds(t), argv[2], &error)) {
        std::fprintf(stderr, "shadergen: %s\n", error.c_str());
        return 1;
    }
    // Every written program's stages, linked together as the program builds them.
    std::vector<CHECKED_PROGRAM> programs;
    for (const PROGRAM& p : t.programs) {
        if (p.written.empty())
            continue;
        programs.push_back({p.name, {}});
        for (size_t s = 0; s < p.written.size(); ++s)
            programs.back().stages.push_back({p.written[s].ext, "_" + p.name + "." + p.written[s].ext,
                                              composed[size_t(p.number)].texts[s]});
    }
    return CheckPrograms(programs) ? 0 : 1;
}
