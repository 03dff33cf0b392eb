#pragma once
// The link library as the program starts it, on the virtual clock: a static record, a
// main window that forwards every message to OnMessage, and the message definition the
// program fills.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/t_ss_drives.h"
#include "link/zelk_connect_c.h"
#include "net_state.h"
#include "platform/serial_port.h"
#include "platform/virtual_loop.h"
#include "support/recording_window.h"
#include "port_search.h"
#include "test_seams.h"

namespace testing_support {

inline T_ssDrives_ g_record;  // 72 MiB, like the program's own

inline DATA_CONNECT_MSG_DEF_STRUCT programMessageDefinition() {
    DATA_CONNECT_MSG_DEF_STRUCT def{};
    def.NetTimerId = 10;
    def.LinkTimerId = 11;
    int32_t* words = &def.UdpSocketMsg;
    for (int i = 0; i < 8; ++i) words[i] = 1125 + i;
    return def;
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        loop = std::make_unique<platform::VirtualLoop>();
        platform::installEventLoop(loop.get());
        window = std::make_unique<RecordingWindow>();
        window->handler = [this](uint32_t m, platform::WParam w, platform::LParam l) {
            return platform::LResult(app.OnMessage(m, w, l));
        };
        windowHandle = window.get();
        msgDef = programMessageDefinition();
        std::memset(g_record.PortMark, 0, sizeof g_record.PortMark);  // Init keeps them
    }

    void TearDown() override {
        app.Exit();
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        window.reset();
        platform::installEventLoop(nullptr);
        loop.reset();
    }

    /// Init as the program calls it, then waits for the start-up port search to end, so
    /// that the test reads the record alone.
    void init() {
        initWithSearchRunning();
        zelk::waitForPortSearchThread();
    }
    void initWithSearchRunning() { app.Init(&windowHandle, &msgDef, &g_record); }

    CZelkConnectCApp app;
    std::unique_ptr<platform::VirtualLoop> loop;
    std::unique_ptr<RecordingWindow> window;
    platform::MessageTarget* windowHandle = nullptr;
    DATA_CONNECT_MSG_DEF_STRUCT msgDef{};
    T_ssDrives_& record = g_record;
};

/// The link library as above with a serial port provider of the test's own installed.
template <class Provider>
class LinkFixtureWithPorts : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        platform::installSerialPortProvider(&ports);
    }
    void TearDown() override {
        LinkFixture::TearDown();
        platform::installSerialPortProvider(nullptr);
    }
    Provider ports;
};

}  // namespace testing_support
