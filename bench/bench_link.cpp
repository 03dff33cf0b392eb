// The whole serial tick (read the port, parse, transmit) of the stream family against a
// pseudo-terminal that is fed what a 2,000,000 bit/s line carries: 200 bytes every
// millisecond, 6,000 per 30 ms tick. The bytes are a simulated Zelk-81's frames with all
// eight channels at 5 ms/div, the fastest time base at which the device streams eight
// channels in real time. The feeder does not wait for the reader, as a device does not:
// what the terminal refuses is lost, as on a real line. Each iteration is one tick on the
// real clock; the time reported is the tick's own.
//
// Counters: kept = bytes the ticks took from the port / bytes the line carried (goal
// 100 %), lost = bytes the terminal refused, perTick = bytes per tick taken.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/t_ss_drives.h"
#include "devsim/sim_device.h"
#include "frames.h"
#include "link_state.h"
#include "platform/termios_port.h"
#include "record_init.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "test_seams.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kLineBytesPerMs = 200;  // 2,000,000 bit/s at 10 bits per byte
constexpr uint32_t kTickMs = 30;
constexpr uint8_t kTimeBase = 27;          // 5 ms/div: 20,000 samples/s per channel
constexpr int kTicks = 300;                // 9 s
constexpr uint32_t kInputMs = 12000;       // of device output, more than the run needs

T_ssDrives_ g_record;

// The record as the program leaves it for a live Zelk-81 with eight channels shown at
// kTimeBase, the settings cycle over.
void prepareLibrary() {
    zelk::resetLibraryForTests();
    zelk::initialiseRecord(g_record);
    zelk::g_link.record = &g_record;
    g_record.AcqMode = 1;
    g_record.LinkKind = 1;
    g_record.ChannelCount = 8;
    for (int c = 0; c < 8; ++c) g_record.ChannelShown[c] = -1;
    g_record.TimeSizeAdj = kTimeBase;
    while (!zelk::settingsCycleFinished()) zelk::buildSerialRequest(g_record, false);
}

// What the simulated device sends over kInputMs once the request in the record has
// reached it; the line's pace is applied by the feeder, not here.
std::vector<uint8_t> deviceOutput() {
    devsim::DeviceConfig config;
    config.family = devsim::Family::Stream;
    config.model = devsim::findModel("Zelk-81");
    config.bitRate = 0;
    devsim::SimDevice device(config);
    zelk::buildSerialRequest(g_record, false);
    device.onHostBytes(g_record.RequestFrame, zelk::frames::kSerialRequestSize, 0);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint32_t ms = 1; ms <= kInputMs; ++ms) {
        // The device falls silent without host frames: keep telling it.
        if (ms % 1000 == 0) device.onHostBytes(g_record.RequestFrame, zelk::frames::kSerialRequestSize, ms);
        for (size_t n; (n = device.produce(ms, chunk.data(), chunk.size())) != 0;)
            out.insert(out.end(), chunk.begin(), chunk.begin() + ptrdiff_t(n));
    }
    return out;
}

// The master side of a pseudo-terminal: offers kLineBytesPerMs bytes of the input every
// millisecond and throws away what the host writes.
class LineFeeder {
public:
    LineFeeder(int master, const std::vector<uint8_t>& input) : master_(master), input_(input) {
        thread_ = std::thread([this] { run(); });
    }
    ~LineFeeder() {
        stop_ = true;
        thread_.join();
    }
    uint64_t offered() const { return offered_; }
    uint64_t refused() const { return refused_; }

private:
    void run() {
        const auto start = Clock::now();
        size_t at = 0;
        uint8_t discard[4096];
        while (!stop_ && at < input_.size()) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            const size_t due = std::min(input_.size(), size_t(ms) * kLineBytesPerMs);
            if (due > at) {
                const ssize_t n = ::write(master_, input_.data() + at, due - at);
                const size_t taken = n > 0 ? size_t(n) : 0;
                offered_ += due - at;
                refused_ += due - at - taken;
                at = due;  // a line does not wait: what did not fit is gone
            }
            while (::read(master_, discard, sizeof discard) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    int master_;
    const std::vector<uint8_t>& input_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> offered_{0};
    std::atomic<uint64_t> refused_{0};
    std::thread thread_;
};

// The slave end as the library's port, counting the bytes the ticks take from it.
class CountingPort final : public platform::SerialPort {
public:
    explicit CountingPort(std::unique_ptr<platform::SerialPort> port) : port_(std::move(port)) {}
    bool configure(uint32_t bitRate) override { return port_->configure(bitRate); }
    bool setDtr(bool high) override { return port_->setDtr(high); }
    bool purge(unsigned flags) override { return port_->purge(flags); }
    std::optional<platform::SerialStatus> status() override { return port_->status(); }
    long read(uint8_t* buffer, size_t max) override {
        const long n = port_->read(buffer, max);
        if (n > 0) taken += uint64_t(n);
        return n;
    }
    long write(const uint8_t* bytes, size_t count) override { return port_->write(bytes, count); }
    std::optional<platform::LineErrors> takeLineErrors() override { return port_->takeLineErrors(); }

    uint64_t taken = 0;

private:
    std::unique_ptr<platform::SerialPort> port_;
};

void BM_SerialTickOnAFullLine(benchmark::State& state) {
    prepareLibrary();
    static const std::vector<uint8_t> input = deviceOutput();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    auto slave = platform::openTermiosPort(name);
    if (!slave || !slave->configure(2000000)) {
        state.SkipWithError("cannot open the pseudo-terminal's slave");
        return;
    }
    auto counting = std::make_unique<CountingPort>(std::move(slave));
    CountingPort* port = counting.get();
    {
        std::lock_guard lock(zelk::g_serial.mutex);
        zelk::g_serial.port = std::move(counting);
    }
    uint64_t offered = 0, refused = 0;
    {
        LineFeeder feeder(master, input);
        auto next = Clock::now();
        for (auto _ : state) {
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
            const auto t0 = Clock::now();
            zelk::serialTick(false);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        offered = feeder.offered();
        refused = feeder.refused();
    }
    const uint64_t taken = port->taken;
    zelk::closeSerialPort();
    ::close(master);
    state.counters["kept%"] = offered ? 100.0 * double(taken) / double(offered) : 0;
    state.counters["lost%"] = offered ? 100.0 * double(refused) / double(offered) : 0;
    state.counters["perTick"] = double(taken) / double(state.iterations());
    state.counters["offered/tick"] = double(offered) / double(state.iterations());
    if (g_record.GoodReplies == 0) state.SkipWithError("no status reply was parsed");
}

}  // namespace

BENCHMARK(BM_SerialTickOnAFullLine)->Iterations(kTicks)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
