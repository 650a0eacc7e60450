// Whether the generated tables run whole in this tree, and which rows of a
// spread run.
#include "row_spread.h"

#include "platform/sanitizer_build.h"

#include <cstdlib>
#include <cstring>

// BREVANTA_WHOLE_TABLES can only widen the run: unset, or set to anything but exactly "1", it
// leaves the answer to the build.
bool RunsWholeTables()
{
    const char* asked = std::getenv("BREVANTA_WHOLE_TABLES");
    if (asked && std::strcmp(asked, "1") == 0)
        return true;
#if defined(BREVANTA_ADDRESS_SANITIZER)
    return false;
#else
    return true;
#endif
}

std::vector<bool> ROW_SPREAD::Choose(const std::vector<std::pair<const std::string*, std::string>>& rows,
                                     const std::map<std::string, std::vector<size_t>>& with)
{
    for (const auto& row : rows)
        Count(row.second);
    std::vector<bool> taken;
    for (const auto& row : rows)
        taken.push_back(Take(row.second));
    // Joins go into a copy, so a joined row doesn't bring in the rows its own key names.
    std::vector<bool> run = taken;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto joined = with.find(*rows[i].first);
        if (!taken[i] || joined == with.end())
            continue;
        // A row named by two taken rows is joined once, which keeps Weight's divisor right.
        for (size_t j : joined->second)
            if (!run[j]) {
                run[j] = true;
                Join(rows[j].second);
            }
    }
    return run;
}
