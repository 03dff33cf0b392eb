// Time per frame of RenderFrame, off-screen, as the 30 ms main tick runs it: the
// composition of the picture as a display list and, when it shows something new, its
// painting into the 820 x 595 back buffer and its presentation (the copy of the 801 x 501
// picture the view paints). Every case but UnchangedFrame shows something new each
// frame: vertical line 2 steps by a pixel, or the eight channels' windows follow new
// samples. Cases: the first 40 seconds (with the start-up emblem), afterwards, with a
// hovered element (band and arrows), and FullFrame: eight acquiring analogue channels of
// 1,600 points each with grid, lines, markers, legend, value box and read-outs, live;
// FullFrameWithSpectra: the same with the spectra of all eight channels on (faded
// traces, bars, the peak marker and the period read-out); UnchangedFrame: the eight
// channels' frame while nothing changes (composed, not painted). Spectrum8:
// ComputeSpectrum alone over eight traces of 1,600 points.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/relaxed.h"
#include "core/display/spectrum.h"
#include "core/display/trace_points.h"
#include "core/display/window_handle.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"
#include "platform/clock.h"

namespace {

// The main frame's handle with the client area the fit gives: 801 x 568.
class FittedWindow final : public norvi::WindowHandle {
public:
    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }
    norvi::Rect windowRect() override { return {0, 0, 801, 568}; }
    norvi::Rect clientRect() override { return {0, 0, 801, 568}; }
    void moveWindow(const norvi::Rect&) override {}
    int screenWidth() override { return 1280; }
    int screenHeight() override { return 1024; }
};

struct Presented final : norvi::FramePresenter {
    int64_t frames = 0;
    void framePresented() override { ++frames; }
};

FittedWindow window;
Presented presenter;

void prepare(bool emblem, bool hover) {
    norvi::mainFrameHandle = &window;
    norvi::ReleaseSurfaces();
    norvi::CreateSurfaces(&window);
    norvi::g_surfaces.presentedKnown = false;  // a run's first frame is new, whatever the last run showed
    norvi::setFramePresenter(&presenter);
    norvi::g_display.startTick = emblem ? platform::tickCount() : platform::tickCount() - 60000;
    norvi::g_display.hoverActive = hover ? 1 : 0;
    norvi::g_display.hoverElement = 59;  // the arrowed factor box
}

// What changes between two frames.
enum class Change { Line, Samples, Nothing };

// The samples of a live 100 ms/div screen that arrive in 30 ms.
constexpr uint32_t kSamplesPerTick = 48;

void change(Change what, int64_t frame) {
    T_ssDrives_& r = norvi::g_drives;
    if (what == Change::Line) norvi::g_display.vCursor2X = 750 - int(frame & 1);
    if (what == Change::Samples)
        for (int c = 0; c < 8; ++c) r.FollowPos[c] = r.PointComData[c] = r.WindowEnd[c] += kSamplesPerTick;
}

void renderFrames(benchmark::State& state, bool emblem, bool hover, Change what) {
    prepare(emblem, hover);
    presenter.frames = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        change(what, ++frame);
        norvi::RenderFrame();
    }
    const bool allPresented = presenter.frames == int64_t(state.iterations());
    if (what != Change::Nothing && !allPresented) state.SkipWithError("frames were not presented");
    if (what == Change::Nothing && presenter.frames > 1) state.SkipWithError("unchanged frames were presented");
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderFrameWithEmblem(benchmark::State& state) { renderFrames(state, true, false, Change::Line); }
void BM_RenderFrameAfterStartup(benchmark::State& state) { renderFrames(state, false, false, Change::Line); }
void BM_RenderFrameWithHover(benchmark::State& state) { renderFrames(state, false, true, Change::Line); }

// Eight channels acquiring live at 100 mS per division: each window of 1,600 samples
// holds a sine of its own period and height around its own zero line.
void prepareEightChannels() {
    T_ssDrives_& r = norvi::g_drives;
    r.ScreenLeft = 0;
    r.ScreenRight = 800;
    r.TriggerX = 50;
    r.ChannelCount = 8;
    r.RunFlags = -1;
    r.AcqMode = 1;
    r.TimeSizeAdj = r.TimeSizeOnLock = 32;
    r.DipNumber[0] = 1600;
    r.DisplayVoltageMultiple = 1;
    r.ChDisplayEnStatusFormMcu = 0xFF;
    r.ValueBoxOn = 1;
    r.TriggerChannel = 0;
    r.TriggerEnable[0] = 1;
    r.TriggerLevel[0] = 151;
    storeRelaxed(r.StartupStage, 3);
    constexpr uint32_t kEnd = 100000;
    for (int c = 0; c < 8; ++c) {
        r.ChannelShown[c] = -1;
        r.ChannelOffset[c] = 60 + 20 * c;
        r.HeightExtent[c] = 100;
        r.FollowPos[c] = r.PointComData[c] = r.WindowEnd[c] = kEnd;
        // Two million samples from the window's start: the live cases' windows move on through them.
        for (uint32_t p = kEnd - 2000; p < kEnd + (1u << 21); ++p)
            r.Ring[c][p & kRingMask] = uint8_t(125 + 60 * std::sin(double(p) * 0.01 * (c + 1)));
        norvi::g_settings.probeFactor[c] = 1;
    }
    norvi::g_settings.legendShown = 1;
    std::strcpy(norvi::g_settings.customTitle[0], "Volts");
}

void BM_FullFrame(benchmark::State& state) {
    prepareEightChannels();
    renderFrames(state, false, false, Change::Samples);
}

void BM_UnchangedFrame(benchmark::State& state) {
    prepareEightChannels();
    renderFrames(state, false, false, Change::Nothing);
}

void BM_FullFrameWithSpectra(benchmark::State& state) {
    prepareEightChannels();
    norvi::BuildSineTable();
    for (int c = 0; c < 8; ++c) norvi::g_settings.spectrumOn[c] = 1;
    norvi::g_display.vCursor2X = 400;  // over the bars: the period read-out and the marker run
    renderFrames(state, false, false, Change::Samples);
    if (norvi::g_spectrum.spectrumBins[0] == 0) state.SkipWithError("no spectrum was computed");
    for (int c = 0; c < 8; ++c) norvi::g_settings.spectrumOn[c] = 0;
}

// The points a frame of eight channels keeps: sines of eight periods over 1,600 points.
void BM_Spectrum8(benchmark::State& state) {
    norvi::BuildSineTable();
    T_ssDrives_& r = norvi::g_drives;
    r.ChannelCount = 8;
    for (int c = 0; c < 8; ++c) {
        norvi::g_settings.spectrumOn[c] = 1;
        norvi::g_trace.tracePointCount[c] = 1600;
        for (int i = 0; i < 1600; ++i)
            norvi::g_trace.tracePoints[c][i] = int32_t(250 + 100 * std::sin(double(i) * 0.01 * (c + 1)));
    }
    for (auto _ : state) {
        norvi::ComputeSpectrum();
        benchmark::DoNotOptimize(norvi::g_spectrum.spectrumMagnitude[7][0]);
    }
    if (norvi::g_spectrum.spectrumBins[7] == 0) state.SkipWithError("no spectrum was computed");
    state.SetItemsProcessed(state.iterations() * 8);
    for (int c = 0; c < 8; ++c) norvi::g_settings.spectrumOn[c] = 0;
}

BENCHMARK(BM_RenderFrameWithEmblem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameAfterStartup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameWithHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame)->Name("FullFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrameWithSpectra)->Name("FullFrameWithSpectra")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedFrame)->Name("UnchangedFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spectrum8)->Name("Spectrum8")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    norvi::setFramePresenter(nullptr);
    norvi::mainFrameHandle = nullptr;
    return 0;
}
