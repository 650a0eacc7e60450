// The coordination of the concepts named "a/b/c" in a memory, as
// understanding makes it for "a, b et c": read by the tables' notation of
// ends joined by "et".
#pragma once

#include "dialog_fixture.h"

#include "language/understanding/word_grouping.h"

#include <string>
#include <vector>

// Null when a member has no concept of that name or they cannot be joined.
inline CONCEPT* CoordinationByNames(DIALOG_MEMORY& m, const std::string& names)
{
    std::vector<CONCEPT*> members;
    for (size_t at = 0;;) {
        const size_t slash = names.find('/', at);
        CONCEPT* member = m.Find(names.substr(at, slash == std::string::npos ? std::string::npos : slash - at).c_str());
        if (!member)
            return nullptr;
        members.push_back(member);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return MakeCoordinationOfMembers(members.data(), static_cast<int32_t>(members.size()));
}
