// Read-back helpers of the language panels' window tests: the frame kept as
// a screenshot beside the test program, and pixel counts by colour.
#pragma once

#include "core/exe_path.h"
#include "shell/viewer/video_recorder.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Writes the frame to artefacts/language/<name> beside the test program; its
// path, or "" when it could not be written.
inline std::string KeepLanguageScreenshot(const char* name, const std::vector<uint8_t>& rgba, int32_t w, int32_t h)
{
    char dir[kExeDirectoryCapacity];
    if (GetExeDirectory(sizeof(dir), dir) <= 0)
        return "";
    std::string path = std::string(dir) + "/artefacts";
    mkdir(path.c_str(), 0755);
    path += "/language";
    mkdir(path.c_str(), 0755);
    path += std::string("/") + name;
    return WritePngFile(path.c_str(), rgba.data(), w, h) ? path : "";
}

// Pixels of the box whose channels are each within tolerance of the colour.
inline int32_t CountNear(const std::vector<uint8_t>& rgba, int32_t width, int x0, int y0, int x1, int y1, int r, int g,
                         int b, int tolerance = 60)
{
    int32_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            if (std::abs(rgba[i] - r) < tolerance && std::abs(rgba[i + 1] - g) < tolerance &&
                std::abs(rgba[i + 2] - b) < tolerance)
                ++count;
        }
    return count;
}
