// The path of the base dump of the source tree (data/memory/base_dump.json),
// for the tests and benchmarks that load it.
#pragma once

#include <string>

inline std::string BaseDumpPath()
{
    // The build names the source tree: __FILE__ may be relative to the build folder.
    return std::string(BREVANTA_SOURCE_DIR) + "/data/memory/base_dump.json";
}
