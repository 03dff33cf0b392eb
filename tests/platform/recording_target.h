#pragma once
// A message target that logs every message it gets, with the tick count, into a log
// that may outlive it; an optional handler runs after each message is logged.

#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/message_target.h"

namespace platform_test {

struct Received {
    int target;  // the tag of the receiving target
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    uint32_t tick;

    bool operator==(const Received&) const = default;
};

using MessageLog = std::vector<Received>;

class RecordingTarget : public platform::MessageTarget {
public:
    explicit RecordingTarget(std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>(), int tag = 0)
        : log_(std::move(log)), tag_(tag) {}

    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        log_->push_back({tag_, message, wParam, lParam, platform::tickCount()});
        if (handler) handler(message, wParam, lParam);
        return static_cast<platform::LResult>(message) + 1000;
    }

    const MessageLog& log() const { return *log_; }
    std::function<void(uint32_t, platform::WParam, platform::LParam)> handler;

private:
    std::shared_ptr<MessageLog> log_;
    int tag_;
};

}  // namespace platform_test
