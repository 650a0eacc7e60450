// The tools' PNG writer: 8-bit RGBA or grey, no interlace, every row with filter 0,
// zlib at a fixed level, so that the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A whole PNG file of width x height RGBA pixels (rows top to bottom).
bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>* out);
// The same for width x height grey bytes.
bool EncodeGreyPng(const std::vector<uint8_t>& grey, int width, int height, std::vector<uint8_t>* out);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
