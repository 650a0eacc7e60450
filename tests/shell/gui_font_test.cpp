// UI fonts: face substitution, font files found through fontconfig, and the
// file loader's limits (missing, empty, not a font, 64 MiB and one byte more).
#include "shell/ui/gui_font.h"

#include "core/temp_file.h"

#include "imgui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(GuiFont, FacesAreReplacedByMetricCompatibleOnes)
{
    struct {
        const char* face;
        const char* substitute;
        const char* fileHas; // part of the file name fontconfig finds
    } cases[] = {
        {"Tahoma", "DejaVu Sans", "DejaVuSans"},
        {"Arial", "Liberation Sans", "LiberationSans"},
        {"arial", "Liberation Sans", "LiberationSans"},
        {"DejaVu Sans", "DejaVu Sans", "DejaVuSans"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SubstituteFontFamily(c.face), c.substitute) << c.face;
        char path[512];
        ASSERT_TRUE(FindFontFile(c.face, path, sizeof(path))) << c.face << ": is fonts-dejavu-core / "
                                                                 "fonts-liberation2 installed?";
        EXPECT_NE(std::strstr(path, c.fileHas), nullptr) << c.face << ": " << path;
    }
    char path[512] = "untouched";
    EXPECT_FALSE(FindFontFile("No Such Face Anywhere", path, sizeof(path))) << "another family is no match";
    EXPECT_STREQ(path, "");
    char tiny[4];
    EXPECT_FALSE(FindFontFile("Tahoma", tiny, sizeof(tiny))) << "a path that does not fit";
    EXPECT_FALSE(FindFontFile(nullptr, path, sizeof(path)));
}

TEST(GuiFont, AFoundFontBuildsIntoAnAtlas)
{
    char path[512];
    ASSERT_TRUE(FindFontFile("Tahoma", path, sizeof(path)));
    ImFontAtlas atlas;
    ImFont* font = AddFontFromFile(&atlas, path, 13.0f);
    ASSERT_NE(font, nullptr);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_FLOAT_EQ(font->FontSize, 13.0f);
    EXPECT_NE(font->FindGlyphNoFallback(0xE9), nullptr) << "e acute is in the font";
    EXPECT_NE(std::strstr(font->ConfigData->Name, ", 13px"), nullptr) << font->ConfigData->Name;
}

// A file of the given size whose first bytes are the TrueType signature (the
// rest is a hole).
std::string MakeFile(const char* name, off_t size, bool signature)
{
    char reserved[kTempNameCapacity];
    if (!MakeTempFileName("/tmp", name, reserved))
        return "";
    const std::string path = reserved;
    const int fd = open(path.c_str(), O_TRUNC | O_WRONLY);
    if (fd < 0)
        return "";
    const unsigned char header[4] = {0, 1, 0, 0};
    bool ok = true;
    if (signature && size >= 4)
        ok = write(fd, header, 4) == 4;
    ok = ok && ftruncate(fd, size) == 0;
    close(fd);
    return ok ? path : "";
}

TEST(GuiFont, TheLoaderRefusesWhatIsNoFontOrTooLarge)
{
    struct {
        const char* name;
        off_t size;
        bool signature;
        bool accepted;
    } cases[] = {
        {"empty", 0, false, false},
        {"shorter than a header", 8, true, false},
        {"not a font", 4096, false, false},
        {"exactly 64 MiB", GUI_FONT_MAX_FILE_SIZE, true, true},
        {"one byte more", GUI_FONT_MAX_FILE_SIZE + 1, true, false},
    };
    for (const auto& c : cases) {
        const std::string path = MakeFile("brevanta_font", c.size, c.signature);
        ASSERT_FALSE(path.empty()) << c.name;
        ImFontAtlas atlas; // destroyed unbuilt: the data is never parsed
        EXPECT_EQ(AddFontFromFile(&atlas, path.c_str(), 13.0f) != nullptr, c.accepted) << c.name;
        unlink(path.c_str());
    }
    ImFontAtlas atlas;
    EXPECT_EQ(AddFontFromFile(&atlas, "/nonexistent/brevanta.ttf", 13.0f), nullptr) << "missing file";
    EXPECT_EQ(AddFontFromFile(&atlas, "/tmp", 13.0f), nullptr) << "a folder";
    EXPECT_EQ(AddFontFromFile(nullptr, "/tmp", 13.0f), nullptr);
    EXPECT_EQ(AddFontFromFile(&atlas, "", 13.0f), nullptr);
    EXPECT_EQ(atlas.Fonts.Size, 0);
}

} // namespace
