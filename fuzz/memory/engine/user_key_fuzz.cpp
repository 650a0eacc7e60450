// The user-key file under libFuzzer: any file in its place is read as a key
// of exactly 8 bytes or refused, and a key read is written and read back
// unchanged.
#include "../../fuzz_support.h"
#include "memory/engine/memory_load_save.h"

#include <cstdint>
#include <cstring>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string path = fuzz_support::WriteScratch("User.ukey", data, size);
    int64_t key = 5;
    const int32_t read = ReadUserKeyFile(path.c_str(), &key);
    Check(read == (size >= 8 ? 1 : 0));
    if (!read) {
        Check(key == 5);
        return 0;
    }
    int64_t expected = 0;
    for (int i = 7; i >= 0; --i)
        expected = static_cast<int64_t>(static_cast<uint64_t>(expected) << 8 | data[i]);
    Check(key == expected);
    const std::string again = fuzz_support::ScratchFolder() + "/again.ukey";
    Check(WriteUserKeyFile(again.c_str(), key) == 1);
    int64_t back = 0;
    Check(ReadUserKeyFile(again.c_str(), &back) == 1 && back == key);
    return 0;
}
