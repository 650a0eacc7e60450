// The memory window's settings file for one test: a name in a folder made for
// that test alone (a free temporary file name could be handed to another test
// process at once, and both would write one file). No file exists until the
// code under test writes one; file and folder go at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

class PRIVATE_CONFIG_PATH {
public:
    PRIVATE_CONFIG_PATH()
    {
        std::memcpy(folder_, kPattern, sizeof(kPattern));
        if (mkdtemp(folder_)) {
            std::memcpy(path_, folder_, sizeof(kPattern) - 1);
            std::memcpy(path_ + sizeof(kPattern) - 1, kName, sizeof(kName));
        } else {
            folder_[0] = '\0';
        }
    }
    ~PRIVATE_CONFIG_PATH()
    {
        if (!folder_[0])
            return;
        std::remove(path_);
        rmdir(folder_);
    }
    PRIVATE_CONFIG_PATH(const PRIVATE_CONFIG_PATH&) = delete;
    PRIVATE_CONFIG_PATH& operator=(const PRIVATE_CONFIG_PATH&) = delete;

    bool Made() const { return path_[0] != '\0'; }
    const char* Path() const { return path_; }

private:
    static constexpr char kPattern[] = "/tmp/brevanta_memconfig_XXXXXX";
    static constexpr char kName[] = "/MemConfig";
    char folder_[sizeof(kPattern)] = {};
    char path_[sizeof(kPattern) + sizeof(kName)] = {};
};
