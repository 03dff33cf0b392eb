#pragma once
// A simulated serial-to-Ethernet bridge with a packet-family device on its serial side.
//
// - Discovery: UDP port 8991 of the bridge's address (and, if configured, of a broadcast
//   address that several bridges share). A valid request gets the 112-byte reply, sent
//   from the bridge's address to the address and port the request came from; requests
//   with a bad CRC, length or text are ignored, and so is a broadcast from outside the
//   bridge's segment (its address's subnet of segmentPrefix bits).
// - Control service (TCP): a 32-byte report on connect, after every change (at least
//   20 ms apart, so that the host never reads two in one piece) and every
//   reportPeriodMs. Heartbeats are taken; full reports (type 0xF0) set the bit rate,
//   the format word and the IO word (bridge_line.h for what they mean).
// - Data service (TCP): the device's serial bytes unchanged in both directions, paced at
//   the line's bit rate; the device's rate follows the line, and IO line nibble 0
//   drives its DTR input (active, 9: DTR raised; inactive, 11: lowered). Bytes the device
//   sends while no host is connected are lost, as on a real bridge.
// - Fault switches: drop either connection, stop answering discovery, move to another
//   address, stop sending control reports.
//
// The bridge keeps no clock and starts no thread: whoever drives it calls service()
// every millisecond or two (at least every 50 ms) with the time, and all calls come
// from that one thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devsim/bridge_line.h"
#include "devsim/bridge_packets.h"
#include "devsim/control_stream.h"
#include "devsim/device_config.h"
#include "devsim/discovery_responder.h"
#include "devsim/sim_device.h"
#include "devsim/tcp_service.h"

namespace devsim {

struct BridgeConfig {
    uint32_t address = 0x0200007F;  // 127.0.0.2, network order
    uint16_t dataPort = 0;          // 0: a free one
    uint16_t controlPort = 0;       // 0: a free one
    std::optional<uint32_t> broadcastAddress;  // also hear discovery broadcasts sent here
    uint8_t segmentPrefix = 24;     // a broadcast is answered for senders in this subnet only
    BridgeIdentity identity;
    LineSettings line;              // the serial side at power-on
    uint32_t reportPeriodMs = 3000;
    bool answerDiscovery = true;
    DeviceConfig device = packetDevice();

    static DeviceConfig packetDevice() {
        DeviceConfig d;
        d.family = Family::Packet;
        return d;
    }
};

struct BridgeCounters {
    uint64_t discoveryRequests = 0;        // datagrams heard on the discovery port
    uint64_t discoveryAnswered = 0;
    uint64_t discoveryMalformed = 0;       // wrong size, CRC, magic, length or text
    uint64_t discoveryOutsideSegment = 0;  // broadcasts from another subnet
    uint64_t discoveryUnanswered = 0;      // valid, but answering was switched off
    uint64_t controlConnections = 0;
    uint64_t dataConnections = 0;
    uint64_t heartbeats = 0;
    uint64_t fullReports = 0;
    uint64_t rateChanges = 0;              // full reports that changed the bit rate
    uint64_t ratesRefused = 0;             // full reports asking for a rate out of range
    uint64_t ioChanges = 0;                // full reports that changed the IO word
    uint64_t unknownControlPackets = 0;    // good envelope, neither heartbeat nor full report
    uint64_t badControlPackets = 0;        // CRC did not match
    uint64_t skippedControlBytes = 0;      // bytes that started no good packet
    uint64_t reportsSent = 0;
    uint64_t bytesToDevice = 0;
    uint64_t bytesToHost = 0;
    uint64_t bytesLost = 0;                // the device sent them while no host was connected
    uint64_t bytesGarbled = 0;             // crossed the line with a format other than 8 bits, no parity
    uint64_t bytesOverrun = 0;             // host bytes beyond the bridge's buffer
};

class Bridge {
public:
    explicit Bridge(const BridgeConfig& config);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    /// Binds the discovery socket(s) and listens on the two TCP ports.
    bool open(std::string* error);
    /// Closes every socket (connections drop).
    void close();
    /// Does everything due by nowMs: discovery, both channels, the serial line.
    void service(uint32_t nowMs);

    uint32_t address() const { return config_.address; }
    uint16_t dataPort() const { return data_.port(); }
    uint16_t controlPort() const { return control_.port(); }
    /// The ready line of zelk-devsim: "bridge A data A:P control A:P".
    std::string readyLine() const;

    /// Fault switches.
    void dropDataConnection() { data_.dropClient(); }
    void dropControlConnection() { control_.dropClient(); }
    void setAnswerDiscovery(bool on) { config_.answerDiscovery = on; }
    void setSendReports(bool on) { sendReports_ = on; }
    /// Closes everything and opens again on another address with the same identity
    /// (ports given as 0 are picked afresh).
    bool moveTo(uint32_t address, std::string* error);

    const LineSettings& line() const { return line_; }
    bool dataConnected() const { return data_.connected(); }
    bool controlConnected() const { return control_.connected(); }
    bool answersDiscovery() const { return config_.answerDiscovery; }
    BridgeCounters counters() const;
    SimDevice& device() { return device_; }
    const BridgeConfig& config() const { return config_; }

private:
    void serviceDiscovery();
    void answer(const HeardDatagram& d);
    void serviceControl(uint32_t nowMs);
    void onControlPacket(const uint8_t* packet, size_t size, uint32_t nowMs);
    void sendReport(uint32_t nowMs);
    void serviceData(uint32_t nowMs);
    void toDevice(uint32_t nowMs);
    void fromDevice(uint32_t nowMs);

    BridgeConfig config_;
    LineSettings line_;
    SimDevice device_;
    DiscoveryResponder discovery_;
    TcpService control_;
    TcpService data_;
    ControlStream controlStream_;
    LinePacer toDevicePacer_;
    BridgeCounters counters_;
    bool open_ = false;
    bool sendReports_ = true;
    bool reportDue_ = false;
    bool reportedOnConnection_ = false;
    uint32_t lastReportMs_ = 0;
    std::vector<uint8_t> received_;
    std::vector<uint8_t> toDevice_;
    size_t toDevicePos_ = 0;
    std::vector<uint8_t> fromDevice_;
};

}  // namespace devsim
