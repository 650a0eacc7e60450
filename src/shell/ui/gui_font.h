// UI fonts, the part the backend needs so far: finding a font file through
// fontconfig under the program's face names, and adding a TrueType file to a
// font atlas. Faces the system does not carry are replaced by metric-
// compatible ones ("Tahoma" -> "DejaVu Sans", "Arial" -> "Liberation Sans").
#pragma once

#include <cstddef>
#include <cstdint>

struct ImFont;
struct ImFontAtlas;

// Largest font file accepted: 64 MiB.
constexpr int64_t GUI_FONT_MAX_FILE_SIZE = 0x4000000;

// The face looked for in place of a face name of the program; the name itself
// when it has no substitute.
const char* SubstituteFontFamily(const char* family);

// Writes the path of the font file that fontconfig matches best for the
// family (after substitution) into path; false when there is none or it does
// not fit in size bytes.
bool FindFontFile(const char* family, char* path, size_t size);

// Adds the TrueType file at pixelSize to the atlas; the file is opened
// read-only and copied into the atlas, which owns the copy. Null when the
// file cannot be opened or read, is empty or larger than
// GUI_FONT_MAX_FILE_SIZE, or the library refuses it. The atlas must be
// rebuilt (and uploaded again) afterwards.
ImFont* AddFontFromFile(ImFontAtlas* atlas, const char* path, float pixelSize);
