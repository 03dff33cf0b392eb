#pragma once
// Device identification and model set-up: the model is recognised by the first
// characters of the device name the link library reports, and sets the program's limits,
// factor and volts/div tables and digital channels. Also the periodic tuning packet of
// Zelk-81 class devices and the rows of the model-specific test modes.
//
// The device's configuration bytes, as the identification reply delivers them into the
// record: A = DeviceInfo[10] (the flags byte; bits 0 and 1 are ValueBoxOn and FixedRange,
// bits 2-4 the digital channel count decoded here), B = DeviceInfo[11] (the scale byte:
// bits 0-2 the volts multiplier exponent, bits 3-7 the default volts/div index) and
// W = VoltsSpec (the capability byte: bits 0-4 the highest volts index, bits 5-7 the
// first step of the volts list).

#include <cstdint>
#include <string>

#include "core/state/model_globals.h"

namespace norvi {

/// The tuning packet's schedule; a test resets it with g_tuning = {}.
struct TuningState {
    bool classSettled = false;    // modelClass and MinDataCyc settled on the first ready tick
    uint8_t countedMask = 0;      // low byte of ChDisplayEnStatusFormMcu enabledCount was counted from
    bool started = false;         // the first call set the remembered adjustment and send time
    int32_t rememberedAdjust = 0;
    uint32_t lastSend = 0;        // tick count of the last send (or of the first call)
    uint32_t intervalMs = 1000;   // grows by 1 s per send up to 60 s
    uint8_t packet[10] = {0xFF, 0x04, 0x00, 0x19, 0x00, 0xFF, 0x04, 0x04, 0x02, 0x00};
};
extern TuningState g_tuning;

/// Commits the link, reads the device name into deviceName and modelName ("Norvi" for the
/// placeholder name, blanks removed) and, with a device found, sets the channel count,
/// screen elements and model. 1 when the device is ready, else 0.
int IdentifyDevice();
/// Reloads the model's settings file and applies the model table row of name's prefix.
void ApplyModel(const char* name);
/// First step of every main tick: the Zelk-81 class tuning packet, 1, 2, 3 ... s apart
/// after each change of its adjustment, up to once a minute.
void SendTuningPacket();
/// Applies row testModel of the current test mode's table (testMode 1..4; else nothing).
void ApplyTestRow();

/// The file-name form of a device name (modelName): "Norvi" for the placeholder name,
/// else the name without blanks, a character that cannot stand in a file name as '_'.
std::string ModelNameOf(const std::string& name);
/// modelClass of a device name: 1 Zelk-52A and Zelk-53, 2 Zelk-21, 3 Zelk-43B, 4 Zelk-81, 255 other.
int32_t ModelClassOf(const char* name);
/// Test mode of a device name: 1 Zelk-52A, 2 Zelk-43B, 3 Zelk-81, 4 Zelk-53, 0 none.
int TestModeOf(const char* name);

}  // namespace norvi
