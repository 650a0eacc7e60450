// Instants the time tests share: 2022-12-25 14:05:07 UTC and 2023-03-10
// 09:30:45 UTC, in seconds since 1970.
#pragma once

#include <cstdint>

inline constexpr int64_t kChristmas = 1671977107;
inline constexpr int64_t kMarchTenth = 1678440645;
