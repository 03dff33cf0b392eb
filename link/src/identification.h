#pragma once
// The identification exchange: challenges with their expected answers, and what a
// successful reply writes into the record. The port-search thread and the GUI thread both
// identify, so every record field written here is stored as a relaxed atomic.

#include <array>
#include <cstdint>
#include <functional>

#include "common/t_ss_drives.h"
#include "frames.h"

namespace zelk {

struct IdentChallenge {
    uint32_t challenge = 0;       // as sent: no 0xFF byte
    uint32_t expectedStream = 0;  // answer of a stream- or packet-family device
    uint32_t expectedBlock = 0;   // answer of a block-family device
    std::array<uint8_t, frames::kIdentRequestSize> request{};
};

/// Draws challenges from `random` until neither expected answer holds a 0xFF byte.
IdentChallenge makeChallenge(const std::function<uint32_t()>& random);
/// makeChallenge with the calling thread's own pseudo-random generator.
IdentChallenge drawChallenge();

/// True when the model fields of an identification body name a model the program sets up
/// by name: Zelk-43B, Zelk-53, Zelk-52A, Zelk-21 or Zelk-81.
bool isKnownModel(const uint8_t* body);

/// Writes DeviceName[5], [6], [7], [9], VoltsSpec, ValueBoxOn, FixedRange and
/// DisplayVoltageMultiple from an identification body.
void applyModelFields(T_ssDrives_& record, const uint8_t* body);

/// The extended identification check on a 14-byte body: DeviceInfo = FF 0F and the body;
/// passes only when the answer is the challenge's stream answer and neither LinkKind nor
/// StartupStage is set. Then the device counts as identified in the packet family.
bool extendedIdentificationCheck(T_ssDrives_& record, const uint8_t* body, const IdentChallenge& challenge);

}  // namespace zelk
