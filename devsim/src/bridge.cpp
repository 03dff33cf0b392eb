/*
 * Bridges two TCP channels to a simulated serial device and answers discovery datagrams. Each call
 * of service() polls discovery, then control, then data, and does nothing until open() has
 * succeeded. Control packets rewrite line_, whose rate paces the bytes going to the device and
 * whose format decides whether bytes cross the line at all. Host bytes wait in toDevice_ until the
 * pacer lets them through; device bytes go straight to the data socket's queue.
 */
#include "devsim/bridge.h"

#include <algorithm>

#include "devsim/net_address.h"

namespace devsim {
namespace {

constexpr uint32_t kReportGapMs = 20;          // reports never follow each other closer than this
constexpr size_t kToDeviceMax = 64 * 1024;     // the bridge's buffer towards the device
constexpr size_t kFromDeviceChunk = 4096;

// The line's rate replaces whatever rate the device configuration carries, so both ends start at
// the same speed; later changes reach the device from onControlPacket.
DeviceConfig deviceOnLine(const BridgeConfig& config) {
    DeviceConfig d = config.device;
    d.bitRate = config.line.bitRate;
    return d;
}

// Never answer towards an address that would reach more than the one host that asked.
bool unicastSender(uint32_t sender, const BridgeConfig& config) {
    // The subnet broadcast is worked out from the bridge's own address: with a prefix of 24, a
    // sender in that subnet ending in .255 is refused.
    return sender != 0 && sender != 0xFFFFFFFFu && (!config.broadcastAddress || sender != *config.broadcastAddress) &&
           sender != subnetBroadcast(config.address, config.segmentPrefix);
}

}  // namespace

Bridge::Bridge(const BridgeConfig& config) : config_(config), line_(config.line), device_(deviceOnLine(config)) {
    fromDevice_.resize(kFromDeviceChunk);
    // The starting IO state has to be handed over here, because onControlPacket passes on only
    // changes.
    if (ioLineActive(line_)) device_.setDtr(true, 0);
}

Bridge::~Bridge() { close(); }

// All or nothing: the sockets open in turn, the first failure stops the chain, and whatever had
// opened is closed again. Closing first lets an open bridge be reopened.
bool Bridge::open(std::string* error) {
    close();
    if (!discovery_.open(config_.address, kDiscoveryPort, config_.broadcastAddress, error) ||
        !control_.open(config_.address, config_.controlPort, error) ||
        !data_.open(config_.address, config_.dataPort, error)) {
        close();
        return false;
    }
    open_ = true;
    return true;
}

// Only the sockets go. Line settings, counters, the device and bytes waiting for it stay, so
// moveTo resumes with the same state.
void Bridge::close() {
    discovery_.close();
    control_.close();
    data_.close();
    open_ = false;
}

bool Bridge::moveTo(uint32_t address, std::string* error) {
    close();
    config_.address = address;
    return open(error);
}

std::string Bridge::readyLine() const {
    const std::string a = ipv4Text(config_.address);
    return "bridge " + a + " data " + a + ":" + std::to_string(dataPort()) + " control " + a + ":" +
           std::to_string(controlPort());
}

BridgeCounters Bridge::counters() const {
    BridgeCounters c = counters_;
    c.controlConnections = control_.connections();
    c.dataConnections = data_.connections();
    c.badControlPackets = controlStream_.badPackets();
    c.skippedControlBytes = controlStream_.skippedBytes();
    return c;
}

void Bridge::service(uint32_t nowMs) {
    if (!open_) return;
    serviceDiscovery();
    // Control goes before data so that a rate or format received in this call already governs the
    // data bytes moved in it.
    serviceControl(nowMs);
    serviceData(nowMs);
}

// --- discovery ---

void Bridge::serviceDiscovery() {
    for (const HeardDatagram& d : discovery_.receive()) answer(d);
}

// Counts every datagram as a request and then under one outcome; a reply that fails to send adds
// to no outcome. The segment test applies to broadcasts only, so a host elsewhere can still ask by
// unicast.
void Bridge::answer(const HeardDatagram& d) {
    ++counters_.discoveryRequests;
    if (!parseDiscoveryRequest(d.bytes.data(), d.size) || !unicastSender(d.senderAddress, config_)) {
        ++counters_.discoveryMalformed;
        return;
    }
    if (d.broadcast && !sameSubnet(d.senderAddress, config_.address, config_.segmentPrefix)) {
        ++counters_.discoveryOutsideSegment;
        return;
    }
    if (!config_.answerDiscovery) {
        ++counters_.discoveryUnanswered;
        return;
    }
    const auto reply = buildDiscoveryReply(config_.identity, config_.address, dataPort(), controlPort());
    if (discovery_.sendTo(d.senderAddress, d.senderPort, reply.data(), reply.size())) ++counters_.discoveryAnswered;
}

// --- control channel ---

void Bridge::serviceControl(uint32_t nowMs) {
    // A new client must not inherit the old one's half-received packet. It is also due a report at
    // once, and clearing reportedOnConnection_ waives the minimum gap for that first one.
    if (control_.acceptPending()) {
        controlStream_.reset();
        reportDue_ = true;
        reportedOnConnection_ = false;
    }
    received_.clear();
    control_.receive(&received_);
    controlStream_.feed(received_.data(), received_.size(),
                        [&](const uint8_t* packet, size_t size) { onControlPacket(packet, size, nowMs); });
    if (control_.connected() && sendReports_) {
        // Unsigned subtraction keeps the interval right when the millisecond clock wraps.
        const uint32_t since = nowMs - lastReportMs_;
        const bool gapPassed = !reportedOnConnection_ || since >= kReportGapMs;
        // A change 5 ms after the last report leaves reportDue_ set and is reported once 20 ms
        // have passed; with no change, the report period decides.
        if (gapPassed && (reportDue_ || since >= config_.reportPeriodMs)) sendReport(nowMs);
    }
    control_.flush();
}

void Bridge::onControlPacket(const uint8_t* packet, size_t size, uint32_t nowMs) {
    const ControlPacket p = decodeControlPacket(packet, size);
    switch (p.kind) {
        case ControlPacket::Kind::Heartbeat:
            ++counters_.heartbeats;
            return;
        case ControlPacket::Kind::Unknown:
            ++counters_.unknownControlPackets;
            return;
        case ControlPacket::Kind::FullReport:
            break;
    }
    ++counters_.fullReports;
    // line_ is updated in place, and just the rate and the IO word are pushed to the device. A
    // format change needs no call, since the data path tests line_ for each batch.
    const LineChange change = applyFullReport(&line_, p.settings);
    if (change.rateRefused) ++counters_.ratesRefused;
    if (change.bitRate) {
        ++counters_.rateChanges;
        device_.setBitRate(line_.bitRate, nowMs);
    }
    if (change.ioWord) {
        ++counters_.ioChanges;
        device_.setDtr(ioLineActive(line_), nowMs);
    }
    if (change.any()) reportDue_ = true;
}

void Bridge::sendReport(uint32_t nowMs) {
    const auto report = buildControlReport(line_);
    // On failure reportDue_ and the report time stay as they were, so a later service() tries
    // again.
    if (!control_.send(report.data(), report.size())) return;
    ++counters_.reportsSent;
    lastReportMs_ = nowMs;
    reportDue_ = false;
    reportedOnConnection_ = true;
}

// --- data channel and serial line ---

void Bridge::serviceData(uint32_t nowMs) {
    data_.acceptPending();
    received_.clear();
    data_.receive(&received_);
    if (!received_.empty()) {
        if (!lineCarriesBytes(line_)) {
            counters_.bytesGarbled += received_.size();
        } else {
            // Bytes still waiting never exceed the buffer limit, so this cannot underflow. With
            // 65000 waiting there is room for 536: of 600 received, 536 are queued and 64 counted
            // as overrun.
            const size_t room = kToDeviceMax - (toDevice_.size() - toDevicePos_);
            const size_t taken = std::min(room, received_.size());
            toDevice_.insert(toDevice_.end(), received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(taken));
            counters_.bytesOverrun += received_.size() - taken;
        }
    }
    toDevice(nowMs);
    fromDevice(nowMs);
    data_.flush();
}

void Bridge::toDevice(uint32_t nowMs) {
    const size_t allowed = toDevicePacer_.allowance(nowMs, line_.bitRate);
    const size_t n = std::min(allowed, toDevice_.size() - toDevicePos_);
    if (n == 0) return;
    device_.onHostBytes(toDevice_.data() + toDevicePos_, n, nowMs);
    toDevicePacer_.spend(n);
    counters_.bytesToDevice += n;
    toDevicePos_ += n;
    // Sent bytes stay at the front of the vector, skipped by toDevicePos_, until the queue is
    // empty; clearing must reset both together.
    if (toDevicePos_ == toDevice_.size()) {
        toDevice_.clear();
        toDevicePos_ = 0;
    }
}

void Bridge::fromDevice(uint32_t nowMs) {
    // While the host has not taken the last bytes, the device waits, as on a full FIFO.
    if (data_.queued() != 0) return;
    const size_t n = device_.produce(nowMs, fromDevice_.data(), fromDevice_.size());
    if (n == 0) return;
    // The device has already sent these bytes, as on a real wire, so a bad format or an absent
    // client loses them for good and only the counters show it.
    if (!lineCarriesBytes(line_))
        counters_.bytesGarbled += n;
    else if (!data_.send(fromDevice_.data(), n))
        counters_.bytesLost += n;
    else
        counters_.bytesToHost += n;
}

}  // namespace devsim
