// A capture backend without a sound card: the test opens devices through it
// and delivers frames as a device's thread would, from the test's thread.
// It records what the layer asked of it, and can be told to refuse.
#pragma once

#include "platform/audio_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

class FAKE_CAPTURE_BACKEND final : public platform::AUDIO_CAPTURE_BACKEND {
public:
    // What the next calls answer.
    int32_t deviceCount = 1;
    platform::AUDIO_OPEN_RESULT openResult = platform::AUDIO_OPEN_OK;
    bool startResult = true;

    // What was asked.
    int32_t openedDevice = -100;
    platform::AUDIO_CAPTURE_FORMAT format;
    int32_t opens = 0;
    int32_t closes = 0;

    int32_t CaptureDeviceCount() override { return deviceCount; }

    platform::AUDIO_OPEN_RESULT Open(int32_t device, const platform::AUDIO_CAPTURE_FORMAT& f,
                                     platform::AUDIO_CAPTURE_CALLBACK cb, void* u,
                                     platform::AUDIO_CAPTURE_DEVICE** out) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        *out = nullptr;
        ++opens;
        openedDevice = device;
        format = f;
        if (device != platform::kDefaultCaptureDevice && (device < 0 || device >= deviceCount))
            return platform::AUDIO_OPEN_BAD_DEVICE;
        if (openResult != platform::AUDIO_OPEN_OK)
            return openResult;
        callback_ = cb;
        user_ = u;
        open_ = true;
        *out = reinterpret_cast<platform::AUDIO_CAPTURE_DEVICE*>(&token_);
        return platform::AUDIO_OPEN_OK;
    }

    bool Start(platform::AUDIO_CAPTURE_DEVICE*) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        started_ = startResult;
        return startResult;
    }

    bool Stop(platform::AUDIO_CAPTURE_DEVICE*) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        started_ = false;
        return true;
    }

    void Close(platform::AUDIO_CAPTURE_DEVICE*) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        started_ = false;
        open_ = false;
        ++closes;
    }

    // Hands samples to the layer as the device's thread would; false when
    // the device is not started (nothing is delivered then).
    bool Deliver(const int16_t* samples, uint32_t count)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!open_ || !started_)
            return false;
        callback_(user_, samples, count);
        return true;
    }
    bool Deliver(const std::vector<int16_t>& samples)
    {
        return Deliver(samples.data(), static_cast<uint32_t>(samples.size()));
    }

    bool IsStarted()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return started_;
    }

private:
    std::mutex lock_;
    platform::AUDIO_CAPTURE_CALLBACK callback_ = nullptr;
    void* user_ = nullptr;
    bool open_ = false;
    bool started_ = false;
    int token_ = 0;
};

// Installs a fake backend for the test's life.
class FAKE_CAPTURE_TEST : public ::testing::Test {
protected:
    void SetUp() override { platform::SetAudioCaptureBackend(&backend); }
    void TearDown() override { platform::SetAudioCaptureBackend(nullptr); }

    FAKE_CAPTURE_BACKEND backend;
};
