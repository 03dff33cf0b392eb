// A device plugged in after the link search ended: ConnectNewComPortC searches once more
// on a thread of its own and makes a device it finds the serial link with start-up stage
// 1; without one the stage goes back. On the virtual clock, with in-memory ports and a
// simulated device behind them.

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/relaxed.h"
#include "devsim/sim_device.h"
#include "late_search.h"
#include "link_fixture.h"
#include "platform/clock.h"
#include "platform/memory_port.h"
#include "serial_handle.h"

namespace {

// The program's stage once its own start-up is over.
constexpr uint8_t kProgramStarted = 3;

// A simulated device on an in-memory line: every host byte goes to it at once and its
// answer comes straight back. A held device keeps the host's first write waiting until
// it is let go, so that a test can act while a search is under way.
class LineDevice {
public:
    LineDevice(platform::MemoryPortProvider& ports, int number) : line_(ports.attach(number)), device_(config()) {
        line_->setOnHostWrite([this](const uint8_t* bytes, size_t n) {
            waitWhileHeld();
            const uint32_t now = platform::tickCount();
            device_.onHostBytes(bytes, n, now);
            uint8_t out[512];
            if (const size_t produced = device_.produce(now, out, sizeof out)) line_->deviceWrite(out, produced);
        });
    }
    ~LineDevice() { release(); }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    /// Waits until the host has written while held (a search is probing the port).
    void awaitWriteWhileHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }

    platform::MemorySerialLine& line() { return *line_; }
    devsim::DeviceCounters counters() const { return device_.counters(); }

private:
    static devsim::DeviceConfig config() {
        devsim::DeviceConfig c;
        c.bitRate = 0;  // the in-memory line takes any amount at once
        return c;
    }
    void waitWhileHeld() {
        std::unique_lock lock(mutex_);
        waiting_ = held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        waiting_ = false;
    }

    std::shared_ptr<platform::MemorySerialLine> line_;
    devsim::SimDevice device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool waiting_ = false;
};

class LateSearch : public testing_support::LinkFixtureWithPorts<platform::MemoryPortProvider> {
protected:
    // Start-up with no device: the search ends empty-handed, the window passes and the
    // program finishes its own start-up.
    void startWithoutDevice() {
        init();
        ASSERT_STREQ("ConnectCom ERR!", record.TraceText[3]);
        storeRelaxed(record.StartupStage, kProgramStarted);
    }
    bool serialPortOpen() {
        std::lock_guard lock(zelk::g_serial.mutex);
        return zelk::g_serial.port != nullptr;
    }
};

TEST_F(LateSearch, ADevicePluggedInAfterTheWindowBecomesTheSerialLinkAndIsAcquired) {
    startWithoutDevice();
    LineDevice device(ports, 9);
    ASSERT_EQ(1, app.ConnectNewComPortC());
    zelk::waitForLateSearch();
    EXPECT_EQ(1, record.LinkKind);
    EXPECT_EQ(1, record.StartupStage);  // the program identifies it as at start-up
    EXPECT_EQ(9, record.ComPort);
    EXPECT_EQ(0xAA, record.PortMark[9]);
    EXPECT_STREQ("ConnectCom OK!", record.TraceText[3]);
    EXPECT_EQ(1, record.AcqMode);
    EXPECT_STREQ("Zelk-52A  ", record.DeviceName);
    EXPECT_TRUE(device.line().isOpen());

    // The program's identification commits the link; the serial tick then asks for data.
    EXPECT_EQ(1, app.ConnectComPortC());
    EXPECT_EQ(1, record.LinkInfo.ActiveLink);
    EXPECT_STREQ("Local_USB", record.LinkInfo.PeerName);
    // Samples are stored once the settings cycle and the DTR pulse (2 s) are over.
    for (int step = 0; step < 100 && (record.PointComData[0] == 0 || record.PointComData[1] == 0); ++step)
        loop->advance(100);
    EXPECT_GT(device.counters().serialRequests, 0u);
    EXPECT_GT(record.PointComData[0], 0u);  // samples of both channels the device sends
    EXPECT_GT(record.PointComData[1], 0u);
}

TEST_F(LateSearch, NothingFoundPutsTheStageBackAndLeavesNoPort) {
    startWithoutDevice();
    ASSERT_EQ(1, app.ConnectNewComPortC());
    zelk::waitForLateSearch();
    EXPECT_EQ(kProgramStarted, record.StartupStage);
    EXPECT_EQ(0, record.LinkKind);
    EXPECT_STREQ("ConnectCom ERR!", record.TraceText[3]);
    EXPECT_FALSE(serialPortOpen());
}

TEST_F(LateSearch, IsRefusedWhileTheWindowIsOpenOrALinkExists) {
    CZelkConnectCApp beforeInit;
    EXPECT_EQ(0, beforeInit.ConnectNewComPortC());
    init();
    EXPECT_EQ(0, app.ConnectNewComPortC());  // stage 0: the start-up search window is open
    storeRelaxed(record.StartupStage, kProgramStarted);
    storeRelaxed(record.LinkKind, 2);
    EXPECT_EQ(0, app.ConnectNewComPortC());
    EXPECT_EQ(kProgramStarted, record.StartupStage);
}

TEST_F(LateSearch, OneAtATimeAndTheLinkSearchCountsAsRunningMeanwhile) {
    startWithoutDevice();
    LineDevice device(ports, 4);
    device.hold();
    ASSERT_EQ(1, app.ConnectNewComPortC());
    device.awaitWriteWhileHeld();  // probing port 4
    EXPECT_EQ(0, loadRelaxed(record.StartupStage));
    EXPECT_EQ(0, app.ConnectNewComPortC());
    device.release();
    zelk::waitForLateSearch();
    EXPECT_EQ(1, record.LinkKind);
    EXPECT_EQ(1, app.ConnectComPortC());
}

TEST_F(LateSearch, ANetworkLinkThatComesUpMeanwhileWins) {
    startWithoutDevice();
    LineDevice device(ports, 4);
    device.hold();
    ASSERT_EQ(1, app.ConnectNewComPortC());
    device.awaitWriteWhileHeld();
    // What a network identification passing now does on the GUI thread.
    storeRelaxed(record.LinkKind, 2);
    storeRelaxed(record.StartupStage, 1);
    device.release();
    zelk::waitForLateSearch();
    EXPECT_EQ(2, record.LinkKind);
    EXPECT_EQ(1, record.StartupStage);
    EXPECT_FALSE(serialPortOpen());
}

// Ports whose devices exist but refuse this user, or fail for other reasons.
class RefusingPorts final : public platform::SerialPortProvider {
public:
    struct Failure {
        int number;
        int error;
        std::string device;
    };
    std::vector<Failure> failures;

    std::unique_ptr<platform::SerialPort> open(int number) override { return openWithReason(number).port; }
    platform::PortOpenResult openWithReason(int number) override {
        for (const Failure& f : failures)
            if (f.number == number) return {nullptr, f.error, f.device};
        return {};
    }
};

using PortRefusals = testing_support::LinkFixtureWithPorts<RefusingPorts>;

TEST_F(PortRefusals, ADeviceRefusedForPermissionIsKeptWithItsPortAndPath) {
    struct Case {
        int error;
        bool kept;
    };
    for (const Case c : {Case{EACCES, true}, Case{EPERM, true}, Case{ENOENT, false}, Case{EBUSY, false},
                         Case{EIO, false}}) {
        SCOPED_TRACE(c.error);
        zelk::resetLibraryForTests();
        ports.failures = {{5, c.error, "/dev/ttyUSB3"}};
        init();
        COM_PORT_REFUSAL_STRUCT refusal;
        std::memset(&refusal, 0x5A, sizeof refusal);
        EXPECT_EQ(c.kept ? 1 : 0, app.GetComPortRefusalC(&refusal));
        if (c.kept) {
            EXPECT_EQ(5, refusal.ComPort);
            EXPECT_EQ(c.error, refusal.Error);
            EXPECT_STREQ("/dev/ttyUSB3", refusal.DevicePath);
            EXPECT_GE(refusal.Refusals, 3u);  // the port was tried at three rates
        } else {
            EXPECT_EQ(0x5A5A5A5A, refusal.ComPort);  // untouched
        }
        app.Exit();
    }
}

TEST_F(PortRefusals, TheLastRefusalIsTheOneToldAndALongPathIsCut) {
    const std::string longPath = "/dev/" + std::string(300, 'x');
    ports.failures = {{200, EACCES, "/dev/ttyACM0"}, {3, EACCES, longPath}};
    init();  // tries 256 down to 1: port 3 is refused last
    COM_PORT_REFUSAL_STRUCT refusal{};
    ASSERT_EQ(1, app.GetComPortRefusalC(&refusal));
    EXPECT_EQ(3, refusal.ComPort);
    EXPECT_EQ(longPath.substr(0, sizeof refusal.DevicePath - 1), refusal.DevicePath);
    const uint32_t before = refusal.Refusals;
    storeRelaxed(record.StartupStage, kProgramStarted);
    ASSERT_EQ(1, app.ConnectNewComPortC());
    zelk::waitForLateSearch();
    ASSERT_EQ(1, app.GetComPortRefusalC(&refusal));
    EXPECT_GT(refusal.Refusals, before);  // a new refusal is told by a new count
    EXPECT_EQ(0, app.GetComPortRefusalC(nullptr));
}

}  // namespace
