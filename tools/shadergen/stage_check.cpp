// The in-process stage check (stage_check.h), with the settings the validator
// program uses for stage files without a target: GLSL input, no client, the
// default resource limits, version 100 for a text without "#version", default
// messages. A warning alone does not reject a program.
#include "stage_check.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The front end's process-wide tables, made once and released at exit.
struct FRONT_END {
    FRONT_END() { glslang::InitializeProcess(); }
    ~FRONT_END() { glslang::FinalizeProcess(); }
};

void StartFrontEnd()
{
    static std::once_flag once;
    static std::unique_ptr<FRONT_END> frontEnd;
    std::call_once(once, [] { frontEnd = std::make_unique<FRONT_END>(); });
}

bool StageOf(const std::string& ext, EShLanguage* stage)
{
    static const struct {
        const char* ext;
        EShLanguage stage;
    } kStages[] = {{"vert", EShLangVertex},   {"tesc", EShLangTessControl}, {"tese", EShLangTessEvaluation},
                   {"geom", EShLangGeometry}, {"frag", EShLangFragment},    {"comp", EShLangCompute}};
    for (const auto& s : kStages)
        if (ext == s.ext) {
            *stage = s.stage;
            return true;
        }
    return false;
}

void AddLog(std::string* report, const char* text)
{
    if (text && *text) {
        *report += text;
        if (report->back() != '\n')
            *report += '\n';
    }
}

} // namespace

bool CheckProgramStages(const std::vector<CHECKED_STAGE>& stages, std::string* report)
{
    StartFrontEnd();
    report->clear();
    // The program refers to its shaders until it is gone: declared after them.
    std::vector<std::unique_ptr<glslang::TShader>> shaders;
    glslang::TProgram program;
    bool compiled = true;
    for (const CHECKED_STAGE& s : stages) {
        EShLanguage stage;
        if (!StageOf(s.ext, &stage)) {
            *report += s.file + ": not a stage file\n";
            return false;
        }
        shaders.push_back(std::make_unique<glslang::TShader>(stage));
        glslang::TShader* shader = shaders.back().get();
        const char* text = s.text.c_str();
        const int length = static_cast<int>(s.text.size());
        const char* name = s.file.c_str();
        shader->setStringsWithLengthsAndNames(&text, &length, &name, 1);
        if (!shader->parse(GetDefaultResources(), 100, false, EShMsgDefault))
            compiled = false;
        program.addShader(shader);
        const char* log = shader->getInfoLog();
        if (log && *log) {
            AddLog(report, name);
            AddLog(report, log);
        }
    }
    // The validator links even after a failed compile, for the link's report.
    const bool linked = program.link(EShMsgDefault);
    AddLog(report, program.getInfoLog());
    return compiled && linked;
}

bool CheckPrograms(const std::vector<CHECKED_PROGRAM>& programs)
{
    std::vector<std::string> reports(programs.size());
    std::vector<char> accepted(programs.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < programs.size(); i = next++)
            accepted[i] = CheckProgramStages(programs[i].stages, &reports[i]);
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
            std::fprintf(stderr, "shadergen: %s: the validator rejects it\n%s", programs[i].name.c_str(),
                         reports[i].c_str());
            all = false;
        }
    return all;
}
