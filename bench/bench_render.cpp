// Time per frame of RenderFrame, off-screen: the whole composition of the current
// picture into the 820 x 595 back buffer and its presentation (the copy of the 801 x 501
// picture the view paints), as the 30 ms main tick runs it. Cases: the first 40 seconds
// (with the start-up emblem), afterwards, and with a hovered element (band and arrows).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "display/display_state.h"
#include "display/render_frame.h"
#include "display/surfaces.h"
#include "display/window_handle.h"
#include "platform/clock.h"
#include "shell/program_globals.h"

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
    norvi::setFramePresenter(&presenter);
    norvi::g_display.startTick = emblem ? platform::tickCount() : platform::tickCount() - 60000;
    norvi::g_display.hoverActive = hover ? 1 : 0;
    norvi::g_display.hoverElement = 59;  // the arrowed factor box
}

void renderFrames(benchmark::State& state, bool emblem, bool hover) {
    prepare(emblem, hover);
    presenter.frames = 0;
    for (auto _ : state) norvi::RenderFrame();
    if (presenter.frames != int64_t(state.iterations())) state.SkipWithError("frames were not presented");
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderFrameWithEmblem(benchmark::State& state) { renderFrames(state, true, false); }
void BM_RenderFrameAfterStartup(benchmark::State& state) { renderFrames(state, false, false); }
void BM_RenderFrameWithHover(benchmark::State& state) { renderFrames(state, false, true); }

BENCHMARK(BM_RenderFrameWithEmblem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameAfterStartup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameWithHover)->Unit(benchmark::kMicrosecond);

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
