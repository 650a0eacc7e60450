// make_noun_table: writes the table of French nouns and adjectives that word
// analysis reads beside the program ("Res/FrenchNouns.bin", the format of
// language/understanding/noun_table.h) from hunspell-fr-comprehensive:
//     make_noun_table <hunspell folder> <output>
// Nothing here reads a clock: the same dictionary gives the same bytes. The
// file is written beside the output and renamed over it once whole.
#include "french_forms.h"

#include "core/crc32.h"
#include "language/understanding/noun_table.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "make_noun_table: %s\n", message.c_str());
    return 1;
}

void PutU32(std::string* out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: make_noun_table <hunspell folder> <output>");
    FRENCH_FORMS forms;
    std::string error;
    if (!forms.Read(argv[1], &error))
        return Fail(error);
    // One text each in the pool, in the order the readings first name them.
    std::string pool;
    std::map<std::string, uint32_t> offsets;
    auto offsetOf = [&pool, &offsets](const std::string& text) {
        auto [at, added] = offsets.emplace(text, static_cast<uint32_t>(pool.size()));
        if (added) {
            pool += text;
            pool.push_back('\0');
        }
        return at->second;
    };
    std::string body;
    for (const FRENCH_FORM& form : forms.forms) {
        // The reader refuses a table with a longer text: none is written.
        if (form.form.size() > kNounTableMaxTextBytes || form.base.size() > kNounTableMaxTextBytes)
            return Fail("the form \"" + form.form + "\" is longer than " + std::to_string(kNounTableMaxTextBytes) +
                        " bytes");
        PutU32(&body, offsetOf(form.form));
        PutU32(&body, offsetOf(form.base));
        PutU32(&body, form.bits);
    }
    body += pool;
    std::string file(kNounTableMagic, sizeof kNounTableMagic);
    PutU32(&file, kNounTableVersion);
    PutU32(&file, static_cast<uint32_t>(forms.forms.size()));
    PutU32(&file, static_cast<uint32_t>(pool.size()));
    PutU32(&file, Crc32(body.data(), static_cast<int32_t>(body.size()), 0));
    file += body;

    const std::string output = argv[2];
    const std::string partial = output + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out)
        return Fail("cannot write " + partial);
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return Fail("cannot write " + output);
    }
    std::printf("make_noun_table: %zu readings, %zu texts, %zu bytes\n", forms.forms.size(), offsets.size(),
                file.size());
    return 0;
}
