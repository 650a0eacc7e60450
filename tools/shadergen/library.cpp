// The library's composition: each written program's stage texts put together
// from the GLSL fragments that its table rows name, with the checks that every
// written program's declarations match its class's records and that every
// class part uploads what the source table names.
#include "library.h"

#include "glsl_scan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

namespace {

const std::string kVkbasaltPrefix = "vkbasalt:";

// The prelude's pieces in their order: the light structure, the per-object
// values (a block, one record of the buffer chosen by the draw, or the bare
// buffer), the shared blocks and the samplers.
bool PreludeFiles(const STAGE& stage, std::vector<std::string>* files, std::string* error)
{
    if (stage.prelude == "none")
        return true;
    std::vector<std::string> object;
    if (stage.prelude == "block")
        object = {"prelude/object_block.glsl"};
    else if (stage.prelude == "buffer")
        object = {"prelude/instance_" + stage.ext + ".glsl", "prelude/object_buffer.glsl", "prelude/object_globals.glsl"};
    else if (stage.prelude == "bare")
        object = {"prelude/object_buffer.glsl"};
    else {
        *error = "unknown prelude " + stage.prelude;
        return false;
    }
    files->push_back("prelude/light.glsl");
    files->insert(files->end(), object.begin(), object.end());
    files->push_back("prelude/shared_blocks.glsl");
    files->push_back("prelude/samplers.glsl");
    return true;
}

// The header, then the prelude where the file list says "<prelude>" (right
// after the header when it does not), then the files.
bool Compose(const std::string& folder, const STAGE& stage, std::string* text, std::string* error)
{
    std::vector<std::string> prelude;
    if (!PreludeFiles(stage, &prelude, error))
        return false;
    std::vector<std::string> files = {"header/" + stage.header + ".glsl"};
    const auto marker = std::find(stage.files.begin(), stage.files.end(), "<prelude>");
    if (marker == stage.files.end()) {
        files.insert(files.end(), prelude.begin(), prelude.end());
        files.insert(files.end(), stage.files.begin(), stage.files.end());
    } else {
        files.insert(files.end(), stage.files.begin(), marker);
        files.insert(files.end(), prelude.begin(), prelude.end());
        files.insert(files.end(), marker + 1, stage.files.end());
    }
    text->clear();
    for (const std::string& f : files) {
        // "vkbasalt:<file>" is a file of that source package, as the build
        // checked and copied it; the others are fragments of glsl/.
        const bool packaged = f.rfind(kVkbasaltPrefix, 0) == 0;
        const std::string path = packaged ? std::string(BREVANTA_VKBASALT_DIR) + "/" + f.substr(kVkbasaltPrefix.size())
                                          : folder + "/glsl/" + f;
        std::string piece;
        if (!ReadFile(path, &piece)) {
            *error = "cannot read " + (packaged ? path : "glsl/" + f);
            return false;
        }
        if (!text->empty())
            text->push_back('\n'); // a blank line between the pieces
        *text += piece;
    }
    return true;
}

// The records that a program's texts give: every member of every uniform
// block, the loose uniforms and vertex inputs that main reaches. Compared with
// the record list of the program's group, std140 offsets included.
bool CheckProgram(const TABLES& t, const PROGRAM& p, const std::vector<std::string>& texts, const GROUP* group,
                  std::string* error)
{
    std::map<std::string, RECORD> found;
    std::map<std::string, std::string> inputs;
    for (size_t s = 0; s < texts.size(); ++s) {
        STAGE_INTERFACE in;
        std::string e;
        if (!ScanStage(texts[s], &in, &e)) {
            *error = p.name + " (" + p.written[s].ext + "): " + e;
            return false;
        }
        std::map<std::string, std::vector<DECL>> structs = t.structs;
        for (const auto& st : in.structs)
            structs[st.first] = st.second;
        for (const auto& block : in.blocks) {
            std::vector<RECORD> members;
            if (!ExpandBlock(block.first, block.second, structs, &members, &e)) {
                *error = p.name + ": " + e;
                return false;
            }
            for (const RECORD& r : members) {
                auto it = found.find(r.name);
                if (it != found.end() && (it->second.block != r.block || it->second.blockOffset != r.blockOffset)) {
                    *error = p.name + ": " + r.name + " is declared differently in two stages";
                    return false;
                }
                found[r.name] = r;
            }
        }
        for (const DECL& d : in.uniforms) {
            if (!in.reached.count(d.name))
                continue;
            RECORD r{d.arraySize ? d.name + "[0]" : d.name, d.arraySize ? d.type + "[" + std::to_string(d.arraySize) + "]" : d.type, "", -1};
            auto it = found.find(r.name);
            if (it != found.end() && (it->second.type != r.type || !it->second.block.empty())) {
                *error = p.name + ": " + r.name + " is declared differently in two stages";
                return false;
            }
            found[r.name] = r;
        }
        if (p.written[s].ext == "vert") {
            for (const DECL& d : in.inputs)
                if (in.reached.count(d.name))
                    inputs[d.name] = d.type;
            for (const char* builtin : {"gl_VertexID", "gl_InstanceID", "gl_BaseInstanceARB"})
                if (in.reached.count(builtin))
                    inputs[builtin] = "int";
        }
    }
    std::string problems;
    for (const RECORD& r : group->inputs) {
        auto it = inputs.find(r.name);
        if (it == inputs.end())
            problems += "\n  record " + r.name + " (input): no text reads it";
        else if (it->second != r.type)
            problems += "\n  input " + r.name + ": " + it->second + " in the text, " + r.type + " in its record";
    }
    for (const auto& in : inputs)
        if (std::none_of(group->inputs.begin(), group->inputs.end(), [&](const RECORD& r) { return r.name == in.first; }))
            problems += "\n  input " + in.first + " has no record";
    for (const RECORD& r : group->uniforms) {
        auto it = found.find(r.name);
        if (it == found.end()) {
            problems += "\n  record " + r.name + ": no text declares it (or nothing reads a loose uniform)";
            continue;
        }
        if (it->second.type != r.type || it->second.block != r.block || it->second.blockOffset != r.blockOffset)
            problems += "\n  " + r.name + ": " + it->second.type + " in " +
                        (it->second.block.empty() ? "no block" : it->second.block + " at " + std::to_string(it->second.blockOffset)) +
                        " in the text, " + r.type + " in " +
                        (r.block.empty() ? "no block" : r.block + " at " + std::to_string(r.blockOffset)) + " in its record";
    }
    for (const RECORD& r : group->unrecorded)
        if (!found.count(r.name) || found[r.name].type != r.type)
            problems += "\n  " + r.name + ": listed without a record, but no text reads a " + r.type + " of that name";
    for (const auto& f : found)
        if (std::none_of(group->uniforms.begin(), group->uniforms.end(), [&](const RECORD& r) { return r.name == f.first; }) &&
            std::none_of(group->unrecorded.begin(), group->unrecorded.end(), [&](const RECORD& r) { return r.name == f.first; }))
            problems += "\n  " + f.first + (f.second.block.empty() ? " (loose)" : " (in " + f.second.block + ")") +
                        " has no record";
    if (!problems.empty()) {
        *error = p.name + ": its texts and its records differ:" + problems;
        return false;
    }
    return true;
}

// A class part uploads exactly the class's records that the source table names.
bool CheckClassPart(const TABLES& t, const PROGRAM& p, std::string* error)
{
    const GROUP& g = t.groups[size_t(p.group)];
    std::vector<std::string> expected;
    for (const SOURCE_ROW& row : t.sources)
        if (std::any_of(g.uniforms.begin(), g.uniforms.end(), [&](const RECORD& r) { return r.name == row.name; }))
            expected.push_back(row.name);
    if (expected != p.uploads || p.hasClassPart != !expected.empty()) {
        *error = p.name + ": its class-part list is not the records that sources.tbl names";
        return false;
    }
    return true;
}

} // namespace

// Classes share a class part when they upload the same records and their
// record lists have the same kinds in the same order, so that the uploads
// touch the same places of the objects.
std::vector<int> ClassPartIds(const TABLES& t)
{
    std::map<std::string, int> ids;
    std::vector<int> out;
    for (const PROGRAM& p : t.programs) {
        if (!p.hasClassPart) {
            out.push_back(-1);
            continue;
        }
        const GROUP& g = t.groups[size_t(p.group)];
        std::string key;
        key += std::to_string(g.inputs.size()) + " inputs,";
        for (const RECORD& r : g.uniforms)
            key += r.type + ",";
        key += "|";
        for (const std::string& u : p.uploads)
            key += u + ",";
        const auto it = ids.find(key);
        if (it != ids.end()) {
            out.push_back(it->second);
        } else {
            const int id = int(ids.size());
            ids[key] = id;
            out.push_back(id);
        }
    }
    return out;
}


bool ComposeLibrary(const std::string& folder, TABLES* t, std::vector<COMPOSED>* composed, std::string* error)
{
    if (!ReadTables(folder, t, error))
        return false;
    composed->assign(t->programs.size(), COMPOSED());
    for (const PROGRAM& p : t->programs) {
        if (!CheckClassPart(*t, p, error))
            return false;
        if (p.written.empty())
            continue;
        for (const STAGE& s : p.written) {
            std::string text;
            if (!Compose(folder, s, &text, error)) {
                *error = p.name + ": " + *error;
                return false;
            }
            (*composed)[size_t(p.number)].texts.push_back(text);
        }
        if (!CheckProgram(*t, p, (*composed)[size_t(p.number)].texts, &t->groups[size_t(p.group)], error))
            return false;
    }
    return true;
}
