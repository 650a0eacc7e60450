// The anti-aliasing pass's two look-up tables, the published ones: the area
// table (160 x 560 texels of two bytes, red and green) and the search table
// (64 x 16 bytes), rows from the first texel row, as the pass uploads them.
// They are compiled in from the headers of Debian's source package vkbasalt
// 0.3.2.8-1 (MIT, Jimenez et al.), which the build checks and copies
// (cmake/Vkbasalt.cmake).
#pragma once

#include <cstdint>
#include <span>

constexpr int32_t kSmaaAreaWidth = 160;
constexpr int32_t kSmaaAreaHeight = 560;
constexpr int32_t kSmaaSearchWidth = 64;
constexpr int32_t kSmaaSearchHeight = 16;

std::span<const uint8_t> SmaaAreaTable();   // 160 * 560 * 2 bytes
std::span<const uint8_t> SmaaSearchTable(); // 64 * 16 bytes
