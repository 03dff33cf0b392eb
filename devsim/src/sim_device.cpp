/*
 * Simulates the device end of a serial link to a scope host. Host bytes go through parser_ to
 * handleFrame, which changes settings_, queues an identification reply or starts the stream.
 * Output is pulled: whenever pending_ runs out, produce asks generate for one more unit, built by
 * the generator of the configured family from plan_ and codeAt, and hands it out at the pace of
 * the bit rate. New settings only mark the plan dirty; applyPlan brings them into force when
 * generate next runs while streaming. The entry points take mutex_, and the helpers below them
 * expect it to be held and do not lock.
 */
#include "devsim/sim_device.h"

#include <algorithm>
#include <bit>

#include "common/zelk_ident_mix.h"

namespace devsim {
namespace {

constexpr uint8_t kTriggerTimebaseLimit = 32;  // the device triggers only below 100 ms/div
constexpr uint32_t kDataPeriodMs = 20;         // blocks and packet headers at least this often while data flows
constexpr uint32_t kChatterPeriodMs = 10;
constexpr size_t kUnitBytes = 64;              // sample bytes generated at a time (stream, packet runs)
constexpr uint32_t kBurstMs = 50;              // link budget kept at most
// Credit is counted in thousandths of a bit, because bits per second times milliseconds gives just
// that without division. A byte costs 10 bit times: at 115200 bit/s one millisecond earns 115200
// units, enough for 11 bytes with 5200 units left over.
constexpr uint64_t kMilliBitsPerByte = 10 * 1000;
// The two limits cap the trigger offset in a status reply and in the status record of a packet
// header; statusFields clamps to them rather than letting a large offset wrap.
constexpr uint16_t kReplyOffsetMax = 0xFFF;
constexpr uint16_t kRecordOffsetMax = 0x7FF;
// A stream fits the link when it needs at most this share of the bit rate (per cent).
constexpr uint32_t kLinkSharePercent = 95;
constexpr uint32_t kLevelZeroCode = 2;  // the code of level 0
constexpr uint32_t kHighestCode = 0xFE;

// Highest channel in the mask: 0b00000101 has five leading zeros, so the result is 2. An empty
// mask gives 0 instead of -1.
int lastChannelOf(uint8_t mask) { return mask == 0 ? 0 : 7 - std::countl_zero(mask); }

}  // namespace

// Equal inputs mean that acquisition may run on without a restart. Volts and offset take no part,
// since codeAt reads them from settings_ for each sample and a change shows at once.
bool SimDevice::PlanInputs::operator==(const PlanInputs& o) const {
    if (timebase != o.timebase || mask != o.mask || frames != o.frames || preTrigger != o.preTrigger ||
        trigger.active != o.trigger.active || bitRate != o.bitRate)
        return false;
    // A trigger that is off places no frame: its level, edge and channel change nothing
    // (the host sends its automatic level, the channel mean, all the time).
    return !trigger.active || (trigger.channel == o.trigger.channel && trigger.level == o.trigger.level &&
                               trigger.rising == o.trigger.rising && trigger.digital == o.trigger.digital);
}

SimDevice::SimDevice(const DeviceConfig& config)
    : config_(config), model_(config.model ? *config.model : defaultModel()), bitRate_(config.bitRate) {
    // model_ is the device's own copy, so the pointer is turned to it and no longer depends on the
    // caller's model staying alive.
    config_.model = &model_;
    // The lower bound of 1 matters to planInputs, which subtracts 1 from this value to limit the
    // pre-trigger.
    config_.samplesPerScreen = std::clamp<uint16_t>(config_.samplesPerScreen, 1, 2047);
    settings_.volts.fill(defaultVoltsByte(model_));
    settings_.offset.fill(125);
}

IdentFields SimDevice::identFields(uint32_t challenge) const {
    // Packet devices answer with the Stream variant; only the block family has one of its own.
    const auto variant = config_.family == Family::Block ? zelk_ident::Variant::Block : zelk_ident::Variant::Stream;
    IdentFields f{};
    f.answer = zelk_ident::mix(challenge, variant);
    if (config_.faults.wrongAnswer) f.answer ^= 1;
    f.modelCode = model_.modelCode;
    f.letter = static_cast<uint8_t>(model_.letter);
    f.capability = model_.capability;
    f.suffix = static_cast<uint8_t>(model_.suffix);
    f.flags = model_.flags;
    f.scale = model_.scale;
    for (int i = 0; i < 4; ++i) f.extra[i] = config_.extraIdent[i];
    return f;
}

DeviceSettings SimDevice::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Leaves out the register, foreign, garbled, corrupted and dropped counts. It works on a snapshot
// such as counters() returns, so it needs no lock.
std::string countersText(const DeviceCounters& k) {
    const auto n = [](uint64_t v) { return std::to_string(v); };
    return n(k.identReplies) + " identification replies, " + n(k.serialRequests) + " serial requests, " +
           n(k.packetRequests) + " packet requests, " + n(k.statusReplies) + " status, " + n(k.dataBlocks) +
           " blocks, " + n(k.packetHeaders) + " headers, " + n(k.sampleBytes) + " sample bytes, " +
           n(k.bytesSent) + " bytes sent";
}

DeviceCounters SimDevice::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

uint32_t SimDevice::rejectedFrames() const {
    std::lock_guard lock(mutex_);
    return parser_.rejectedFrames();
}

uint32_t SimDevice::strayBytes() const {
    std::lock_guard lock(mutex_);
    return parser_.strayBytes();
}

bool SimDevice::streaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
}

// Reports the plan in force, not the latest request: a newly requested mask appears here only
// after generate has run applyPlan. nonRealTime and sampleRate lag in the same way.
uint8_t SimDevice::streamMask() const {
    std::lock_guard lock(mutex_);
    return applied_.mask;
}

bool SimDevice::nonRealTime() const {
    std::lock_guard lock(mutex_);
    return applied_.frames;
}

SampleRate SimDevice::sampleRate() const {
    std::lock_guard lock(mutex_);
    return plan_.rate();
}

uint64_t SimDevice::framesTriggered() const {
    std::lock_guard lock(mutex_);
    return plan_.framesTriggered();
}

uint64_t SimDevice::overruns() const {
    std::lock_guard lock(mutex_);
    return plan_.overruns();
}

// --- host side ---

void SimDevice::onHostBytes(const uint8_t* bytes, size_t count, uint32_t nowMs) {
    std::lock_guard lock(mutex_);
    // At the wrong bit rate the bytes are only counted. They never reach the parser, so they
    // neither change settings nor put off the idle timeout. A lineRate of 0 accepts any rate.
    if (config_.lineRate != 0 && bitRate_ != config_.lineRate) {
        counters_.garbledBytes += count;
        return;
    }
    parser_.feed(bytes, count, [&](const HostFrame& f) { handleFrame(f, nowMs); });
}

// Every parsed frame, even a register command or a request meant for another family, renews the
// idle timer. Only the cases that end in break go on to start the stream; identification and
// register frames return early and leave it stopped if it was.
void SimDevice::handleFrame(const HostFrame& f, uint32_t nowMs) {
    hostSpoke_ = true;
    lastHostFrameMs_ = nowMs;
    switch (f.kind) {
        case HostFrame::Kind::Ident:
            queueIdentReply(f.challenge);
            return;
        case HostFrame::Kind::Register:
            ++counters_.registerCommands;
            settings_.registers[f.reg.reg] = f.reg.value;
            return;
        case HostFrame::Kind::Serial:
            if (config_.family == Family::Packet) {
                ++counters_.foreignRequests;
                return;
            }
            ++counters_.serialRequests;
            applyRequest(f.serial.settings, true);
            break;
        case HostFrame::Kind::Packet:
            if (config_.family != Family::Packet) {
                ++counters_.foreignRequests;
                return;
            }
            ++counters_.packetRequests;
            settings_.linkKind = f.packet.linkKind;
            settings_.transferMode = f.packet.transferMode;
            applyRequest(f.packet.settings, false);
            break;
    }
    if (!streaming_) startStreaming(nowMs);
}

// One request carries the volts and offset of a single channel and the trigger of a single
// channel; the other channels keep what earlier requests gave them. refreshPlan must come last, as
// it compares the finished settings with the plan in force.
void SimDevice::applyRequest(const RequestSettings& s, bool serial) {
    settings_.timebase = std::min<uint8_t>(s.timebase, kMaxRequestTimebase);
    settings_.preTrigger = s.preTrigger;
    // A serial request describes the trigger channel; a packet request describes channel c
    // (W bits 11-13), each channel with a trigger setting of its own.
    const int t = s.triggerChannel;
    settings_.trigger[t] = ChannelTrigger{s.triggerLevel, s.risingEdge, s.triggerEnabled};
    if (serial) settings_.serialTriggerChannel = t;
    settings_.volts[s.settingsChannel] = s.volts;
    settings_.offset[s.settingsChannel] = s.offset;
    settings_.channelMask = s.channelMask;
    refreshPlan();
}

void SimDevice::setDtr(bool high, uint32_t) {
    std::lock_guard lock(mutex_);
    // Only a change of level counts, so repeated calls with the same state do not restart
    // acquisition. While the line is high roundsReady yields nothing, but status replies and
    // headers still go out.
    if (high == dtrHigh_) return;
    dtrHigh_ = high;
    // Lowered: the settings are loaded; acquisition starts over with them.
    if (!high) planDirty_ = true;
}

void SimDevice::setBitRate(uint32_t bitRate, uint32_t) {
    std::lock_guard lock(mutex_);
    if (bitRate == bitRate_) return;
    bitRate_ = bitRate;
    // The rate decides whether the samples fit the link, so a change can move the plan between
    // real-time and frame sending.
    refreshPlan();
}

void SimDevice::queueIdentReply(uint32_t challenge) {
    ++counters_.identReplies;
    // A reply that generate has not picked up yet is replaced, so the newest challenge is the one
    // answered. Bytes already in pending_ are left alone and go out first, which keeps the reply
    // from splitting a unit.
    urgent_.clear();
    // A packet device closes the open run first: the host would otherwise count the
    // bytes after the reply as errors and lose the run's samples.
    if (streaming_ && config_.family == Family::Packet && headerSent_ && runBytes_ > 0)
        appendPacketHeader(lastHostFrameMs_, &urgent_);
    for (uint32_t i = 0; i < config_.faults.junkBeforeReply; ++i) urgent_.push_back(static_cast<uint8_t>(i & 0x7F));
    const IdentFields f = identFields(challenge);
    if (config_.family == Family::Packet) {
        uint8_t reply[kExtendedIdentReplySize];
        buildExtendedIdentReply(f, reply);
        urgent_.insert(urgent_.end(), reply, reply + sizeof reply);
    } else {
        uint8_t reply[kIdentReplySize];
        buildIdentReply(f, reply);
        urgent_.insert(urgent_.end(), reply, reply + sizeof reply);
    }
    // Identification ends the stream; the next request of the device's own family starts it again
    // from zero counts.
    streaming_ = false;
}

void SimDevice::startStreaming(uint32_t nowMs) {
    streaming_ = true;
    streamedOnce_ = true;
    streamStartMs_ = nowMs;
    planDirty_ = true;
    statusNow_ = true;
    lastStatusMs_ = lastBlockMs_ = lastHeaderMs_ = nowMs;
    // With no header sent and an empty run, applyPlan does not try to close a run of the previous
    // stream, and generatePacket opens the new one with a header.
    headerSent_ = false;
    runBytes_ = 0;
    runSum_ = 0;
    // Both counts and both reference snapshots are reset together: statusFields subtracts a
    // snapshot from committed_, and an old snapshot against fresh counts would wrap below zero.
    emitted_.fill(0);
    committed_.fill(0);
    pendingRef_.reset();
    reportRef_.reset();
}

// --- plan ---

bool SimDevice::fitsLink(const SampleRate& rate, uint32_t channels) const {
    // A bit rate of 0 means an unlimited link. Otherwise a byte takes 10 bits, so at 115200 bit/s
    // the samples and the overhead together may use 95 per cent of 11520, or 10944 bytes per
    // second.
    if (bitRate_ == 0) return true;
    const double samples = static_cast<double>(rate.num) / static_cast<double>(rate.den) * channels;
    double overhead = kStatusReplySize * 1000.0 / std::max<uint32_t>(config_.statusPeriodMs, 1);
    if (config_.family == Family::Block) overhead += kBlockOverhead * 1000.0 / kDataPeriodMs;
    // Replaces the status reply's share instead of adding to it, because packet devices send their
    // status inside the headers.
    if (config_.family == Family::Packet) overhead = kPacketHeaderSize * 1000.0 / kDataPeriodMs;
    return (samples + overhead) * 100.0 <= bitRate_ / 10.0 * kLinkSharePercent;
}

SimDevice::PlanInputs SimDevice::planInputs() const {
    PlanInputs p;
    p.timebase = settings_.timebase;
    // Channels that the model lacks are cut off: with 3 channels a requested mask of 0xFF becomes
    // 0x07.
    p.mask = static_cast<uint8_t>(settings_.channelMask & ((1u << model_.channels) - 1));
    p.bitRate = bitRate_;
    p.preTrigger = std::min<uint32_t>(settings_.preTrigger, config_.samplesPerScreen - 1u);
    // Of several enabled triggers a packet device uses the lowest-numbered channel; the other
    // families use the channel named by the last serial request. If none is found, the first
    // streamed channel stands in, so that the settings_ lookups below have a valid index and
    // statusFields a channel to count on.
    int t = -1;
    if (config_.family == Family::Packet) {
        for (int c = 0; c < model_.channels && t < 0; ++c)
            if (settings_.trigger[c].enabled) t = c;
    } else if (settings_.serialTriggerChannel < model_.channels) {
        t = settings_.serialTriggerChannel;
    }
    const bool triggerOn = t >= 0 && settings_.trigger[t].enabled && settings_.timebase < kTriggerTimebaseLimit;
    if (t < 0) t = p.mask == 0 ? 0 : std::countr_zero(p.mask);
    p.trigger.channel = t;
    p.trigger.active = triggerOn;
    p.trigger.level = settings_.trigger[t].level;
    p.trigger.rising = settings_.trigger[t].rising;
    p.trigger.digital = isDigitalChannel(model_, t);
    const SampleRate rate = sampleRateFor(p.timebase, config_.samplesPerScreen);
    // A trigger needs whole frames. Without one, frames are still used when the link is too slow
    // for a continuous stream, at the cost of gaps between screens.
    p.frames = triggerOn || !fitsLink(rate, static_cast<uint32_t>(std::popcount(p.mask)));
    return p;
}

void SimDevice::refreshPlan() {
    // Only ever sets the flag, so a restart asked for elsewhere, as by setDtr, is not lost when
    // the inputs happen to match.
    if (!(planInputs() == applied_)) planDirty_ = true;
}

void SimDevice::applyPlan(uint32_t nowMs) {
    const PlanInputs next = planInputs();
    // A packet run belongs to the mask it was sent with: close it before the mask changes.
    if (config_.family == Family::Packet && headerSent_ && runBytes_ > 0) appendPacketHeader(nowMs, &pending_);
    // Has to follow the closing header, which reports the mask from applied_.
    applied_ = next;
    plan_.restart(nowMs, sampleRateFor(next.timebase, config_.samplesPerScreen), next.frames,
                  config_.samplesPerScreen, next.preTrigger, next.trigger);
    planDirty_ = false;
    // Set after the closing header, since appendPacketHeader clears it; the host thus gets a
    // status for the new plan before its first samples.
    statusNow_ = true;
}

// --- samples ---

uint8_t SimDevice::codeAt(int channel, uint64_t n) const {
    const bool digital = isDigitalChannel(model_, channel);
    const SignalSpec wave = config_.signals[channel].value_or(defaultSignal(channel, digital));
    // Level v is code 2 + v. In the alternate scale (2 pixels per level from the bottom)
    // the device shifts 0 V to the channel's offset level; in the normal scale the host
    // draws level 0 on the zero line and the device leaves 0 V at level 0.
    const bool alternate = (config_.levelScaleMask >> channel) & 1;
    // With the default offset of 125 the alternate scale puts 0 V at code 127; the normal scale
    // keeps it at 2. The sum is capped at 0xFE below, as a large offset would not fit the code
    // range.
    const uint32_t zero = kLevelZeroCode + (alternate ? settings_.offset[channel] : 0u);
    const ChannelScale scale{voltsPerDivMv(model_, settings_.volts[channel]),
                             static_cast<uint8_t>(std::min<uint32_t>(zero, kHighestCode)),
                             static_cast<uint8_t>(alternate ? 25 : 50)};
    return sampleCode(wave, plan_.rate(), scale, n, channel, config_.seed);
}

uint64_t SimDevice::roundsReady(uint32_t nowMs) {
    // Returning 0 for an empty mask also protects the generators, which divide by the number of
    // channels only after this call.
    if (dtrHigh_ || applied_.mask == 0) return 0;
    return plan_.ready(nowMs, [this](int c, uint64_t n) { return codeAt(c, n); });
}

// Appends count rounds, each holding one sample of every streamed channel in ascending order. The
// caller must not ask for more than roundsReady returned.
void SimDevice::appendRounds(uint64_t count, std::vector<uint8_t>* out) {
    const uint64_t first = plan_.next();
    // The reference is noted as a position in the bytes sent per channel, not as a sample number,
    // so it stays meaningful when a plan restart sets the numbers back to 0. With 300 sent, a
    // batch starting at sample 1000 and the reference at 1040, the position is 340.
    if (plan_.frames() && plan_.reference() >= first && plan_.reference() < first + count) {
        RefSnapshot ref;
        for (int c = 0; c < kMaxDeviceChannels; ++c)
            ref.position[c] = emitted_[c] + (((applied_.mask >> c) & 1) ? plan_.reference() - first : 0);
        pendingRef_ = ref;
    }
    for (uint64_t n = first; n < first + count; ++n)
        for (int c = 0; c < model_.channels; ++c)
            if ((applied_.mask >> c) & 1) out->push_back(codeAt(c, n));
    for (int c = 0; c < kMaxDeviceChannels; ++c)
        if ((applied_.mask >> c) & 1) emitted_[c] += count;
    counters_.sampleBytes += count * static_cast<uint64_t>(std::popcount(applied_.mask));
    plan_.take(count);
}

// Makes the samples appended so far visible to status reports. Stream and block devices call it
// right after appending, packet devices only once the header that closes the run is built.
void SimDevice::commit() {
    committed_ = emitted_;
    if (pendingRef_) reportRef_ = pendingRef_;
}

// --- status ---

StatusFields SimDevice::statusFields(uint16_t offsetMax, bool block) const {
    StatusFields f{};
    f.samplesPerScreen = config_.samplesPerScreen;
    f.triggerFlag = applied_.frames;
    // committed_ never falls below the snapshot, because commit moves both forward together. With
    // 400 samples committed and the reference at position 340, the offset is 60, or 59 for the
    // block family.
    if (applied_.frames && reportRef_) {
        const int t = applied_.trigger.channel;
        // Stream and packet families: the host's receive position is one past the newest
        // sample; the block family's is the newest sample itself.
        uint64_t offset = committed_[t] - reportRef_->position[t];
        if (block) offset = offset > 0 ? offset - 1 : 0;
        f.triggerOffset = static_cast<uint16_t>(std::min<uint64_t>(offset, offsetMax));
    }
    f.streamChannel = block ? 0 : static_cast<uint8_t>(lastChannelOf(applied_.mask));
    f.levelScaleMask = config_.levelScaleMask;
    f.streamMask = applied_.mask;
    return f;
}

// Counts every frame that carries a check, so it must be called exactly once for each. With
// corruptEvery at 3 the third, sixth and ninth are damaged; 0 turns this off.
bool SimDevice::corruptNext() {
    ++checkedFrames_;
    const uint32_t every = config_.faults.corruptEvery;
    if (every == 0 || checkedFrames_ % every != 0) return false;
    ++counters_.corruptedFrames;
    return true;
}

void SimDevice::appendStatusReply(uint32_t nowMs) {
    uint8_t reply[kStatusReplySize];
    buildStatusReply(statusFields(kReplyOffsetMax, config_.family == Family::Block), reply);
    if (corruptNext()) reply[3] ^= 0x08;  // one bit of the check nibble
    pending_.insert(pending_.end(), reply, reply + sizeof reply);
    ++counters_.statusReplies;
    lastStatusMs_ = nowMs;
    statusNow_ = false;
}

// The header follows the bytes it describes: it gives the length and sum of the run just sent and
// then opens an empty one. With no bytes in the run it serves as a plain status report.
void SimDevice::appendPacketHeader(uint32_t nowMs, std::vector<uint8_t>* out) {
    // The host applies the status record before it stores the run: report what it has
    // stored up to the run before this one.
    uint8_t header[kPacketHeaderSize];
    buildPacketHeader(runBytes_, runSum_, statusFields(kRecordOffsetMax, false), header);
    if (corruptNext()) {
        if (runBytes_ > 0)
            header[4] ^= 0x01;  // run checksum
        else
            header[15] ^= 0x01;  // status record check
    }
    out->insert(out->end(), header, header + sizeof header);
    ++counters_.packetHeaders;
    // Must stay after buildPacketHeader; committing earlier would count this run in the offset its
    // own header reports.
    commit();
    headerSent_ = true;
    runBytes_ = 0;
    runSum_ = 0;
    lastHeaderMs_ = nowMs;
    statusNow_ = false;
}

// --- output ---

bool SimDevice::generate(uint32_t nowMs) {
    if (!urgent_.empty()) {
        pending_.swap(urgent_);
        urgent_.clear();
        return true;
    }
    if (config_.faults.chatter && !hostSpoke_) {
        if (static_cast<uint32_t>(nowMs - lastChatterMs_) < kChatterPeriodMs) return false;
        lastChatterMs_ = nowMs;
        for (uint8_t b : {0x10, 0x20, 0x30, 0x40}) pending_.push_back(b);
        return true;
    }
    if (!streaming_) return false;
    if (planDirty_) applyPlan(nowMs);
    switch (config_.family) {
        case Family::Stream: return generateStream(nowMs);
        case Family::Block: return generateBlock(nowMs);
        case Family::Packet: return generatePacket(nowMs);
    }
    return false;
}

bool SimDevice::generateStream(uint32_t nowMs) {
    if (statusNow_ || static_cast<uint32_t>(nowMs - lastStatusMs_) >= config_.statusPeriodMs) {
        appendStatusReply(nowMs);
        return true;
    }
    const uint64_t ready = roundsReady(nowMs);
    if (ready == 0) return !pending_.empty();
    // Units are kept small so that a status or an identification reply does not wait long behind
    // samples. Three channels give 21 rounds, or 63 bytes.
    const uint64_t perUnit = std::max<uint64_t>(1, kUnitBytes / std::popcount(applied_.mask));
    appendRounds(std::min(ready, perUnit), &pending_);
    commit();
    return true;
}

bool SimDevice::generateBlock(uint32_t nowMs) {
    if (statusNow_ || static_cast<uint32_t>(nowMs - lastStatusMs_) >= config_.statusPeriodMs) {
        appendStatusReply(nowMs);
        return true;
    }
    const uint64_t ready = roundsReady(nowMs);
    if (ready == 0) return !pending_.empty();
    // A block is sent early if it completes the frame, so the end of a frame does not wait out the
    // data period. Otherwise samples gather until a block is full or the period has passed.
    const bool frameDone = plan_.frames() && ready == plan_.leftInFrame();
    if (ready < kMaxBlockSamples && !frameDone && static_cast<uint32_t>(nowMs - lastBlockMs_) < kDataPeriodMs)
        return !pending_.empty();
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(ready, kMaxBlockSamples));
    const uint32_t channels = static_cast<uint32_t>(std::popcount(applied_.mask));
    scratch_.clear();
    appendRounds(n, &scratch_);
    // The final size is set before building because buildDataBlock writes straight into pending_;
    // the samples therefore wait in scratch_.
    const size_t at = pending_.size();
    pending_.resize(at + kBlockOverhead + scratch_.size());
    buildDataBlock(blockSeq_++, channels, n, scratch_.data(), pending_.data() + at, pending_.size() - at);
    if (corruptNext()) pending_.back() ^= 0x01;
    commit();
    ++counters_.dataBlocks;
    lastBlockMs_ = nowMs;
    return true;
}

bool SimDevice::generatePacket(uint32_t nowMs) {
    const uint32_t channels = static_cast<uint32_t>(std::popcount(applied_.mask));
    const uint32_t runLimit = std::min<uint32_t>(settings_.transferMode * 100u, kMaxRunBytes);
    const uint32_t sinceHeader = nowMs - lastHeaderMs_;
    // A header is due at the start, for a new status, when an open run has aged 20 ms, when the
    // status period has passed, or when one more round would exceed the run limit.
    if (!headerSent_ || statusNow_ || (runBytes_ > 0 && sinceHeader >= kDataPeriodMs) ||
        sinceHeader >= config_.statusPeriodMs || runBytes_ + channels > runLimit) {
        appendPacketHeader(nowMs, &pending_);
        return true;
    }
    const uint64_t ready = roundsReady(nowMs);
    if (ready == 0) return !pending_.empty();
    // The header check above leaves room for at least one round.
    const uint64_t room = std::min<uint64_t>((runLimit - runBytes_) / channels, kUnitBytes / channels);
    const uint64_t count = std::min(ready, std::max<uint64_t>(room, 1));
    const size_t at = pending_.size();
    appendRounds(count, &pending_);
    for (size_t i = at; i < pending_.size(); ++i) runSum_ = static_cast<uint16_t>(runSum_ + pending_[i]);
    runBytes_ += static_cast<uint32_t>(pending_.size() - at);
    return true;
}

// The window is measured from the latest stream start. With stallAfterMs 2000 and stallForMs 500
// the device is silent from 2000 to 2499 ms; stallForMs 0 keeps it silent until a stream start
// resets the clock.
bool SimDevice::stalled(uint32_t nowMs) const {
    const FaultSwitches& f = config_.faults;
    if (f.stallAfterMs == 0 || !streamedOnce_) return false;
    const uint32_t since = nowMs - streamStartMs_;
    return since >= f.stallAfterMs && (f.stallForMs == 0 || since < f.stallAfterMs + f.stallForMs);
}

void SimDevice::refillCredit(uint32_t nowMs) {
    // The first call only sets the clock, as there is no earlier time to measure from.
    if (!creditStarted_) {
        creditStarted_ = true;
        creditMs_ = nowMs;
        return;
    }
    const uint32_t elapsed = nowMs - creditMs_;
    creditMs_ = nowMs;
    // The cap keeps a long pause between calls from turning into a burst: 115200 bit/s allows 576
    // bytes. The floor of 16 bytes keeps very low rates able to save up for a byte.
    const uint64_t cap = std::max<uint64_t>(uint64_t{bitRate_} * kBurstMs, 16 * kMilliBitsPerByte);
    creditMilliBits_ = std::min<uint64_t>(creditMilliBits_ + uint64_t{elapsed} * bitRate_, cap);
}

bool SimDevice::hasCredit() const { return bitRate_ == 0 || creditMilliBits_ >= kMilliBitsPerByte; }

void SimDevice::spendCredit() {
    // The subtraction is unsigned, so hasCredit must have been true just before.
    if (bitRate_ != 0) creditMilliBits_ -= kMilliBitsPerByte;
}

size_t SimDevice::produce(uint32_t nowMs, uint8_t* out, size_t max) {
    std::lock_guard lock(mutex_);
    refillCredit(nowMs);
    // Silence from the host stops the stream, yet whatever is left in pending_ still goes out, so
    // the last unit is not cut short.
    if (streaming_ && static_cast<uint32_t>(nowMs - lastHostFrameMs_) >= config_.idleTimeoutMs) streaming_ = false;
    if (stalled(nowMs)) {
        // Clearing the credit keeps the time spent stalled from being made up in a burst
        // afterwards. The stall holds back identification replies too.
        creditMilliBits_ = 0;
        return 0;
    }
    size_t n = 0;
    while (n < max && hasCredit()) {
        if (pendingPos_ == pending_.size()) {
            pending_.clear();
            pendingPos_ = 0;
            if (!generate(nowMs) || pending_.empty()) break;
        }
        const uint8_t b = pending_[pendingPos_++];
        spendCredit();
        ++bytesOut_;
        // A dropped byte has already used its credit and counts towards dropEvery, so the loss
        // leaves the timing as it would be on a real line.
        if (config_.faults.dropEvery != 0 && bytesOut_ % config_.faults.dropEvery == 0) {
            ++counters_.bytesDropped;
            continue;
        }
        out[n++] = b;
        ++counters_.bytesSent;
    }
    return n;
}

}  // namespace devsim
