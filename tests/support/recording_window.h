#pragma once
// A message target for tests: records every message it receives and can forward them
// (as the program's main frame does) to a handler first.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/message_target.h"

namespace testing_support {

struct ReceivedMessage {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
};

class RecordingWindow : public platform::MessageTarget {
public:
    /// Runs before recording; its result is the procedure's result.
    std::function<platform::LResult(uint32_t, platform::WParam, platform::LParam)> handler;
    std::vector<ReceivedMessage> received;

    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        received.push_back({message, wParam, lParam});
        return handler ? handler(message, wParam, lParam) : 0;
    }

    size_t count(uint32_t message) const {
        size_t n = 0;
        for (const auto& m : received) n += m.message == message;
        return n;
    }
};

}  // namespace testing_support
