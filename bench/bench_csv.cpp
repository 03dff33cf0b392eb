// A full eight-channel capture (8 x 8,388,608 samples, the 67 MB of a capture file's
// rings) converted to CSV as norvi-capture --convert does it: the table of the shown
// channels, every sample the capture holds, streamed into a file that is flushed to disk
// and renamed over the old one. Also the same table built in memory only, so that the
// formatting and the file's share can be told apart. Goal: at least 100 MB/s of CSV
// written on one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/csv_file.h"
#include "core/files/csv_table.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace {

using norvi::g_drives;

// The capture as the program would hold it: eight analogue channels of 100 mV per division
// at 1 ms per division, every ring full, the samples a slow saw tooth with a little noise.
struct FullCapture {
    FullCapture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvi-bench-csv-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        g_drives.ChannelCount = 8;
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.TimeSizeAdj = 24;
        g_drives.DipNumber[0] = 1600;
        uint32_t noise = 1;
        for (int c = 0; c < 8; ++c) {
            g_drives.ChannelShown[c] = -1;
            g_drives.HeightExtent[c] = 100;
            g_drives.ChannelOffset[c] = 125;
            g_drives.PointComData[c] = kRingSize;
            norvi::g_settings.probeFactor[c] = 1;
            for (uint32_t i = 0; i < kRingSize; ++i) {
                noise = noise * 1664525u + 1013904223u;
                g_drives.Ring[c][i] = uint8_t(2 + (i / 64 + 32 * c) % 250 + (noise >> 30));
            }
        }
    }
    ~FullCapture() { std::filesystem::remove_all(dir); }
    std::string dir;
};

FullCapture& capture() {
    static FullCapture c;
    return c;
}

void ToCsvFile(benchmark::State& state) {
    const std::string path = capture().dir + "/capture.csv";
    uint64_t bytes = 0;
    for (auto _ : state) {
        norvi::CsvFile file(path);
        file.begin(false);
        file.appendRows(norvi::RecordedSpan(file.table()));
        if (!file.commit()) state.SkipWithError("cannot write the CSV file");
        bytes = file.bytes();
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["csv_MB"] = double(bytes) / 1e6;
    state.counters["rows"] = double(kRingSize);
}
BENCHMARK(ToCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ToCsvInMemory(benchmark::State& state) {
    capture();
    std::string out;
    for (auto _ : state) {
        out.clear();
        const auto table = std::make_unique<norvi::CsvTable>(false);
        table->appendHeader(out);
        table->appendRows(out, norvi::RecordedSpan(*table));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(out.size()) * state.iterations());
    state.counters["csv_MB"] = double(out.size()) / 1e6;
}
BENCHMARK(ToCsvInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
