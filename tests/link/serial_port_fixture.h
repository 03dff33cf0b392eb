#pragma once
// A record test with an in-memory COM port open as the library's serial port, a link of
// kind 1 and a log of every byte the host writes with the tick count it went out at.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/memory_port.h"
#include "platform/serial_port.h"
#include "record_fixture.h"
#include "serial_handle.h"

namespace testing_support {

struct Written {
    uint32_t tick;
    uint8_t byte;
    size_t call;  // number of the write call that carried it
};

class SerialPortTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        platform::installSerialPortProvider(&provider);
        line = provider.attach(3);
        line->setOnHostWrite([this](const uint8_t* bytes, size_t n) {
            ++calls;
            for (size_t i = 0; i < n; ++i) written.push_back({clock.now(), bytes[i], calls});
        });
        {
            std::lock_guard lock(zelk::g_serial.mutex);
            zelk::g_serial.port = platform::openComPort(3);
        }
        ASSERT_NE(nullptr, zelk::g_serial.port);
        record.LinkKind = 1;
        record.AcqMode = 1;
    }

    void TearDown() override {
        zelk::closeSerialPort();
        platform::installSerialPortProvider(nullptr);
        RecordTest::TearDown();
    }

    /// DTR changes at or after tick `from`.
    std::vector<platform::DtrChange> dtrChangesFrom(uint32_t from) const {
        std::vector<platform::DtrChange> out;
        for (const auto& c : line->dtrChanges())
            if (c.tick >= from) out.push_back(c);
        return out;
    }

    platform::MemoryPortProvider provider;
    std::shared_ptr<platform::MemorySerialLine> line;
    std::vector<Written> written;
    size_t calls = 0;
};

}  // namespace testing_support
