// Readers of the generator's four tables (tables.h) and the std140 layout of
// block members.
#include "tables.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Dropping '\r' as well lets tables with CRLF line ends read the same as those with LF. A string
// of blanks gives "".
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// An empty piece between two separators is kept, but nothing follows a final separator: "a,,b"
// gives three pieces, "a,b," gives two and "" gives none.
std::vector<std::string> Split(const std::string& s, char separator)
{
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(s);
    while (std::getline(in, piece, separator))
        out.push_back(Trim(piece));
    return out;
}

// The lines of a table without comments and blank lines, with their numbers
// and whether they were indented.
struct LINE {
    int number;
    bool indented;
    std::string text;
};

// The number counts physical lines, skipped ones included, so messages point at the right place in
// the file.
bool ReadLines(const std::string& path, std::vector<LINE>* lines, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        // A '#' cuts the line wherever it stands, so no name or statement in a table can contain
        // one.
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.resize(hash);
        if (Trim(text).empty())
            continue;
        // Indentation is taken from the untrimmed text, since it decides whether a line opens an
        // entry or belongs to the one above. The blank test before this ensures that text[0]
        // exists.
        lines->push_back({n, text[0] == ' ' || text[0] == '\t', Trim(text)});
    }
    return true;
}

bool Fail(std::string* error, const std::string& path, int line, const std::string& what)
{
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

// "<type> <name>[n], ..." into declarations.
bool ParseDecls(const std::string& text, std::vector<DECL>* out)
{
    // An empty text gives no declarations and succeeds, while an empty item between commas fails
    // on the word count. On failure out may hold the items before the bad one.
    for (const std::string& item : Split(text, ',')) {
        const std::vector<std::string> w = Words(item);
        if (w.size() != 2)
            return false;
        // An arraySize of 0 means "not an array". For "vec4 lights[8]" the name becomes "lights"
        // and the size 8; "[0]" or a size that is not a number is refused, so 0 keeps its one
        // meaning.
        DECL d{w[0], w[1], 0};
        const size_t bracket = d.name.find('[');
        if (bracket != std::string::npos) {
            d.arraySize = std::atoi(d.name.c_str() + bracket + 1);
            d.name.resize(bracket);
            if (d.arraySize <= 0)
                return false;
        }
        out->push_back(d);
    }
    return true;
}

// Rounds up to a multiple of 16, for n of 0 or more: 16 stays 16, 20 becomes 35 / 16 * 16 = 32.
int Round16(int n)
{
    return (n + 15) / 16 * 16;
}

} // namespace

// Works out a declaration's size and alignment in bytes, calling itself for the members of a
// struct. Returns false for a type that is neither basic nor in structs, and then leaves size and
// align untouched.
bool Std140Layout(const DECL& decl, const std::map<std::string, std::vector<DECL>>& structs, int* size, int* align)
{
    // Pairs of size and alignment. A three-component vector takes 12 bytes but aligns to 16, so a
    // float after it fits into the remaining 4 bytes.
    static const std::map<std::string, std::pair<int, int>> basic = {
        {"float", {4, 4}},  {"int", {4, 4}},    {"uint", {4, 4}},   {"bool", {4, 4}},   {"vec2", {8, 8}},
        {"ivec2", {8, 8}},  {"uvec2", {8, 8}},  {"vec3", {12, 16}}, {"ivec3", {12, 16}}, {"uvec3", {12, 16}},
        {"vec4", {16, 16}}, {"ivec4", {16, 16}}, {"uvec4", {16, 16}}, {"mat4", {64, 16}}};
    int s = 0, a = 0;
    const auto b = basic.find(decl.type);
    if (b != basic.end()) {
        s = b->second.first;
        a = b->second.second;
    } else {
        const auto st = structs.find(decl.type);
        if (st == structs.end())
            return false;
        int offset = 0, maxAlign = 4;
        for (const DECL& m : st->second) {
            int ms = 0, ma = 0;
            if (!Std140Layout(m, structs, &ms, &ma))
                return false;
            // Each member starts at the next multiple of its alignment. For "float a, vec3 b,
            // float c": a ends at 4, b moves up to 16 and ends at 28, c ends at 32.
            offset = (offset + ma - 1) / ma * ma + ms;
            maxAlign = std::max(maxAlign, ma);
        }
        // A struct's alignment and size are both rounded up to 16, so a struct of one float takes
        // 16 bytes and whatever follows it starts on a 16-byte boundary.
        a = Round16(maxAlign);
        s = Round16(offset);
    }
    // Array elements lie at a stride of a multiple of 16, whatever their type: "float w[3]" takes
    // 3 * 16 = 48 bytes, not 12.
    if (decl.arraySize > 0) {
        a = Round16(a);
        s = Round16(s) * decl.arraySize;
    }
    *size = s;
    *align = a;
    return true;
}

// Turns a block's members into records with byte offsets from the block's start, in declaration
// order. For "vec3 dir, float k, mat4 m" the offsets are 0, 12 and 16. Records already appended
// stay in out when a later member fails.
bool ExpandBlock(const std::string& block, const std::vector<DECL>& members,
                 const std::map<std::string, std::vector<DECL>>& structs, std::vector<RECORD>* out, std::string* error)
{
    int offset = 0;
    for (const DECL& m : members) {
        int size = 0, align = 0;
        if (!Std140Layout(m, structs, &size, &align)) {
            *error = "block " + block + ": no std140 layout for " + m.type + " " + m.name;
            return false;
        }
        offset = (offset + align - 1) / align * align;
        const auto st = structs.find(m.type);
        if (st != structs.end()) {
            if (m.arraySize) {
                *error = "block " + block + ": arrays of structs are not supported (" + m.name + ")";
                return false;
            }
            // A struct member gives one record per field, named "member.field". inner repeats the
            // walk Std140Layout made when it sized the struct, so the two must keep the same
            // rounding; the fields' offsets count from the struct's own aligned start.
            int inner = 0;
            for (const DECL& sm : st->second) {
                int ss = 0, sa = 0;
                Std140Layout(sm, structs, &ss, &sa);
                inner = (inner + sa - 1) / sa * sa;
                out->push_back({m.name + "." + sm.name, sm.type, block, offset + inner});
                inner += ss;
            }
        } else if (m.arraySize) {
            // An array gives a single record for its first element, with the length kept in the
            // type: "vec4 lights[8]" becomes name "lights[0]" and type "vec4[8]".
            out->push_back({m.name + "[0]", m.type + "[" + std::to_string(m.arraySize) + "]", block, offset});
        } else {
            out->push_back({m.name, m.type, block, offset});
        }
        // The size of a struct or an array already includes its padding at the end, so the next
        // member cannot slip into it.
        offset += size;
    }
    return true;
}

namespace {

// Unindented lines define a list or open a program; an indented line adds a written stage to the
// program opened last.
bool ReadPrograms(const std::string& folder, TABLES* t, std::string* error)
{
    const std::string path = folder + "/programs.tbl";
    std::vector<LINE> lines;
    if (!ReadLines(path, &lines, error))
        return false;
    std::map<std::string, std::vector<std::string>> lists;
    // Expands "@list" entries (lists may name earlier lists).
    std::function<bool(const std::vector<std::string>&, std::vector<std::string>*, int)> expand =
        [&](const std::vector<std::string>& in, std::vector<std::string>* out, int line) {
            for (const std::string& w : in) {
                if (w[0] != '@') {
                    out->push_back(w);
                    continue;
                }
                // A list is stored already expanded, so one lookup is enough and no recursion is
                // needed. A list that names itself or a later list fails here, because it is not
                // stored yet.
                const auto l = lists.find(w.substr(1));
                if (l == lists.end())
                    return Fail(error, path, line, "no list " + w);
                out->insert(out->end(), l->second.begin(), l->second.end());
            }
            return true;
        };
    for (const LINE& line : lines) {
        std::vector<std::string> w = Words(line.text);
        if (!line.indented && w[0] == "list") {
            if (w.size() < 4 || w[2] != "=")
                return Fail(error, path, line.number, "a list is \"list <name> = <files...>\"");
            std::vector<std::string> files;
            if (!expand(std::vector<std::string>(w.begin() + 3, w.end()), &files, line.number))
                return false;
            lists[w[1]] = files;
        } else if (!line.indented) {
            // The stages form one word, so they are separated by commas without spaces, as in
            // "vert,frag".
            if (w.size() != 3)
                return Fail(error, path, line.number, "a program is \"<number> <name> <stages>\"");
            PROGRAM p;
            p.number = std::atoi(w[0].c_str());
            p.name = w[1];
            p.stages = Split(w[2], ',');
            // Numbers start at 0 and equal the position in the vector, which lets the other
            // readers index programs directly by number.
            if (p.number != int(t->programs.size()))
                return Fail(error, path, line.number, "programs must come in catalogue order");
            t->programs.push_back(p);
        } else {
            if (t->programs.empty() || w.size() < 4)
                return Fail(error, path, line.number, "a stage is \"<stage> <header> <prelude> <files...>\"");
            STAGE s{w[0], w[1], w[2], {}};
            if (!expand(std::vector<std::string>(w.begin() + 3, w.end()), &s.files, line.number))
                return false;
            PROGRAM& p = t->programs.back();
            if (std::find(p.stages.begin(), p.stages.end(), s.ext) == p.stages.end())
                return Fail(error, path, line.number, p.name + " has no stage " + s.ext);
            p.written.push_back(s);
        }
    }
    // A program has either no stage lines, which marks it as not written, or as many as it names
    // stages. The check waits until here because a program's stage lines follow its opening line.
    for (const PROGRAM& p : t->programs)
        if (!p.written.empty() && p.written.size() != p.stages.size())
            return Fail(error, path, 0, p.name + ": a written program gives every stage");
    return true;
}

// Builds each group's records from definitions and group lines, then ties each program to its
// group. Needs the programs read first. Names are looked up as a line is read, so a struct, block
// or set must stand above the group lines that use it.
bool ReadRecords(const std::string& folder, TABLES* t, std::string* error)
{
    const std::string path = folder + "/records.tbl";
    std::vector<LINE> lines;
    if (!ReadLines(path, &lines, error))
        return false;
    std::map<std::string, std::vector<DECL>> blocks;
    std::map<std::string, std::vector<std::string>> blockSets;
    std::map<std::string, std::vector<DECL>> looseSets;
    for (const LINE& line : lines) {
        const size_t colon = line.text.find(':');
        // Without a colon substr takes the whole line, which is what a "group <numbers>" line
        // needs; it is handled before the test that demands a colon.
        const std::vector<std::string> head = Words(line.text.substr(0, colon));
        const std::string body = colon == std::string::npos ? "" : line.text.substr(colon + 1);
        if (!line.indented && head[0] == "group") {
            GROUP g;
            for (size_t i = 1; i < head.size(); ++i)
                g.programs.push_back(std::atoi(head[i].c_str()));
            t->groups.push_back(g);
            continue;
        }
        if (colon == std::string::npos)
            return Fail(error, path, line.number, "expected \"<what>: <items>\"");
        if (!line.indented) {
            if (head.size() != 2)
                return Fail(error, path, line.number, "expected \"<kind> <name>: ...\"");
            if (head[0] == "struct" || head[0] == "block") {
                std::vector<DECL> members;
                if (!ParseDecls(body, &members))
                    return Fail(error, path, line.number, "bad member list");
                (head[0] == "struct" ? t->structs : blocks)[head[1]] = members;
            } else if (head[0] == "set") {
                // The body decides the kind of set. "vec4 tint, float gain" parses as declarations
                // and makes a loose set; "A B C" does not, having three words in one item, and is
                // kept as block names.
                std::vector<DECL> loose;
                if (ParseDecls(body, &loose))
                    looseSets[head[1]] = loose;
                else
                    blockSets[head[1]] = Words(body);
            } else {
                return Fail(error, path, line.number, "unknown definition " + head[0]);
            }
            continue;
        }
        if (t->groups.empty())
            return Fail(error, path, line.number, "a group line outside a group");
        // Taken afresh for each line, because adding a group may move the vector's elements.
        GROUP& g = t->groups.back();
        auto addBlock = [&](const std::string& name, const std::vector<DECL>& members) {
            std::string e;
            if (!ExpandBlock(name, members, t->structs, &g.uniforms, &e))
                return Fail(error, path, line.number, e);
            return true;
        };
        if (head[0] == "inputs") {
            std::vector<DECL> inputs;
            if (!ParseDecls(body, &inputs))
                return Fail(error, path, line.number, "bad input list");
            // Inputs and loose uniforms lie in no block, so their records carry an empty block
            // name and offset -1.
            for (const DECL& d : inputs)
                g.inputs.push_back({d.name, d.type, "", -1});
        } else if (head[0] == "loose") {
            std::vector<DECL> loose;
            if (!ParseDecls(body, &loose))
                return Fail(error, path, line.number, "bad uniform list");
            for (const DECL& d : loose)
                g.uniforms.push_back({d.name, d.type, "", -1});
        } else if (head[0] == "block" && head.size() == 2) {
            std::vector<DECL> members;
            if (!ParseDecls(body, &members))
                return Fail(error, path, line.number, "bad member list");
            if (!addBlock(head[1], members))
                return false;
        } else if (head[0] == "sets") {
            // A set is copied into the group record by record. Two sets that bring in the same
            // uniform name are caught by the duplicate check after the loop.
            for (const std::string& set : Words(body)) {
                if (blockSets.count(set)) {
                    for (const std::string& b : blockSets[set]) {
                        if (!blocks.count(b))
                            return Fail(error, path, line.number, "no block " + b);
                        if (!addBlock(b, blocks[b]))
                            return false;
                    }
                } else if (looseSets.count(set)) {
                    for (const DECL& d : looseSets[set])
                        g.uniforms.push_back({d.name, d.type, "", -1});
                } else {
                    return Fail(error, path, line.number, "no set " + set);
                }
            }
        } else {
            return Fail(error, path, line.number, "unknown group line " + head[0]);
        }
    }
    for (size_t gi = 0; gi < t->groups.size(); ++gi) {
        GROUP& g = t->groups[gi];
        auto byName = [](const RECORD& a, const RECORD& b) { return a.name < b.name; };
        std::sort(g.inputs.begin(), g.inputs.end(), byName);
        std::sort(g.uniforms.begin(), g.uniforms.end(), byName);
        // The sort has put equal names side by side, so comparing neighbours finds every
        // duplicate, including one between a block member and a loose uniform.
        for (size_t i = 1; i < g.uniforms.size(); ++i)
            if (g.uniforms[i].name == g.uniforms[i - 1].name)
                return Fail(error, path, 0, "group " + std::to_string(gi) + " has " + g.uniforms[i].name + " twice");
        for (int number : g.programs) {
            // group stays negative until a group claims the program, so a value of 0 or more here
            // means a second claim. With the loop below, this leaves each program in exactly one
            // group.
            if (number < 0 || number >= int(t->programs.size()) || t->programs[size_t(number)].group >= 0)
                return Fail(error, path, 0, "program " + std::to_string(number) + " is in no or in two groups");
            t->programs[size_t(number)].group = int(gi);
        }
    }
    for (const PROGRAM& p : t->programs)
        if (p.group < 0)
            return Fail(error, path, 0, p.name + " has no record list");
    return true;
}

bool ReadSources(const std::string& folder, TABLES* t, std::string* error)
{
    const std::string path = folder + "/sources.tbl";
    std::vector<LINE> lines;
    if (!ReadLines(path, &lines, error))
        return false;
    for (const LINE& line : lines) {
        const std::vector<std::string> w = Words(line.text);
        if (w.size() < 3 || (w[1] != "object" && w[1] != "scene" && w[1] != "other"))
            return Fail(error, path, line.number, "a row is \"<name> <object|scene|other> <statement>\"");
        // The statement is cut from the line itself, which keeps its inner spacing. The search
        // starts behind the set word so that an equal word in the name is passed over: "color
        // scene color = x" gives "color = x".
        const size_t start = line.text.find(w[2], line.text.find(w[1]) + w[1].size());
        t->sources.push_back({w[0], w[1], line.text.substr(start)});
    }
    return true;
}

// Decides which source rows each program uploads. Needs the programs for their numbers and the
// sources for the names, so it runs after both readers.
bool ReadClassParts(const std::string& folder, TABLES* t, std::string* error)
{
    const std::string path = folder + "/class_parts.tbl";
    std::vector<LINE> lines;
    if (!ReadLines(path, &lines, error))
        return false;
    std::set<int> seen;
    for (const LINE& line : lines) {
        const size_t colon = line.text.find(':');
        if (colon == std::string::npos)
            return Fail(error, path, line.number, "expected \"<programs>: <uniforms>\"");
        const std::vector<std::string> head = Words(line.text.substr(0, colon));
        const std::vector<std::string> body = Words(line.text.substr(colon + 1));
        const bool none = head.size() == 1 && head[0] == "none";
        // A "none" line has its program numbers after the colon, other lines before it.
        const std::vector<std::string>& numbers = none ? body : head;
        std::set<std::string> names;
        if (!none) {
            for (const std::string& w : body) {
                // "scene" stands for the rows marked scene and those marked object, "scene-shared"
                // for the scene rows alone. Either may be mixed with single names, and the set
                // drops repeats.
                if (w == "scene" || w == "scene-shared") {
                    for (const SOURCE_ROW& row : t->sources)
                        if (row.set == "scene" || (w == "scene" && row.set == "object"))
                            names.insert(row.name);
                } else {
                    names.insert(w);
                }
            }
        }
        for (const std::string& n : numbers) {
            const int number = std::atoi(n.c_str());
            // The insert both tests and records the number, so a program named twice fails even
            // when the lines are far apart.
            if (number < 0 || number >= int(t->programs.size()) || !seen.insert(number).second)
                return Fail(error, path, line.number, "program " + n + " is unknown or listed twice");
            PROGRAM& p = t->programs[size_t(number)];
            p.hasClassPart = !none;
            // Walking the source table rather than the line gives uploads in table order. With
            // rows A (scene), B (object) and C (other), "5: C scene" and "5: scene C" both give A,
            // B, C.
            for (const SOURCE_ROW& row : t->sources)
                if (names.count(row.name))
                    p.uploads.push_back(row.name);
        }
        // A name without a row would have been passed over silently in the loop above, so it is
        // looked for separately here.
        for (const std::string& name : names) {
            bool known = false;
            for (const SOURCE_ROW& row : t->sources)
                known = known || row.name == name;
            if (!known)
                return Fail(error, path, line.number, name + " has no row in sources.tbl");
        }
    }
    // seen holds only valid, distinct numbers, so equal counts prove that no program was left out.
    if (seen.size() != t->programs.size())
        return Fail(error, path, 0, "every program needs a line (or a place in \"none\")");
    return true;
}

} // namespace

// The order matters: records and class parts refer to programs by number, and class parts refer to
// source rows. The chain stops at the first failure, whose message is in error. tables must come
// in empty, since program numbers are compared with the count already there.
bool ReadTables(const std::string& folder, TABLES* tables, std::string* error)
{
    return ReadPrograms(folder, tables, error) && ReadRecords(folder, tables, error) &&
           ReadSources(folder, tables, error) && ReadClassParts(folder, tables, error);
}
