// The whole of a file of an installed Debian package, with its CRC-32 (the
// generated dump's comment names each input by it).
#pragma once

#include <cstdint>
#include <string>

// False when the file cannot be read or is empty.
bool ReadPackageFile(const std::string& path, std::string* bytes, uint32_t* crc);
