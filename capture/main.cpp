// norvi-capture: records a Zelk device without a display, found and set up the way
// NorviOscillograph does it, into a capture file and/or a CSV table; or converts a
// capture file to CSV.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "capture_convert.h"
#include "capture_options.h"
#include "core/control/program_options.h"
#include "core/files/capture_documents.h"
#include "core/files/csv_file.h"
#include "core/settings/replacement_file.h"
#include "core/settings/settings_files.h"
#include "core/state/program_globals.h"
#include "device_session.h"
#include "device_settings.h"
#include "exit_status.h"
#include "platform/event_loop.h"
#include "platform/poll_loop.h"
#include "recorder.h"

namespace capture {
namespace {

// Hands the status back so that a caller can report and return in one statement.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "norvi-capture: %s\n", message.c_str());
    return status;
}

// Lines for a person at a terminal; a script's log gets only the errors.
void tell(const std::string& text) {
    if (::isatty(STDERR_FILENO) == 1) std::fprintf(stderr, "norvi-capture: %s\n", text.c_str());
}

// Does no more than set a sig_atomic_t flag, which is all a handler may safely do here; the
// recorder's tick polls it and ends the recording in normal code.
void onStopSignal(int) { g_stopRequested = 1; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A port of 0 means no single port was asked for, so the message names the whole search and its
// limit; %g prints 10 as "10" and 2.5 as "2.5".
std::string noDeviceMessage(const CaptureOptions& options) {
    if (options.port != 0) return "no device found: nothing answered on COM" + std::to_string(options.port);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.searchSeconds);
    return std::string("no device found on the serial ports or through a bridge within ") + seconds + " s";
}

// Runs one recording from search to saved files. It returns int, not ExitStatus, because a stop
// before the first sample yields 128 + SIGINT, which the enum lacks.
int record(const CaptureOptions& options) {
    norvi::ProgramOptions link;
    link.portMap = options.portMap;
    link.netBroadcast = options.netBroadcast;
    link.netLocal = options.netLocal;
    norvi::exportLinkEnvironment(link);

    // Both outputs are tried before the search, so that a wrong path costs no recording.
    std::optional<norvi::CsvFile> csv;
    if (!options.csv.empty()) {
        csv.emplace(options.csv);
        if (!csv->ok()) return fail(kFileError, "cannot write " + options.csv + ": " + std::strerror(csv->error()));
    }
    // The trial lives only in this block and is never committed; SaveCapture does the real writing
    // after the recording.
    if (!options.out.empty()) {
        norvi::ReplacementFile trial(options.out);
        if (!trial.ok()) return fail(kFileError, "cannot write " + options.out + ": " + std::strerror(trial.error()));
    }

    // From here SIGINT and SIGTERM no longer kill the process. A signal that arrives before
    // settling ends leaves the flag set, and the recorder's settling then stops at its next tick.
    catchStopSignals();
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    // Declared after loop, so it is destroyed first and the installed pointer is cleared while the
    // loop still exists. The session and recorder, declared later still, go before both.
    struct LoopGuard {
        ~LoopGuard() { platform::installEventLoop(nullptr); }
    } guard;
    DeviceSession session(options);
    if (!session.find(loop)) return fail(kNoDevice, noDeviceMessage(options));
    tell("found " + session.where());
    if (const std::string why = ApplyDeviceSettings(options); !why.empty()) return fail(kBadOptions, why);

    Recorder recorder(options, loop, csv ? &*csv : nullptr);
    std::string why;
    const ExitStatus status = recorder.run(why);
    // Settling ends early in just two ways: a lost device, or a stop signal with kDone. Both
    // return before SaveCapture and commit; the signal case gives 130, for SIGTERM too.
    if (!recorder.started()) {
        if (status == kDeviceLost) return fail(kDeviceLost, "device lost before the recording began: " + why);
        return fail(128 + SIGINT, "stopped before the recording began; nothing written");
    }
    // Relies on run() having paused the record on the last recorded sample. A device loss during
    // recording also comes through here, so what was received is saved before the loss is
    // reported.
    if (!options.out.empty() && !norvi::SaveCapture(options.out))
        return fail(kFileError, "cannot write the capture file " + options.out);
    if (csv && !csv->commit()) return fail(kFileError, "cannot write " + options.csv + ": " + std::strerror(csv->error()));
    session.end();
    char recorded[96];
    if (recorder.framed())
        std::snprintf(recorded, sizeof recorded, "%llu frames in %.1f s", (unsigned long long)recorder.frames(),
                      recorder.seconds());
    else
        std::snprintf(recorded, sizeof recorded, "%.1f s", recorder.seconds());
    // Checked after both files are written, so a failed write is reported as kFileError even when
    // the device was lost as well.
    if (status == kDeviceLost)
        return fail(kDeviceLost, "device lost: " + why + "; the files hold the " + recorded + " recorded before");
    // A recording cut short is done, but a script should hear that it is short.
    if (g_stopRequested)
        std::fprintf(stderr, "norvi-capture: stopped by a signal; the files hold the %s recorded\n", recorded);
    else
        tell(std::string("recorded ") + recorded);
    return kDone;
}

}  // namespace
}  // namespace capture

int main(int argc, char** argv) {
    using namespace capture;
    const CaptureOptions options = parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help and version are answered before the error check, so they work even beside a faulty
    // option.
    if (options.help) {
        std::fputs(captureHelp().c_str(), stdout);
        return kDone;
    }
    if (options.version) {
        std::printf("norvi-capture %s (NorviOscillograph %d)\n", kVersion, int(norvi::kProgramVersion));
        return kDone;
    }
    if (!options.error.empty()) return fail(kBadOptions, options.error + " (see norvi-capture --help)");
    if (!options.programDir.empty()) norvi::setProgramDir(options.programDir);
    if (options.convert.empty()) return record(options);
    std::string why;
    const ExitStatus status = ConvertCapture(options.convert, options.csv, options.probes, why);
    return status == kDone ? kDone : fail(status, why);
}
