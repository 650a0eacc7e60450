// The check of a program's GLSL stages: each stage compiled, then the stages
// linked together, by the glslang front end inside this process (the checks
// of "glslangValidator -l <stage files>", with its default resource limits).
// The front end's built-in declarations are parsed once per stage kind and
// kept, so that checking a whole library costs about as much as compiling
// its texts once.
#pragma once

#include <string>
#include <vector>

struct CHECKED_STAGE {
    std::string ext;  // vert, tesc, tese, geom, frag or comp
    std::string file; // the name its messages give
    std::string text;
};

// True when every stage compiles and the stages link; otherwise false with
// the front end's report (each stage's file name, then its messages, then
// the link's) in report. Callable from several threads at once.
bool CheckProgramStages(const std::vector<CHECKED_STAGE>& stages, std::string* report);

struct CHECKED_PROGRAM {
    std::string name;
    std::vector<CHECKED_STAGE> stages;
};

// Checks every program, spread over the processors; each rejection goes to
// standard error in the programs' order as "shadergen: <name>: the validator
// rejects it" and the report. True when all were accepted.
bool CheckPrograms(const std::vector<CHECKED_PROGRAM>& programs);
