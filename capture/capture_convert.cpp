#include "capture_convert.h"

#include <cstdlib>
#include <cstring>

#include "common/relaxed.h"
#include "core/control/link_window.h"
#include "core/device/model_setup.h"
#include "core/files/csv_file.h"
#include "core/settings/settings_files.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/event_loop.h"
#include "platform/poll_loop.h"

namespace capture {
namespace {

using norvi::g_drives;

constexpr uint32_t kReadComplete = 1u << 30;  // FileState: the reader read the whole file

// The link library reads files only into the record it was started with. It is started
// without a port to search, without its timer and with its network side on loopback, and
// ended at once.
class ReaderOnlyLink {
public:
    ReaderOnlyLink() {
        ::setenv("NORVI_PORT_MAP", "", 1);
        ::setenv("NORVI_NET_BROADCAST", "127.0.0.1", 1);
        ::setenv("NORVI_NET_LOCAL", "127.0.0.1", 1);
        platform::installEventLoop(&loop_);
        norvi::FillMessageDefinition(norvi::g_msgDef);
        norvi::g_msgDef.LinkTimerId = 0;
        norvi::mainFrameHandle = &window_;
        norvi::g_link.Init(&norvi::mainFrameHandle, &norvi::g_msgDef, &g_drives);
        storeRelaxed(g_drives.StartupStage, 1);
        norvi::g_link.Exit();
    }
    ~ReaderOnlyLink() {
        norvi::mainFrameHandle = nullptr;
        platform::installEventLoop(nullptr);
    }

private:
    class Quiet final : public platform::MessageTarget {
    public:
        platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }
    };
    platform::PollLoop loop_;
    Quiet window_;
};

}  // namespace

ExitStatus ConvertCapture(const std::string& capture, const std::string& csv, const std::vector<ProbeOption>& probes,
                          std::string& message) {
    norvi::CsvFile out(csv);
    if (!out.ok()) {
        message = "cannot write " + csv + ": " + std::strerror(out.error());
        return kFileError;
    }
    norvi::LoadSettings();  // fixes the program directory
    ReaderOnlyLink link;
    g_drives.FileState = 0;
    if (norvi::g_link.ReadDataFromFileC(capture.c_str(), &g_drives) == 0 ||
        (uint32_t(g_drives.FileState) & kReadComplete) == 0) {
        message = capture + " is not a capture file the program can open";
        return kFileError;
    }
    // As the program opens a file: the model it names sets the tables; its own settings
    // file gives the custom channels.
    char name[sizeof g_drives.DeviceName];
    copyRelaxed(name, g_drives.DeviceName, sizeof name);
    name[sizeof name - 1] = '\0';
    norvi::deviceName = name;
    norvi::modelName = norvi::ModelNameOf(norvi::deviceName);
    norvi::ApplyModel(name);
    for (int32_t& factor : norvi::g_settings.probeFactor) factor = 1;
    for (const ProbeOption& p : probes) norvi::g_settings.probeFactor[p.channel] = p.factor;

    out.begin(false);
    out.appendRows(norvi::RecordedSpan(out.table()));
    if (!out.commit()) {
        message = "cannot write " + csv + ": " + std::strerror(out.error());
        return kFileError;
    }
    return kDone;
}

}  // namespace capture
