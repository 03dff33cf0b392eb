#pragma once
// Builders of the frames a device sends: identification replies, status replies, the
// block family's data blocks and the packet family's headers and status records. Pure
// functions: fields in, bytes out. Every check byte of these frames keeps bit 7 clear, so
// 0xFF only ever starts a frame (except inside the counted identification and status
// reply bodies).

#include <cstddef>
#include <cstdint>

namespace devsim {

inline constexpr size_t kIdentReplySize = 12;
inline constexpr size_t kExtendedIdentReplySize = 16;
inline constexpr size_t kExtendedIdentBodySize = 14;
inline constexpr size_t kStatusReplySize = 8;
inline constexpr size_t kStatusRecordSize = 8;
inline constexpr size_t kPacketHeaderSize = 16;  // 0xFF, 0x02 and the 14-byte header
inline constexpr size_t kBlockOverhead = 8;      // 0xFF 0x05, H0-H3, C0 C1
inline constexpr uint32_t kMaxBlockSamples = 1600;
inline constexpr uint32_t kMaxBlockChannels = 8;
inline constexpr uint32_t kMaxRunBytes = 12900;  // what the host keeps of one sample run

/// The model fields and the answer an identification reply carries.
struct IdentFields {
    uint32_t answer;
    uint8_t modelCode;
    uint8_t letter;
    uint8_t capability;
    uint8_t suffix;  // 0 stands for a blank
    uint8_t flags;
    uint8_t scale;
    uint8_t extra[4];  // bytes 12-15 of the extended reply; the host only stores them
};

/// What a status reply or status record reports.
struct StatusFields {
    uint16_t samplesPerScreen;  // D, 11 bits
    bool triggerFlag;           // the device reports a trigger point (non-real-time frames)
    uint16_t triggerOffset;     // samples before the newest one; 12 bits in a reply, 11 in a record
    uint8_t streamChannel;      // channel of the last sample sent (stream and packet families)
    uint8_t levelScaleMask;
    uint8_t streamMask;         // the channels the device sends
};

/// FF 0B, answer, model code, letter, capability, suffix, flags, scale.
void buildIdentReply(const IdentFields& f, uint8_t out[kIdentReplySize]);
/// The 14 bytes after FF 0F: bytes 2-11 of the plain reply, then the four extra bytes.
void buildExtendedIdentBody(const IdentFields& f, uint8_t out[kExtendedIdentBodySize]);
/// FF 0F and the extended body.
void buildExtendedIdentReply(const IdentFields& f, uint8_t out[kExtendedIdentReplySize]);

/// The 4-bit check of a status reply over its bytes 1-7 (R2 taken AND 0x87).
uint8_t statusReplyCheck(const uint8_t reply[kStatusReplySize]);
/// FF 07 R1 R2 T0 T1 R5 R6 with the check nibble in bits 3-6 of R2.
void buildStatusReply(const StatusFields& f, uint8_t out[kStatusReplySize]);

/// The 7-bit check of a status record: XOR of bytes 0-6, AND 0x7F.
uint8_t statusRecordCheck(const uint8_t record[kStatusRecordSize]);
/// Words A and B, little-endian, with the check in B bits 24-30.
void buildStatusRecord(const StatusFields& f, uint8_t out[kStatusRecordSize]);

/// The 16-bit sum of a sample run's bytes, AND 0x7F7F.
uint16_t runChecksum(const uint8_t* run, size_t count);
/// FF 02 and the header closing a run of runBytes bytes whose checksum is runSum.
void buildPacketHeader(uint32_t runBytes, uint16_t runSum, const StatusFields& f, uint8_t out[kPacketHeaderSize]);

/// Checksum of a data block: 0x104 + H0..H3 + the samples, AND 0x7F7F.
uint16_t dataBlockChecksum(const uint8_t header[4], const uint8_t* samples, size_t count);
/// A data block of n samples for each of channels channels (interleaved in samples);
/// returns its size, or 0 when the counts exceed 8 channels, 1600 samples or max.
size_t buildDataBlock(uint8_t h0, uint32_t channels, uint32_t n, const uint8_t* samples, uint8_t* out,
                      size_t max);

}  // namespace devsim
