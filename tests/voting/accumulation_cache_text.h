// The text of the accumulation cache written for the lists (checked to be
// written whole).
#pragma once

#include "voting/accumulation_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string CacheText(const ACCUMULATION_LISTS& lists)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    EXPECT_EQ(WriteAccumulationCache(lists, stream), 1);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
