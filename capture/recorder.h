#pragma once
// The recording itself, on the poll loop with the program's 30 ms tick: the tuning
// packet, the samples per screen and the trigger window as the program's tick runs them;
// first a wait until the device delivers every recorded channel at the new settings, then
// either the continuous stream (every sample, in order) or, with a trigger or a device
// that samples in frames, each new triggered frame; rows go to the CSV file as they
// arrive. At the end the record is paused on the last sample recorded, so that a capture
// file written from it opens on the recording's end.

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "capture_options.h"
#include "core/files/csv_file.h"
#include "exit_status.h"
#include "platform/poll_loop.h"
#include "progress.h"

namespace capture {

/// Set by SIGINT or SIGTERM: the recording ends early, its files are written.
extern volatile std::sig_atomic_t g_stopRequested;

class Recorder {
public:
    /// csv may be null (no --csv).
    Recorder(const CaptureOptions& options, platform::PollLoop& loop, norvi::CsvFile* csv);
    ~Recorder();

    /// Records; kDone, or kDeviceLost with message saying why. The record is left paused
    /// on the last sample recorded (also after a loss).
    ExitStatus run(std::string& message);
    /// Whether the recording began (the settling ended).
    bool started() const { return recording_; }
    /// Seconds recorded, frames recorded, whether the recording was framed.
    double seconds() const { return seconds_; }
    uint64_t frames() const { return frames_; }
    bool framed() const { return framed_; }

private:
    class Ticker;
    enum class Phase { Settling, Recording, Ended };

    void tick();
    void settle(uint32_t now);
    void takeAutomaticLevel();
    void start(uint32_t now);
    void record(uint32_t now);
    void takeRows();
    void takeFrame();
    void countReceived();
    void end(ExitStatus status, std::string why);
    void pauseOnRecording();

    CaptureOptions options_;
    platform::PollLoop& loop_;
    norvi::CsvFile* csv_;
    std::unique_ptr<Ticker> ticker_;
    std::vector<int> channels_;
    Phase phase_ = Phase::Settling;
    ExitStatus status_ = kDone;
    std::string message_;
    uint32_t settleStart_ = 0, deliveredSince_ = 0, recordStart_ = 0;
    bool delivered_ = false;
    bool recording_ = false;  // the settling is over
    bool framed_ = false;
    uint32_t start_[kMaxChannels] = {};     // receive position at the recording's start
    uint32_t seen_[kMaxChannels] = {};      // receive position at the last tick
    uint64_t received_[kMaxChannels] = {};  // samples received since the start
    uint64_t written_ = 0;                  // rows of the continuous recording taken
    uint32_t lastTriggerEnd_ = 0;
    bool levelTaken_ = false;  // the automatic trigger level was taken while settling
    bool armed_ = false;  // a first new frame has been seen since the start
    uint32_t frameEnd_[kMaxChannels] = {};  // window ends of the last frame taken
    uint64_t frames_ = 0;
    double seconds_ = 0;
    Progress progress_;
};

}  // namespace capture
