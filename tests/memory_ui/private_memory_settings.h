// For the length of a test: the memory viewer's settings in a file of the
// test's own (PRIVATE_CONFIG_PATH), and no toast left from before or after.
#pragma once

#include "private_config_path.h"

#include "memory_ui/memory_filter_window.h"
#include "shell/ui/toasts.h"

class PRIVATE_MEMORY_SETTINGS {
public:
    PRIVATE_MEMORY_SETTINGS()
    {
        if (config_.Made())
            SetMemConfigPath(config_.Path());
        ClearToasts();
    }
    ~PRIVATE_MEMORY_SETTINGS()
    {
        SetMemConfigPath(nullptr);
        ClearToasts();
    }
    PRIVATE_MEMORY_SETTINGS(const PRIVATE_MEMORY_SETTINGS&) = delete;
    PRIVATE_MEMORY_SETTINGS& operator=(const PRIVATE_MEMORY_SETTINGS&) = delete;

    bool Made() const { return config_.Made(); }

private:
    PRIVATE_CONFIG_PATH config_;
};
