// Whether the generated tables run whole in this tree.
#include "row_spread.h"

#include <cstdlib>
#include <cstring>

bool RunsWholeTables()
{
    const char* asked = std::getenv("BREVANTA_WHOLE_TABLES");
    if (asked && std::strcmp(asked, "1") == 0)
        return true;
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}
