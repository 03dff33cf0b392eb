#include "app/core/core_fixture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program_state.h"
#include "common/relaxed.h"
#include "core/device/model_setup.h"
#include "core/display/frame_renderer.h"
#include "core/display/layout.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/desktop_services.h"
#include "core/state/link_calls.h"
#include "core/state/shell_windows.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "support/recording_window.h"

namespace core_testing {

namespace fs = std::filesystem;

namespace {

// The record is 72 MiB; only its fields (everything but the rings) are kept aside.
constexpr size_t kRingsStart = offsetof(T_ssDrives_, Ring);
constexpr size_t kRingsEnd = kRingsStart + sizeof(T_ssDrives_::Ring);

struct ProgramStateAtStart {
    std::vector<uint8_t> recordHead, recordTail;
    std::array<norvi::ScreenElement, norvi::kScreenElements> elements;
};

// Starts the link library once, as the program's view does, and ends its start-up search
// at once: with the port map empty it would find nothing anyway. Afterwards the record
// holds the library's initial values and ConnectComPortC works on it: LinkKind 0 searches
// (and finds nothing), LinkKind 2 commits a network link and reports success.
const ProgramStateAtStart& programStateAtStart() {
    static const ProgramStateAtStart* state = [] {
        auto* loop = new platform::VirtualLoop;  // lives for the whole run, as the program's loop
        platform::installEventLoop(loop);
        auto* frame = new testing_support::RecordingWindow;
        norvi::mainFrameHandle = frame;
        norvi::g_msgDef = {};
        norvi::g_msgDef.NetTimerId = 10;
        norvi::g_msgDef.LinkTimerId = 11;
        int32_t* words = &norvi::g_msgDef.UdpSocketMsg;
        for (int i = 0; i < 8; ++i) words[i] = 1125 + i;
        norvi::g_link.Init(&norvi::mainFrameHandle, &norvi::g_msgDef, &norvi::g_drives);
        storeRelaxed(norvi::g_drives.StartupStage, 1);
        norvi::g_link.Exit();

        auto* s = new ProgramStateAtStart;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&norvi::g_drives);
        s->recordHead.assign(bytes, bytes + kRingsStart);
        s->recordTail.assign(bytes + kRingsEnd, bytes + sizeof(T_ssDrives_));
        std::copy(std::begin(norvi::ScreenElementTable), std::end(norvi::ScreenElementTable), s->elements.begin());
        return s;
    }();
    return *state;
}

void restoreProgramState() {
    const ProgramStateAtStart& s = programStateAtStart();
    auto* bytes = reinterpret_cast<uint8_t*>(&norvi::g_drives);
    std::copy(s.recordHead.begin(), s.recordHead.end(), bytes);
    std::copy(s.recordTail.begin(), s.recordTail.end(), bytes + kRingsEnd);
    std::copy(s.elements.begin(), s.elements.end(), norvi::ScreenElementTable);

    app_testing::resetCoreGlobals();
    norvi::setLinkCalls(nullptr);
    norvi::setFrameRenderer(nullptr);
    norvi::setWindowOps(nullptr);
    norvi::setShellWindows(nullptr);
    norvi::setDesktopServices(nullptr);
}

}  // namespace

platform::VirtualLoop& linkLoop() {
    programStateAtStart();
    return *static_cast<platform::VirtualLoop*>(platform::eventLoop());
}

void setDeviceName(const char* name) {
    char padded[sizeof norvi::g_drives.DeviceName] = {};
    std::strncpy(padded, name, sizeof padded - 1);
    copyRelaxed(norvi::g_drives.DeviceName, padded, sizeof padded);
}

void CoreTest::SetUp() {
    restoreProgramState();
    norvi::setProgramDir(dir.path());
    norvi::LoadTexts();
}

void CoreTest::TearDown() { restoreProgramState(); }

}  // namespace core_testing
