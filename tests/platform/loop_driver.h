#pragma once
// Runs either event loop in the same terms, so that one test can cover both: runUntil()
// runs until pred() holds or 2 s of real time have passed; settle() runs a little while.

#include <chrono>
#include <functional>

#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"

namespace platform_test {

inline constexpr uint32_t kRealTimeLimitMs = 2000;

template <class Loop>
struct LoopDriver;

template <>
struct LoopDriver<platform::VirtualLoop> {
    static bool runUntil(platform::VirtualLoop& loop, const std::function<bool()>& pred) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRealTimeLimitMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            loop.advance(1);
        }
        return true;
    }
    static void settle(platform::VirtualLoop& loop) { loop.advance(20); }
};

template <>
struct LoopDriver<platform::PollLoop> {
    static bool runUntil(platform::PollLoop& loop, const std::function<bool()>& pred) {
        return loop.runUntil(pred, kRealTimeLimitMs);
    }
    static void settle(platform::PollLoop& loop) { loop.runFor(20); }
};

}  // namespace platform_test
