// Scanner of the composed GLSL stages (glsl_scan.h): comments and
// preprocessor lines are dropped, the rest is cut into tokens and read one
// top-level item at a time.
#include "glsl_scan.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// Cuts the text in one pass. Only the directive lines themselves are dropped, so the code of every
// #if branch is tokenised, whichever one would be compiled.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0;
    // Spaces leave this flag alone, so an indented '#' still opens a preprocessor line; any other
    // character clears it until the next newline.
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') { // a preprocessor line
            // Stops on the newline without consuming it, so that the branch above sets lineStart
            // again for a directive on the following line.
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
            continue;
        }
        // Letters are taken into the number, so that a suffix or exponent never passes for an
        // identifier: "1.0e-5" gives "1.0e", "-" and "5".
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t j = i;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '.'))
                ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
            continue;
        }
        // Everything else is one character per token ("==" gives two "="), which lets the bracket
        // matching compare whole tokens.
        out.push_back(std::string(1, c));
        ++i;
    }
    return out;
}

// The first character is enough for a token cut by Tokens. Keywords and type names such as
// "return" or "vec4" pass too.
bool IsIdentifier(const std::string& t)
{
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// Index just after the bracket that closes the one at i.
size_t SkipGroup(const std::vector<std::string>& t, size_t i, const char* open, const char* close)
{
    // Only the given bracket kind is counted. For "( a ( b ) )" from index 0 the depth goes 1, 2,
    // 1, 0 and the result is 6; a group that never closes gives t.size().
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == open)
            ++depth;
        else if (t[i] == close && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// "type name[n]; type a, b;" between begin and end into declarations.
void ReadMembers(const std::vector<std::string>& t, size_t begin, size_t end, std::vector<DECL>* out)
{
    // end is exclusive: callers pass the index of the closing brace.
    size_t i = begin;
    while (i < end) {
        while (i < end && (t[i] == "highp" || t[i] == "mediump" || t[i] == "lowp"))
            ++i;
        if (i >= end)
            break;
        const std::string type = t[i++];
        // One type serves all names up to the semicolon: "float a[4], b;" gives a with arraySize 4
        // and b with 0, the value that marks a plain variable.
        while (i < end && t[i] != ";") {
            DECL d{type, t[i++], 0};
            if (i < end && t[i] == "[") {
                d.arraySize = std::atoi(t[i + 1].c_str());
                i = SkipGroup(t, i, "[", "]");
            }
            out->push_back(d);
            if (i < end && t[i] == ",")
                ++i;
        }
        ++i;
    }
}

// Words accepted before the type of a top-level item. Only "uniform" and "in" affect what
// ScanStage records; the others are consumed so that the type or block name comes next.
const std::set<std::string> kQualifiers = {"in",   "out",    "uniform", "const",        "flat",  "smooth",
                                           "noperspective", "centroid", "highp", "mediump", "lowp", "invariant",
                                           "coherent", "readonly", "writeonly", "shared", "buffer"};

} // namespace

// Works in two steps: the token loop records declarations and, in uses, which identifiers each
// function body or initialiser names; then a walk from main fills reached. Results are added to
// out without clearing it, so the caller passes a fresh one, and after a failure it may be partly
// filled.
bool ScanStage(const std::string& text, STAGE_INTERFACE* out, std::string* error)
{
    const std::vector<std::string> t = Tokens(text);
    std::map<std::string, std::set<std::string>> uses; // function or initialised global -> identifiers
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] == ";") {
            ++i;
            continue;
        }
        if (t[i] == "struct") {
            const std::string name = t[i + 1];
            // close lies just past the "}", so the members run from i + 3 to close - 1. The
            // semicolon left over is taken by the first branch of the loop.
            const size_t close = SkipGroup(t, i + 2, "{", "}");
            ReadMembers(t, i + 3, close - 1, &out->structs[name]);
            i = close;
            continue;
        }
        // The qualifiers and layout of one item.
        std::set<std::string> qualifiers;
        while (i < t.size() && (kQualifiers.count(t[i]) || t[i] == "layout")) {
            if (t[i] == "layout")
                i = SkipGroup(t, i + 1, "(", ")");
            else
                qualifiers.insert(t[i++]);
        }
        if (i < t.size() && t[i] == ";") // a stage's layout ("layout(triangles) in;")
            continue;
        if (i + 1 < t.size() && t[i + 1] == "{") { // an interface block
            const std::string name = t[i];
            const size_t close = SkipGroup(t, i + 1, "{", "}");
            // Other blocks, such as buffer or in/out ones, are stepped over unrecorded.
            if (qualifiers.count("uniform")) {
                std::vector<DECL> members;
                ReadMembers(t, i + 2, close - 1, &members);
                out->blocks.push_back({name, members});
            }
            i = close;
            // Passes an instance name, if there is one, up to the semicolon.
            while (i < t.size() && t[i] != ";")
                ++i;
            continue;
        }
        if (i + 2 < t.size() && IsIdentifier(t[i]) && IsIdentifier(t[i + 1]) && t[i + 2] == "(") { // a function
            const std::string name = t[i + 1];
            size_t j = SkipGroup(t, i + 2, "(", ")");
            // A prototype has no body and so gets no entry in uses.
            if (j < t.size() && t[j] == "{") {
                const size_t close = SkipGroup(t, j, "{", "}");
                uses[name]; // a function with an empty body is a function too
                // Local names and types are collected as well, and overloads share one set, so
                // reached may hold more than main really uses.
                for (size_t k = j; k < close; ++k)
                    if (IsIdentifier(t[k]))
                        uses[name].insert(t[k]);
                j = close;
            }
            i = j;
            continue;
        }
        // "type name { ... };" is no GLSL: another shading language's state
        // object in a preprocessor branch that GLSL leaves out (a shared
        // header's sampler states). Skipped whole.
        if (i + 2 < t.size() && IsIdentifier(t[i]) && IsIdentifier(t[i + 1]) && t[i + 2] == "{") {
            i = SkipGroup(t, i + 2, "{", "}");
            continue;
        }
        // A declaration: type, then names with optional arrays and initialisers.
        if (!IsIdentifier(t[i])) {
            *error = "unexpected \"" + t[i] + "\" at the top level";
            return false;
        }
        const std::string type = t[i++];
        while (i < t.size() && t[i] != ";") {
            DECL d{type, t[i++], 0};
            if (i < t.size() && t[i] == "[") {
                d.arraySize = std::atoi(t[i + 1].c_str());
                i = SkipGroup(t, i, "[", "]");
            }
            if (i < t.size() && t[i] == "=") {
                // Commas inside brackets belong to the initialiser. In "a = vec3(x, 1.0), b" the
                // first comma is at depth 1 and is passed, the second at depth 0 ends a, whose
                // uses are then vec3 and x.
                int depth = 0;
                for (++i; i < t.size(); ++i) {
                    if (t[i] == "(" || t[i] == "[" || t[i] == "{")
                        ++depth;
                    else if (t[i] == ")" || t[i] == "]" || t[i] == "}")
                        --depth;
                    else if (depth == 0 && (t[i] == "," || t[i] == ";"))
                        break;
                    if (IsIdentifier(t[i]))
                        uses[d.name].insert(t[i]);
                }
            }
            // Outputs, constants and plain globals are not listed, though their initialisers stay
            // in uses for the walk below.
            if (qualifiers.count("uniform"))
                out->uniforms.push_back(d);
            else if (qualifiers.count("in"))
                out->inputs.push_back(d);
            if (i < t.size() && t[i] == ",")
                ++i;
        }
    }
    if (!uses.count("main")) {
        *error = "no main";
        return false;
    }
    // If main calls shade and shade reads tint, the first round reaches shade and queues it, the
    // second reaches tint. Names without an entry in uses, such as uniforms, inputs and built-ins,
    // are recorded but not followed; visited keeps each name from being queued twice, so the walk
    // ends even on circular references.
    std::vector<std::string> work = {"main"};
    std::set<std::string> visited = {"main"};
    while (!work.empty()) {
        const std::string f = work.back();
        work.pop_back();
        for (const std::string& id : uses[f]) {
            out->reached.insert(id);
            if (uses.count(id) && visited.insert(id).second)
                work.push_back(id);
        }
    }
    return true;
}
