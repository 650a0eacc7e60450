// Another thread's UI frame that keeps the process-wide UI lock: the thread
// makes a UI context of its own (no device), begins a frame, which takes the
// lock, and ends it on Release (or after a bound at the latest).
#pragma once

#include "shell/ui/gui_backend.h"
#include "shell/viewer/input_state.h"

#include <atomic>
#include <chrono>
#include <thread>

class UI_LOCK_HOLDER {
public:
    // Starts the thread and waits (bounded) until its frame holds the lock;
    // false when it could not begin one.
    bool Hold(int holdAtMostSeconds = 20)
    {
        thread_ = std::thread([this, holdAtMostSeconds] {
            GUI gui;
            INPUT_STATE_t input;
            input.Clear();
            if (!gui.CreateContext() || (gui.Setup(nullptr, nullptr), !gui.IsInitialised()) ||
                !gui.NewFrame(input, 320, 200, nullptr)) {
                state_.store(-1);
                return;
            }
            state_.store(1);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(holdAtMostSeconds);
            while (!release_.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            gui.EndFrame();
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (state_.load() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return state_.load() == 1;
    }
    // Ends the frame (the lock is free) and the thread.
    void Release()
    {
        release_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    ~UI_LOCK_HOLDER() { Release(); }

private:
    std::thread thread_;
    std::atomic<int> state_{0}; // 1 holding, -1 could not begin
    std::atomic<bool> release_{false};
};
