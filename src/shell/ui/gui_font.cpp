// UI fonts: face substitution, font files found through fontconfig, and
// TrueType files added to a font atlas from a read-only mapping.
#include "shell/ui/gui_font.h"

#include "imgui.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const char* SubstituteFontFamily(const char* family)
{
    static const struct {
        const char* face;
        const char* substitute;
    } kSubstitutes[] = {
        {"Tahoma", "DejaVu Sans"},
        {"Arial", "Liberation Sans"},
    };
    if (!family)
        return "";
    for (const auto& s : kSubstitutes)
        if (strcasecmp(family, s.face) == 0)
            return s.substitute;
    return family;
}

namespace {

// fontconfig's configuration is loaded once and released at exit, so that the
// process ends with nothing of it left behind.
bool InitFontconfig()
{
    static const bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

} // namespace

bool FindFontFile(const char* family, char* path, size_t size)
{
    if (!path || size == 0)
        return false;
    path[0] = 0;
    const char* face = SubstituteFontFamily(family);
    if (!face[0] || !InitFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        // fontconfig always answers with some font: only the asked family counts.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(matchedFamily), face) == 0) {
            const size_t n = std::strlen(reinterpret_cast<const char*>(file));
            if (n < size) {
                std::memcpy(path, file, n + 1);
                found = true;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

ImFont* AddFontFromFile(ImFontAtlas* atlas, const char* path, float pixelSize)
{
    if (!atlas || !path || !path[0] || !(pixelSize > 0.0f))
        return nullptr;
    // Read-only and shared: a font is data, never written.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > GUI_FONT_MAX_FILE_SIZE) {
        close(fd);
        return nullptr;
    }
    const size_t length = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (view == MAP_FAILED)
        return nullptr;
    // The atlas frees its font data with the library's allocator: hand it a
    // copy made with that allocator, and release the mapping at once.
    void* copy = IM_ALLOC(length);
    if (!copy) {
        munmap(view, length);
        return nullptr;
    }
    std::memcpy(copy, view, length);
    munmap(view, length);
    ImFontConfig config;
    config.FontDataOwnedByAtlas = true;
    const char* base = std::strrchr(path, '/');
    snprintf(config.Name, sizeof(config.Name), "%s, %.0fpx", base ? base + 1 : path, pixelSize);
    // The library asserts on data that is not a font when it builds the
    // atlas: check the header before handing the data over.
    if (length < 12) {
        IM_FREE(copy);
        return nullptr;
    }
    const unsigned char* b = static_cast<const unsigned char*>(copy);
    const bool trueType = (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || std::memcmp(b, "true", 4) == 0 ||
                          std::memcmp(b, "OTTO", 4) == 0;
    if (!trueType) {
        IM_FREE(copy);
        return nullptr;
    }
    ImFont* font = atlas->AddFontFromMemoryTTF(copy, static_cast<int>(length), pixelSize, &config);
    if (!font)
        IM_FREE(copy);
    return font;
}
