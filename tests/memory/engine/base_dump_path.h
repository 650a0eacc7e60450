// The path of the base dump of the source tree (data/memory/base_dump.json),
// for the tests and benchmarks that load it.
#pragma once

#include <string>

inline std::string BaseDumpPath()
{
    // This file lies in tests/memory/engine/ of the source tree.
    std::string path = __FILE__;
    for (int up = 0; up < 4; ++up)
        path = path.substr(0, path.find_last_of('/'));
    return path + "/data/memory/base_dump.json";
}
