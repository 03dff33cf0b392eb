#pragma once
// Builders and checkers of the frames exchanged with a device, as pure functions: bytes
// in, values out. The same frames travel over a COM port and, unchanged, over a bridge's
// data channel. Every device frame starts with 0xFF; sample codes run 0x00 to 0xFE and
// device check fields use at most 7 bits per byte.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/t_ss_drives.h"

namespace zelk::frames {

inline constexpr uint8_t kFrameStart = 0xFF;
inline constexpr size_t kIdentRequestSize = 6;
inline constexpr size_t kIdentReplySize = 12;
inline constexpr size_t kExtIdentReplySize = 16;
inline constexpr size_t kIdentBodySize = 14;  // extended reply after 0xFF 0x0F
inline constexpr size_t kSerialRequestSize = 10;
inline constexpr size_t kStatusReplySize = 8;
inline constexpr size_t kPacketRequestSize = 16;
inline constexpr size_t kPacketHeaderSize = 14;
inline constexpr size_t kStatusRecordSize = 8;
inline constexpr uint8_t kIdentReplyLength = 0x0B;
inline constexpr uint8_t kExtIdentReplyLength = 0x0F;
inline constexpr uint32_t kBlockSumStart = 0x104;  // 0xFF + 0x05
inline constexpr uint32_t kMaxBlockChannels = 8;
inline constexpr uint32_t kMaxBlockSamples = 1600;

// ---- identification -------------------------------------------------------------------

/// The challenge as it goes on the wire: every 0xFF byte replaced by 0xEF.
uint32_t sanitiseChallenge(uint32_t challenge);
/// True when any of the four bytes is 0xFF.
bool hasFFByte(uint32_t value);
/// FF 05 and the sanitised challenge, little-endian.
std::array<uint8_t, kIdentRequestSize> buildIdentRequest(uint32_t challenge);

/// What an identification body (the bytes after 0xFF and the length byte) tells about the model.
struct ModelFields {
    char name5, name6, name7, name9;  // DeviceName[5], [6], [7], [9]
    int32_t voltsSpec;
    int32_t valueBoxOn;
    int32_t fixedRange;
    int32_t displayVoltageMultiple;
};

/// The 32-bit answer at the start of an identification body.
uint32_t bodyAnswer(const uint8_t* body);
/// Model fields of an identification body (at least 10 bytes).
ModelFields decodeModelFields(const uint8_t* body);

// ---- serial request (stream and block families) ------------------------------------

/// Byte 2: TimeSizeAdj AND 0x3F capped at 38, bit 6 set unless AcqMode is 1.
uint8_t timeBaseByte(uint8_t timeSizeAdj, int32_t acqMode);
/// Trigger word W: P AND 0x7FF, channel in bits 11-13, edge bit 14, enable bit 15.
uint16_t triggerWord(int32_t preTrigger, int32_t channel, uint8_t edge, int32_t enable);
/// Bit i set when bit 0 of shown[i] is set, for i below channelCount (at most 8).
uint8_t channelMaskOf(const int32_t* shown, int32_t channelCount);
/// (x >> 4) XOR (x AND 0x0F).
uint8_t checkNibble(uint8_t x);
/// Writes the check nibble into bits 4-7 of byte 8 of a 10-byte serial request.
void sealSerialRequest(uint8_t* frame);

// ---- device status ------------------------------------------------------------------

struct DeviceStatus {
    int32_t samplesPerScreen;  // D, 11 bits
    bool triggerFlag;
    uint32_t triggerOffset;    // 12 bits in a reply, 11 in a record
    int32_t streamChannel;
    int32_t levelScaleMask;
    int32_t streamMask;
};

/// Status reply body R1, R2, byte 4, byte 5, R5, R6 (the six bytes after FF 07).
bool statusReplyValid(const uint8_t* body);
DeviceStatus decodeStatusReply(const uint8_t* body);

/// The 8-byte status record of a packet header.
bool statusRecordValid(const uint8_t* record);
DeviceStatus decodeStatusRecord(const uint8_t* record);

// ---- data block (block family) ------------------------------------------------------

/// N from header bytes H2 and H3.
uint32_t blockSamplesPerChannel(uint8_t h2, uint8_t h3);
/// The block is valid when C0 + 256 x C1 equals the running sum AND 0x7F7F.
bool blockChecksumValid(uint32_t sum, uint8_t c0, uint8_t c1);

// ---- packet family ------------------------------------------------------------------

/// Sum of bytes 2 to 14 modulo 256: byte 15 of a packet request.
uint8_t packetCheckByte(const uint8_t* frame);
/// The byte count of the preceding sample run that a packet header announces.
uint32_t runLengthOf(const uint8_t* header);
/// The header's run checksum against the 16-bit sum of the run, both AND 0x7F7F.
bool runChecksumValid(uint16_t runSum, const uint8_t* header);

// ---- derived quantities ---------------------------------------------------------------

/// P = (TriggerX - ScreenLeft) x DipNumber[0] / (ScreenRight - ScreenLeft), truncated
/// toward zero; 0 for an empty screen width.
int32_t preTriggerLength(const T_ssDrives_& record);

}  // namespace zelk::frames
