#pragma once
// Checkers and decoders of the frames the host sends to a device: the identification
// request, the serial request (stream and block families), the packet request (packet
// family) and the 5-byte register command of the host's tuning packet. Pure functions:
// bytes in, fields out; a frame that fails its check decodes to nothing.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace devsim {

inline constexpr size_t kIdentRequestSize = 6;
inline constexpr size_t kSerialRequestSize = 10;
inline constexpr size_t kPacketRequestSize = 16;
inline constexpr size_t kRegisterCommandSize = 5;

/// The trigger word W and the settings both request kinds carry.
struct RequestSettings {
    uint8_t timebase;        // time base index, bits 0-5 of byte 2
    bool notStreamMode;      // byte 2 bit 6: the host's acquisition mode is not 1 (block family)
    uint16_t preTrigger;     // W bits 0-10
    uint8_t triggerChannel;  // W bits 11-13
    bool risingEdge;         // W bit 14
    bool triggerEnabled;     // W bit 15
    uint8_t triggerLevel;
    uint8_t volts;           // low byte of the channel's volts/div setting
    uint8_t offset;          // low byte of the channel's zero-line level
    uint8_t settingsChannel; // the channel that volts and offset belong to
    uint8_t channelMask;
};

struct SerialRequest {
    RequestSettings settings;
};

struct PacketRequest {
    RequestSettings settings;
    uint8_t linkKind;      // byte 8 bits 3-7: 1 serial, 2 network
    uint8_t transferMode;  // 13 or 22
};

struct RegisterCommand {
    uint8_t reg;
    uint8_t value;
};

/// The challenge of FF 05 c0 c1 c2 c3 (little-endian); nothing when a byte is wrong or a
/// challenge byte is 0xFF (the host never sends one).
std::optional<uint32_t> parseIdentRequest(const uint8_t frame[kIdentRequestSize]);

/// The check nibble a serial request must carry in bits 4-7 of byte 8.
uint8_t serialRequestCheckNibble(const uint8_t frame[kSerialRequestSize]);
/// Decodes FF 09 ...; nothing when the header or the check nibble is wrong.
std::optional<SerialRequest> parseSerialRequest(const uint8_t frame[kSerialRequestSize]);

/// The check byte of a packet request: the sum of bytes 2 to 14, modulo 256.
uint8_t packetRequestCheck(const uint8_t frame[kPacketRequestSize]);
/// Decodes FF 0F ...; nothing when the header or the check byte is wrong.
std::optional<PacketRequest> parsePacketRequest(const uint8_t frame[kPacketRequestSize]);

/// Decodes FF 04 reg value check, check = 0x04 XOR reg XOR value.
std::optional<RegisterCommand> parseRegisterCommand(const uint8_t frame[kRegisterCommandSize]);

}  // namespace devsim
