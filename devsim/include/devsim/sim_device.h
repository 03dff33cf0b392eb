#pragma once
// A simulated acquisition device of the stream, block or packet family. It is
// transport-agnostic and keeps no clock: whoever carries its bytes (a pseudo-terminal, an
// in-memory port, a test) hands it the host's bytes, the DTR line and the time, and asks
// it for the bytes it would put on the wire by then.
//
// Behaviour, in short:
// - Silent until asked. An identification request gets the plain (stream, block) or the
//   extended (packet) reply and ends any streaming; the first valid serial or packet
//   request afterwards starts streaming; without host frames for idleTimeoutMs it falls
//   silent again, so that the next probe finds a quiet port.
// - Streaming obeys the latest requests: time base (sample rate = D per 16 divisions),
//   channel mask, trigger, volts and zero line per channel. Output is paced by
//   acquisition and by the link's bit rate (10 bits per byte).
// - Non-real-time frames whenever the trigger is on (time base below 32) or the stream
//   does not fit the link. The device then sets its trigger flag (R2 bit 7, status
//   record A bit 15) in every status it sends, which the host shows as non-real-time
//   sampling, with the offset of the newest frame's trigger point.
// - A raised DTR line holds the samples back (status continues); lowering it restarts
//   acquisition with the settings received meanwhile.
//
// Every member may be called from any thread (a host's port search writes from a thread
// of its own); calls are serialised inside.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devsim/device_config.h"
#include "devsim/device_frames.h"
#include "devsim/host_frame_parser.h"
#include "devsim/sample_plan.h"

namespace devsim {

struct ChannelTrigger {
    uint8_t level = 151;
    bool rising = true;
    bool enabled = false;
};

/// The settings the device acts on, as the host's requests left them.
struct DeviceSettings {
    uint8_t timebase = 32;
    uint16_t preTrigger = 100;
    int serialTriggerChannel = 0;  // stream and block families: the channel W names
    std::array<ChannelTrigger, kMaxDeviceChannels> trigger{};
    std::array<uint8_t, kMaxDeviceChannels> volts{};
    std::array<uint8_t, kMaxDeviceChannels> offset{};
    uint8_t channelMask = 0x03;
    uint8_t linkKind = 0;       // packet family: 1 serial, 2 network
    uint8_t transferMode = 13;  // packet family: runs of up to transferMode * 100 bytes
    std::array<uint8_t, 256> registers{};  // values of the host's register commands
};

struct DeviceCounters {
    uint64_t identReplies = 0;
    uint64_t serialRequests = 0;
    uint64_t packetRequests = 0;
    uint64_t registerCommands = 0;
    uint64_t foreignRequests = 0;  // a request of the other kind (serial to a packet device or back)
    uint64_t garbledBytes = 0;     // host bytes that arrived while the link ran at another rate than lineRate
    uint64_t statusReplies = 0;
    uint64_t dataBlocks = 0;
    uint64_t packetHeaders = 0;
    uint64_t sampleBytes = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesDropped = 0;
    uint64_t corruptedFrames = 0;
};

/// "N identification replies, N serial requests, N packet requests, N status, N blocks,
/// N headers, N sample bytes, N bytes sent": one line for a soak run to watch.
std::string countersText(const DeviceCounters& counters);

class SimDevice {
public:
    explicit SimDevice(const DeviceConfig& config);

    /// Bytes the host sent, received at nowMs. With a lineRate set they are garbage unless
    /// the link runs at that rate.
    void onHostBytes(const uint8_t* bytes, size_t count, uint32_t nowMs);
    /// The host's DTR line changed (ports that carry it).
    void setDtr(bool high, uint32_t nowMs);
    /// The link's bit rate changed; 0 takes any amount at once.
    void setBitRate(uint32_t bitRate, uint32_t nowMs);
    /// Up to max bytes the device has put on the wire by nowMs. Call it at least every
    /// 50 ms (the link's budget builds up for 50 ms at most), better every few ms.
    size_t produce(uint32_t nowMs, uint8_t* out, size_t max);

    const DeviceConfig& config() const { return config_; }
    DeviceSettings settings() const;
    DeviceCounters counters() const;
    /// Frames the parser rejected (bad check) and bytes outside any frame.
    uint32_t rejectedFrames() const;
    uint32_t strayBytes() const;
    bool streaming() const;
    /// The stream mask in force (the channels being sent).
    uint8_t streamMask() const;
    /// True while sending non-real-time frames.
    bool nonRealTime() const;
    /// Samples per second of one channel at the time base in force.
    SampleRate sampleRate() const;
    /// Non-real-time frames placed by the trigger so far.
    uint64_t framesTriggered() const;
    /// Times real-time sending fell so far behind (a link that did not take the bytes)
    /// that samples were skipped.
    uint64_t overruns() const;
    /// The identification fields the device answers challenge with.
    IdentFields identFields(uint32_t challenge) const;

private:
    // What the sample plan depends on; a change restarts acquisition.
    struct PlanInputs {
        uint8_t timebase = 0xFF;
        uint8_t mask = 0;
        bool frames = false;
        uint32_t preTrigger = 0;
        TriggerSetup trigger;
        uint32_t bitRate = 0;
        bool operator==(const PlanInputs& o) const;
    };
    struct RefSnapshot {
        std::array<uint64_t, kMaxDeviceChannels> position{};  // per channel, in the host's count
    };

    void handleFrame(const HostFrame& f, uint32_t nowMs);
    void applyRequest(const RequestSettings& s, bool serial);
    void startStreaming(uint32_t nowMs);
    void queueIdentReply(uint32_t challenge);
    PlanInputs planInputs() const;
    bool fitsLink(const SampleRate& rate, uint32_t channels) const;
    void refreshPlan();

    bool hasCredit() const;
    void spendCredit();
    void refillCredit(uint32_t nowMs);
    bool stalled(uint32_t nowMs) const;
    bool generate(uint32_t nowMs);
    bool generateStream(uint32_t nowMs);
    bool generateBlock(uint32_t nowMs);
    bool generatePacket(uint32_t nowMs);
    void applyPlan(uint32_t nowMs);

    uint8_t codeAt(int channel, uint64_t n) const;
    uint64_t roundsReady(uint32_t nowMs);
    void appendRounds(uint64_t count, std::vector<uint8_t>* out);
    void commit();
    StatusFields statusFields(uint16_t offsetMax, bool block) const;
    void appendStatusReply(uint32_t nowMs);
    void appendPacketHeader(uint32_t nowMs, std::vector<uint8_t>* out);
    bool corruptNext();

    mutable std::mutex mutex_;
    DeviceConfig config_;
    const ModelInfo& model_;
    HostFrameParser parser_;
    DeviceSettings settings_;
    DeviceCounters counters_;

    bool streaming_ = false;
    bool streamedOnce_ = false;
    bool hostSpoke_ = false;
    bool dtrHigh_ = false;
    uint32_t lastHostFrameMs_ = 0;
    uint32_t streamStartMs_ = 0;
    uint32_t lastChatterMs_ = 0;

    uint32_t bitRate_;
    bool creditStarted_ = false;
    uint32_t creditMs_ = 0;
    uint64_t creditMilliBits_ = 0;

    std::vector<uint8_t> pending_;
    size_t pendingPos_ = 0;
    std::vector<uint8_t> urgent_;

    SamplePlan plan_;
    PlanInputs applied_;
    bool planDirty_ = true;
    bool statusNow_ = false;
    uint32_t lastStatusMs_ = 0;
    uint32_t lastBlockMs_ = 0;
    uint32_t lastHeaderMs_ = 0;

    std::array<uint64_t, kMaxDeviceChannels> emitted_{};    // samples per channel put in frames
    std::array<uint64_t, kMaxDeviceChannels> committed_{};  // ... of them the host has stored
    std::optional<RefSnapshot> pendingRef_;                 // newest trigger point sent
    std::optional<RefSnapshot> reportRef_;                  // newest one the host has stored

    bool headerSent_ = false;  // packet family: the run open since the last header
    uint32_t runBytes_ = 0;
    uint16_t runSum_ = 0;
    uint8_t blockSeq_ = 0;
    uint64_t checkedFrames_ = 0;
    uint64_t bytesOut_ = 0;
    std::vector<uint8_t> scratch_;
};

}  // namespace devsim
