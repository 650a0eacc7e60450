// The lines of a captured trace with the elapsed milliseconds blanked out, so
// that tests can compare start-up traces exactly.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> TraceLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t open = line.find(" done (");
        if (open != std::string::npos)
            line = line.substr(0, open) + " done (Nms)";
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}
