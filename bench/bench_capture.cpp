// Capture files against plain file I/O of the same size in the same directory: a full
// eight-channel capture is 67,110,267 bytes. A capture write is flushed to disk before it
// replaces the old file, so it is compared both with a plain write and with a plain write
// that is flushed the same way.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture_file.h"
#include "common/t_ss_drives.h"
#include "link_state.h"
#include "record_init.h"
#include "test_seams.h"

namespace {

constexpr size_t kCaptureBytes = 1399 + 8 * size_t(kRingSize) + 4;
// One ring per call: a plain pass makes eight full transfers and a last one of 1,403 bytes.
constexpr size_t kChunk = kRingSize;

T_ssDrives_ g_record;

// Holds the temporary directory, both file paths and the transfer buffer that the benchmarks
// share, and prepares the record that the capture functions work on.
struct Scratch {
    Scratch() {
        // mkdtemp replaces the X's in place, so the pattern has to be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "norvi-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        capture = dir + "/capture.osc";
        plain = dir + "/plain.bin";
        buffer.assign(kChunk, 0x5A);
        zelk::resetLibraryForTests();
        zelk::initialiseRecord(g_record);
        zelk::g_link.record = &g_record;
        zelk::g_link.deviceIdentified = true;
        g_record.RunFlags = 0;
        // Touches the rings once every 4,096 bytes instead of filling them. The low eight bits of
        // i are zero at each step, so the byte stored is simply c.
        for (int c = 0; c < 8; ++c)
            for (uint32_t i = 0; i < kRingSize; i += 4096) g_record.Ring[c][i] = uint8_t(c + i);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string dir, capture, plain;
    std::vector<uint8_t> buffer;
};

// Built on the first call and kept until normal program exit, when the destructor removes the
// directory with both files.
Scratch& scratch() {
    static Scratch s;
    return s;
}

void plainWrite(bool flush) {
    Scratch& s = scratch();
    const int fd = open(s.plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (size_t left = kCaptureBytes; left > 0;) {
        const size_t n = left < kChunk ? left : kChunk;
        // A short write counts as a failure and is not resumed, so a pass that completes has moved
        // exactly kCaptureBytes.
        if (write(fd, s.buffer.data(), n) != ssize_t(n)) std::abort();
        left -= n;
    }
    // Without the flush, write may return while the data is still only in the page cache.
    if (flush) fsync(fd);
    close(fd);
}

void BM_CaptureWrite(benchmark::State& state) {
    for (auto _ : state)
        if (zelk::writeCaptureFile(scratch().capture.c_str()) != 1) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCaptureBytes));
}

void BM_CaptureRead(benchmark::State& state) {
    // Writes the file outside the timed loop, so this benchmark also works when it is run alone
    // through a filter.
    zelk::writeCaptureFile(scratch().capture.c_str());
    for (auto _ : state)
        if (zelk::readCaptureFile(scratch().capture.c_str()) != 1) state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCaptureBytes));
}

void BM_PlainWrite(benchmark::State& state) {
    for (auto _ : state) plainWrite(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCaptureBytes));
}

void BM_PlainWriteFlushed(benchmark::State& state) {
    for (auto _ : state) plainWrite(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCaptureBytes));
}

void BM_PlainRead(benchmark::State& state) {
    plainWrite(false);
    Scratch& s = scratch();
    for (auto _ : state) {
        const int fd = open(s.plain.c_str(), O_RDONLY | O_CLOEXEC);
        for (size_t left = kCaptureBytes; left > 0;) {
            const size_t n = left < kChunk ? left : kChunk;
            // Each chunk overwrites the one before. The file holds only 0x5A, so the shared buffer
            // ends up with the contents it had.
            if (read(fd, s.buffer.data(), n) != ssize_t(n)) std::abort();
            left -= n;
        }
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCaptureBytes));
}

// Wall-clock time is used because waiting for the disk hardly shows in CPU time. Each benchmark
// runs for at least two seconds.
BENCHMARK(BM_CaptureWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainWriteFlushed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CaptureRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
