#include "recorder.h"

#include <algorithm>

#include "core/control/main_tick.h"
#include "core/device/model_setup.h"
#include "core/display/trace_window.h"
#include "core/state/program_globals.h"
#include "device_settings.h"
#include "platform/clock.h"
#include "platform/event_loop.h"

namespace capture {

volatile std::sig_atomic_t g_stopRequested = 0;

namespace {

using norvi::g_drives;

constexpr uint32_t kTickMs = 30;        // the program's view tick
constexpr uint32_t kTickTimer = 1;
constexpr uint32_t kDeliveryWaitMs = 20000;  // for the device to deliver every recorded channel
constexpr uint32_t kSettleMs = 500;     // then for the first samples at the new settings
// A trigger level taken then goes out with the next request, after a DTR pulse that
// restarts the device: frames placed at the old level may arrive for a while.
constexpr uint32_t kLevelSettleMs = 2000;
constexpr int32_t kWatchdogLost = 200;  // the program shows "waiting for the device" below this
constexpr int32_t kNotRealTimeBit = 0x80;  // R2 of the last status reply: the device samples in frames

}  // namespace

// The tool's own timer, in place of the program's view.
class Recorder::Ticker final : public platform::MessageTarget {
public:
    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }
};

Recorder::Recorder(const CaptureOptions& options, platform::PollLoop& loop, norvi::CsvFile* csv)
    : options_(options), loop_(loop), csv_(csv), ticker_(std::make_unique<Ticker>()),
      channels_(RecordedChannels(options)) {}

Recorder::~Recorder() { platform::killTimer(ticker_.get(), kTickTimer); }

ExitStatus Recorder::run(std::string& message) {
    settleStart_ = platform::tickCount();
    for (int c = 0; c < kMaxChannels; ++c) seen_[c] = g_drives.PointComData[c];
    platform::setTimer(ticker_.get(), kTickTimer, kTickMs, [this](uint32_t) { tick(); });
    loop_.runUntil([this] { return phase_ == Phase::Ended; }, UINT32_MAX);
    platform::killTimer(ticker_.get(), kTickTimer);
    progress_.finish();
    pauseOnRecording();
    message = message_;
    return status_;
}

void Recorder::tick() {
    if (phase_ == Phase::Ended) return;
    // What the program's tick does for the acquisition, in its order.
    norvi::SendTuningPacket();
    norvi::FollowDeviceDipNumber();
    norvi::AlignTriggerWindow();
    const uint32_t now = platform::tickCount();
    if (g_drives.ClockConnectHardware < kWatchdogLost)
        return end(kDeviceLost, "the device stopped answering (nothing for 9 s)");
    if (phase_ == Phase::Settling)
        settle(now);
    else
        record(now);
}

// The device has taken the settings once it delivers every recorded channel (the status
// mask) and the link stores their samples: the library holds samples back while it cycles
// the per-channel settings through the device after start-up.
void Recorder::settle(uint32_t now) {
    if (g_stopRequested) return end(kDone, "");
    if (!delivered_) {
        const uint32_t mask = uint32_t(g_drives.ChDisplayEnStatusFormMcu);
        std::string missing;
        for (int c : channels_)
            if ((mask >> c & 1) == 0 || g_drives.PointComData[c] == seen_[c])
                missing += (missing.empty() ? "CH" : ", CH") + std::to_string(c + 1);
        if (missing.empty()) {
            delivered_ = true;
            deliveredSince_ = now;
            takeAutomaticLevel();
        } else if (now - settleStart_ >= kDeliveryWaitMs) {
            return end(kDeviceLost, "the device delivers no samples of " + missing);
        }
        return;
    }
    if (now - deliveredSince_ >= (levelTaken_ ? kLevelSettleMs : kSettleMs)) start(now);
}

// The automatic level is the trigger channel's running mean once samples flow; it is then
// sent to the device (while it is pending the request keeps its old level byte), and the
// settling that follows lets the device take it.
void Recorder::takeAutomaticLevel() {
    if (!options_.trigger || g_drives.AutoLevelPending == 0) return;
    const int t = *options_.trigger;
    g_drives.TriggerLevel[t] = g_drives.ChannelMean[t];
    g_drives.AutoLevelPending = 0;
    levelTaken_ = true;
}

void Recorder::start(uint32_t now) {
    phase_ = Phase::Recording;
    recording_ = true;
    recordStart_ = now;
    framed_ = options_.trigger.has_value() || (g_drives.ReplyBytes[2] & kNotRealTimeBit) != 0;
    for (int c = 0; c < kMaxChannels; ++c) {
        start_[c] = seen_[c] = frameEnd_[c] = g_drives.PointComData[c];
        received_[c] = 0;
    }
    lastTriggerEnd_ = g_drives.WindowEnd[std::clamp<int32_t>(g_drives.TriggerChannel, 0, kMaxChannels - 1)];
    if (csv_) csv_->begin(framed_);
}

void Recorder::countReceived() {
    for (int c : channels_) {
        const uint32_t now = g_drives.PointComData[c];
        received_[c] += uint32_t(now - seen_[c]);
        seen_[c] = now;
    }
}

void Recorder::record(uint32_t now) {
    countReceived();
    seconds_ = double(now - recordStart_) / 1000;
    if (framed_)
        takeFrame();
    else
        takeRows();
    if (phase_ == Phase::Ended) return;
    const uint64_t bytes = (framed_ ? frames_ * uint64_t(norvi::DisplayDipNumber()) : written_) * channels_.size();
    progress_.show(now, seconds_, bytes, frames_, framed_);
    if (g_stopRequested || (options_.seconds > 0 && seconds_ >= options_.seconds) ||
        (options_.frames > 0 && frames_ >= options_.frames))
        end(kDone, "");
}

void Recorder::takeRows() {
    uint64_t available = UINT64_MAX;
    for (int c : channels_) available = std::min(available, received_[c]);
    if (available - written_ > kRingSize)
        return end(kDeviceLost, "the recording fell a whole ring behind the device");
    norvi::SampleSpan span;
    span.count = uint32_t(available - written_);
    for (int c = 0; c < kMaxChannels; ++c) span.first[c] = start_[c] + uint32_t(written_);
    if (csv_ && span.count > 0) csv_->appendRows(span);
    written_ = available;
}

void Recorder::takeFrame() {
    const int t = std::clamp<int32_t>(g_drives.TriggerChannel, 0, kMaxChannels - 1);
    if (g_drives.WindowEnd[t] == lastTriggerEnd_) return;
    lastTriggerEnd_ = g_drives.WindowEnd[t];
    // As the program's continuous capture: the first new frame after the start only arms
    // the recorder, since the device may have placed it before it took the settings.
    if (!armed_) {
        armed_ = true;
        return;
    }
    // A frame counts only when all of it was received since the start and is still in the rings.
    const uint32_t samples = uint32_t(norvi::DisplayDipNumber());
    norvi::SampleSpan span;
    span.count = samples;
    for (int c : channels_) {
        span.first[c] = g_drives.WindowEnd[c] - samples;
        const uint64_t offset = uint32_t(span.first[c] - start_[c]);
        if (offset + samples > received_[c] || received_[c] - offset > kRingSize) return;
    }
    ++frames_;
    for (int c : channels_) frameEnd_[c] = g_drives.WindowEnd[c];
    if (csv_) csv_->appendFrame(frames_, span);
}

void Recorder::end(ExitStatus status, std::string why) {
    phase_ = Phase::Ended;
    status_ = status;
    message_ = std::move(why);
}

// The pause of the program's start/pause command, on the recording's last sample: every
// position of a recorded channel at its end, the others at their receive positions.
void Recorder::pauseOnRecording() {
    T_ssDrives_& r = g_drives;
    const int count = std::clamp<int32_t>(r.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < count; ++c) {
        uint32_t end = r.PointComData[c];
        if (recording_ && std::find(channels_.begin(), channels_.end(), c) != channels_.end())
            end = framed_ ? frameEnd_[c] : start_[c] + uint32_t(written_);
        r.WindowEnd[c] = r.FollowPos[c] = r.PointComData[c] = r.TriggerPos[c] = r.StepPos[c] = end;
    }
    if (r.RunFlags & 1) r.RunFlags = ~r.RunFlags;
    r.TimeSizeOnLock = r.TimeSizeAdj;
    norvi::g_link.SetRxDataEndPointC();
    r.TimebaseCopy = r.TimeSizeAdj;
}

}  // namespace capture
