#pragma once
// The library's parsers and schedulers driven directly over the static record, on a
// virtual clock, without Init: the record is initialised as the first Init does and the
// library sees it as the record it was given. Cases that are fed at every split point
// start each run from a snapshot of the record taken after set-up.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "link_fixture.h"
#include "link_state.h"
#include "platform/clock.h"
#include "record_init.h"
#include "request_scheduler.h"
#include "test_seams.h"

namespace testing_support {

using Bytes = std::vector<uint8_t>;
using Parser = void (*)(const uint8_t*, size_t);

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installClock(&clock);
        zelk::resetLibraryForTests();
        zelk::initialiseRecord(record);
        zelk::g_link.record = &record;
    }

    void TearDown() override {
        zelk::resetLibraryForTests();
        platform::installClock(nullptr);
    }

    /// Runs the settings cycle to its end, so that the stream and block families store samples.
    void finishSettingsCycle() {
        for (int i = 0; i < 10000 && !zelk::settingsCycleFinished(); ++i) zelk::buildSerialRequest(record, false);
        ASSERT_TRUE(zelk::settingsCycleFinished());
    }

    /// The library as at load over the record as it is now (rings near both ends cleared).
    void restartFrom(const std::vector<uint8_t>& head, const std::vector<uint8_t>& tail) {
        zelk::resetLibraryForTests();
        std::memcpy(&record, head.data(), head.size());
        std::memcpy(reinterpret_cast<uint8_t*>(&record) + kTailStart, tail.data(), tail.size());
        for (auto& ring : record.Ring) {
            std::memset(ring, 0, kClearedWindow);
            std::memset(ring + kRingSize - kClearedWindow, 0, kClearedWindow);
        }
        zelk::g_link.record = &record;
    }

    /// Feeds bytes whole and split at every byte boundary. Each run starts from the record
    /// as the test's first call found it and the library as at load, then setUp() prepares
    /// the case and check() looks at the result.
    void feedAtEverySplit(Parser parse, const Bytes& bytes, const std::function<void()>& setUp,
                          const std::function<void()>& check) {
        if (head.empty()) {
            head.resize(kHeadSize);
            tail.resize(sizeof(T_ssDrives_) - kTailStart);
            std::memcpy(head.data(), &record, head.size());
            std::memcpy(tail.data(), reinterpret_cast<uint8_t*>(&record) + kTailStart, tail.size());
        }
        for (size_t at = 0; at <= bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "split at " << at << " of " << bytes.size());
            restartFrom(head, tail);
            setUp();
            parse(bytes.data(), at);
            parse(bytes.data() + at, bytes.size() - at);
            check();
            if (HasFatalFailure()) return;
        }
    }

    static constexpr size_t kHeadSize = offsetof(T_ssDrives_, Ring);
    static constexpr size_t kTailStart = offsetof(T_ssDrives_, Ring) + sizeof(T_ssDrives_::Ring);
    static constexpr size_t kClearedWindow = 65536;  // tests write rings near both ends only

    std::vector<uint8_t> head, tail;  // the record outside the rings, before the first case
    platform::VirtualClock clock{1000};
    T_ssDrives_& record = g_record;
};

/// Bytes from a list of integers.
inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

/// a followed by b.
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace testing_support
