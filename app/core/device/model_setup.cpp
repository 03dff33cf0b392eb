/*
 * Identifies the connected device, sets the program up for its model and sends a periodic tuning
 * packet for model classes of 4 and above. IdentifyDevice takes the name from the record, derives
 * the channel count and device code and calls ApplyModel. That loads the settings, applies the
 * matching row of kModels and, for two models, builds the volts/div table from the configuration.
 * SendTuningPacket is separate: it settles the model class once deviceReady is set and keeps its
 * schedule in g_tuning.
 */
#include "core/device/model_setup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "common/relaxed.h"
#include "core/device/test_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/link_calls.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

namespace norvi {

TuningState g_tuning;

namespace {

// ---- The model table --------------------------------------------------------------

enum class VoltsSetup { Keep, FromConfiguration43B, FromConfiguration53 };

constexpr int32_t kFactors43B[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr int32_t kFactors81[] = {1, 5, 10, 50, 100, 500, 1000};
constexpr int32_t kFactorsOther[] = {1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
// Volts/div steps (mV) the configuration word W selects from.
constexpr int32_t kVoltsSteps43B[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
constexpr int32_t kVolts53[] = {1, 2, 5, 10, 20, 25, 40, 50, 80, 100, 500, 1000, 2000, 5000, 10000};
// Eight entries, one for each value of the three-bit exponent in the configuration's scale byte.
constexpr int32_t kPowerOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

struct FactorSteps {
    const int32_t* values = nullptr;  // nullptr: the factor table is kept
    int count = 0;
};

template <size_t N>
constexpr FactorSteps factorSteps(const int32_t (&values)[N]) {
    return {values, int(N)};
}

struct ModelRow {
    const char* prefix = nullptr;  // nullptr: any other model
    size_t compared = 0;           // characters of the name compared with the prefix
    int32_t maxMultiple = 0;
    int32_t maxAddSubtract = 0;
    FactorSteps factors = {};
    int32_t everyFactorIndex = -1;  // -1: each channel keeps its factor index
    bool setsOffsetLimits = false;
    int32_t offsetMax = 0, offsetMin = 0;
    VoltsSetup volts = VoltsSetup::Keep;  // not Keep: voltsIndexed = 1, volts/div from the configuration
    int32_t modelClass = 0;
    int testMode = 0;
};

// The first matching row wins, so the row without a prefix must stay last: it matches every name.
// Each compared count is the full length of its prefix, so longer names that begin with it match
// too.
constexpr ModelRow kModels[] = {
    {.prefix = "Zelk-43B", .compared = 8, .maxMultiple = 1000, .maxAddSubtract = 1000000,
     .factors = factorSteps(kFactors43B), .everyFactorIndex = 3, .setsOffsetLimits = true, .offsetMax = 250,
     .offsetMin = 0, .volts = VoltsSetup::FromConfiguration43B, .modelClass = 3, .testMode = 2},
    {.prefix = "Zelk-53", .compared = 7, .maxMultiple = 10000, .maxAddSubtract = 1000,
     .volts = VoltsSetup::FromConfiguration53, .modelClass = 1, .testMode = 4},
    {.prefix = "Zelk-52A", .compared = 8, .maxMultiple = 100000, .maxAddSubtract = 10000, .modelClass = 1,
     .testMode = 1},
    {.prefix = "Zelk-21", .compared = 7, .maxMultiple = 10000, .maxAddSubtract = 100000, .modelClass = 2},
    {.prefix = "Zelk-81", .compared = 7, .maxMultiple = 100000, .maxAddSubtract = 10000,
     .factors = factorSteps(kFactors81), .modelClass = 4, .testMode = 3},
    {.maxMultiple = 1000000, .maxAddSubtract = 1000, .factors = factorSteps(kFactorsOther), .modelClass = 255},
};

const ModelRow& rowOf(const char* name) {
    // A null name is treated as empty and so ends at the catch-all row.
    if (name == nullptr) name = "";
    for (const ModelRow& row : kModels)
        if (row.prefix == nullptr || std::strncmp(name, row.prefix, row.compared) == 0) return row;
    return kModels[std::size(kModels) - 1];
}

// ---- Device name ------------------------------------------------------------------

constexpr char kPlaceholderModelName[] = "Norvi";
constexpr size_t kChannelDigit = 5;  // characters 5, 6, 7 and 9 come from the device

// "Zelk-43B" has '4' at index 5 and gives 4 channels. A character that is no digit is clamped as
// well: a space gives 1, a letter kMaxChannels. The buffer must hold at least six readable
// characters.
int channelCountOf(const char* name) {
    const int n = int((unsigned char)name[kChannelDigit]) - '0';
    return std::clamp(n, 1, kMaxChannels);
}

int recordChannelCount() { return std::clamp(g_drives.ChannelCount, 1, kMaxChannels); }

// ---- Set-up steps -----------------------------------------------------------------

// The remembered volts/div belong to the device they were saved with: when the settings
// in memory name another device than the one identified, it gets its code and they are
// cleared. Run after every load of the model's file, which brings back the code and
// volts it holds, so that a different device finds them cleared with or without a file.
void forgetVoltsOfAnotherDevice() {
    // Until a device has been identified there is no code to compare with, and the loaded volts
    // stay.
    if (!g_model.deviceIdentified || g_settings.deviceCode == g_model.identifiedDeviceCode) return;
    g_settings.deviceCode = g_model.identifiedDeviceCode;
    std::fill(std::begin(g_settings.savedHeightExtent), std::end(g_settings.savedHeightExtent), 0);
}

void setFactorTable(const int32_t* factors, int count) {
    // Clearing first keeps a longer table's tail from surviving behind a shorter one.
    std::fill(std::begin(factorTable.values), std::end(factorTable.values), 0);
    std::copy(factors, factors + count, factorTable.values);
    factorTable.usable = count;
}

// Fields that a row leaves unset are skipped, so the factors, factor indexes and offset limits of
// the model applied before remain.
void applyRow(const ModelRow& row) {
    g_model.maxMultiple = row.maxMultiple;
    g_model.maxAddSubtract = row.maxAddSubtract;
    if (row.factors.values != nullptr) setFactorTable(row.factors.values, row.factors.count);
    if (row.everyFactorIndex >= 0)
        for (int c = 0; c < kMaxChannels; ++c) g_drives.FactorIndex[c] = row.everyFactorIndex;
    if (row.setsOffsetLimits) {
        g_model.offsetMax = row.offsetMax;
        g_model.offsetMin = row.offsetMin;
    }
    if (row.volts != VoltsSetup::Keep) g_display.voltsIndexed = 1;
}

// Packed fields. In scale, bits 0-2 are a power of ten and bits 3-7 the default volts/div index:
// 0x1A gives the multiple 100 and index 3. In volts, bits 0-4 are the highest index and, for the
// Zelk-43B, bits 5-7 the first step. Bits 2-4 of flags count its digital channels.
struct Configuration {
    uint8_t flags;    // A
    uint8_t scale;    // B
    int32_t volts;    // W
};

Configuration deviceConfiguration() {
    return {loadRelaxed(g_drives.DeviceInfo[10]), loadRelaxed(g_drives.DeviceInfo[11]), loadRelaxed(g_drives.VoltsSpec)};
}

void setVoltsMultiple(uint8_t scale) { storeRelaxed(g_drives.DisplayVoltageMultiple, kPowerOfTen[scale & 7]); }

void setUp43B(const Configuration& cfg) {
    LoadSettings();
    forgetVoltsOfAnotherDevice();
    for (int c = 0; c < kMaxChannels; ++c) {
        const int32_t saved = g_settings.savedHeightExtent[c];
        // A saved value below 1 means that nothing is remembered, and the device's default index
        // is used.
        g_drives.HeightExtent[c] = saved >= 1 ? saved : cfg.scale >> 3;
    }
    setVoltsMultiple(cfg.scale);
    // For volts 0x6A, k is 10 and s is 3, so entries 0 to 10 run from 10 to 20000 mV. Steps past
    // the end of the list become 0. The table needs room for k + 1 entries, at most 32.
    const int k = cfg.volts & 31;
    const int s = (cfg.volts >> 5) & 7;
    for (int i = 0; i <= k; ++i) {
        const int step = s + i;
        voltsTable.values[i] = step < int(std::size(kVoltsSteps43B)) ? kVoltsSteps43B[step] : 0;
    }
    voltsTable.highestIndex = k;

    // The digital channels are the last d ones, with port letters A, B, ... in order.
    const int n = recordChannelCount();
    const int d = (cfg.flags >> 2) & 7;
    // At least one channel must stay analogue, otherwise the field is ignored. With flags 0x08 and
    // 4 channels, d is 2 and channels 2 and 3 become ports 0 and 1.
    if (d > 0 && d < n) {
        for (int c = n - d; c < n; ++c) {
            g_drives.FactorIndex[c] = 0;
            g_drives.DigitalChannel[c] = 1;
            g_drives.DigitalBit[c] = 0;
            g_display.digitalPort[c] = uint8_t(c - (n - d));
        }
    }
}

void setUp53(const Configuration& cfg) {
    // The list has 15 entries, so a field of 31 is cut to index 14.
    const int k = std::min(cfg.volts & 31, int(std::size(kVolts53)) - 1);
    const int32_t v = std::max(1, cfg.scale >> 3);
    for (int c = 0; c < kMaxChannels; ++c) {
        const int32_t saved = g_settings.savedHeightExtent[c];
        // A saved index above k would point past the table built below, so the default replaces
        // it.
        g_drives.HeightExtent[c] = saved >= 1 && saved <= k ? saved : v;
    }
    setVoltsMultiple(cfg.scale);
    std::copy(kVolts53, kVolts53 + k + 1, voltsTable.values);
    voltsTable.highestIndex = k;
}

// ---- Tuning packet ----------------------------------------------------------------

constexpr uint32_t kFirstIntervalMs = 1000;
constexpr uint32_t kLongestIntervalMs = 60000;
constexpr uint32_t kPriorityBelowMs = 3000;
constexpr int32_t kTuningClass = 4;
constexpr int8_t kDefaultMinDataCyc = 25;

void countEnabledChannels() {
    const int32_t mask = g_drives.ChDisplayEnStatusFormMcu;
    if (uint8_t(mask) == g_tuning.countedMask) return;
    g_tuning.countedMask = uint8_t(mask);
    const int n = std::clamp(g_drives.ChannelCount, 0, kMaxChannels);
    // Only bits of existing channels count: mask 0xF3 with 4 channels gives 2.
    g_model.enabledCount = std::popcount(uint32_t(mask) & ((1u << n) - 1));
}

// Only class 4 is adjusted. Timebase 29 with 8 channels enabled gives 3, timebase 21 with 2
// channels gives -7, and timebase 22 with 2 gives 0.
int32_t adjustmentNow() {
    if (g_model.modelClass != kTuningClass) return 0;
    const int timebase = g_drives.TimeSizeAdj;
    if (timebase == 29 && g_model.enabledCount == 8) return 3;
    if (timebase < 22 && g_model.enabledCount < 3) return -7;
    return 0;
}

// True when a packet is due now; moves the schedule on.
bool tuningDue() {
    const uint32_t now = platform::tickCount();
    // The first call only starts the clock, so the first packet waits a full interval.
    if (!g_tuning.started) {
        g_tuning.started = true;
        g_tuning.rememberedAdjust = g_model.cycleAdjust;
        g_tuning.lastSend = now;
    }
    // A changed adjustment shortens the wait to one second again, still counted from the last
    // packet.
    if (g_model.cycleAdjust != g_tuning.rememberedAdjust) {
        g_tuning.rememberedAdjust = g_model.cycleAdjust;
        g_tuning.intervalMs = kFirstIntervalMs;
    }
    // The unsigned difference stays correct when the tick counter wraps to 0.
    if (now - g_tuning.lastSend < g_tuning.intervalMs) return false;
    g_tuning.lastSend = now;
    // Each packet lengthens the next wait by a second, from 1000 up to 60000 ms.
    if (g_tuning.intervalMs < kLongestIntervalMs) g_tuning.intervalMs += 1000;
    return true;
}

}  // namespace

// Spaces are dropped, and slashes and control characters become underscores: "Zelk-43B /2" gives
// "Zelk-43B_2".
std::string ModelNameOf(const std::string& name) {
    if (name == kInitialDeviceName) return kPlaceholderModelName;
    std::string model;
    for (char c : name) {
        if (c == ' ') continue;
        model += (c == '/' || (unsigned char)c < 0x20 || c == 0x7F) ? '_' : c;
    }
    return model;
}

int32_t ModelClassOf(const char* name) { return rowOf(name).modelClass; }

int TestModeOf(const char* name) { return rowOf(name).testMode; }

int IdentifyDevice() {
    const int32_t connected = g_link.ConnectComPortC();
    char name[sizeof g_drives.DeviceName];
    copyRelaxed(name, g_drives.DeviceName, sizeof name);
    name[sizeof name - 1] = '\0';
    deviceName = name;
    modelName = ModelNameOf(deviceName);
    // deviceName and modelName are already updated here, even when 0 is returned; the channel
    // count and the settings are not touched.
    if (connected == 0 || loadRelaxed(g_drives.AcqMode) == 0) return 0;

    const auto byte = [&](size_t i) { return uint32_t((unsigned char)name[i]); };
    // Character 5 lands in the lowest byte: "Zelk-43B-1" gives 0x31423334. The unsigned char cast
    // above keeps bytes from 0x80 up from spreading into the higher ones.
    g_model.identifiedDeviceCode = int32_t(byte(9) << 24 | byte(7) << 16 | byte(6) << 8 | byte(5));
    g_model.deviceIdentified = true;
    forgetVoltsOfAnotherDevice();

    const int n = channelCountOf(name);
    // Must be set before ApplyModel, because setUp43B places the digital channels by counting back
    // from ChannelCount.
    g_drives.ChannelCount = n;
    g_drives.DeviceChannels = n;
    if (loadRelaxed(g_drives.ValueBoxOn) == 1) {
        ScreenElementTable[kValueBoxElement].state = 3;
        ScreenElementTable[kValueBoxElement].height = 16 * n + 2;
    }
    // Channels the device lacks lose their zero and trigger markers.
    for (int c = n; c < kMaxChannels; ++c) {
        ScreenElementTable[kZeroMarkerElement + c].state = 0;
        ScreenElementTable[kTriggerMarkerElement + c].state = 0;
    }
    ApplyModel(deviceName.c_str());
    return 1;
}

void ApplyModel(const char* name) {
    LoadSettings();
    forgetVoltsOfAnotherDevice();
    const ModelRow& row = rowOf(name);
    applyRow(row);
    // Runs after applyRow, which gives every channel factor index 3; setUp43B then resets the
    // digital channels to 0.
    if (row.volts == VoltsSetup::FromConfiguration43B) setUp43B(deviceConfiguration());
    if (row.volts == VoltsSetup::FromConfiguration53) setUp53(deviceConfiguration());
}

void SendTuningPacket() {
    if (!g_tuning.classSettled && deviceReady) {
        g_tuning.classSettled = true;
        g_model.modelClass = ModelClassOf(deviceName.c_str());
        // Values outside 6 to 99 are replaced by 25, once, when the class is settled.
        if (g_settings.MinDataCyc >= 100 || g_settings.MinDataCyc < 6) g_settings.MinDataCyc = kDefaultMinDataCyc;
    }
    countEnabledChannels();
    g_model.cycleAdjust = adjustmentNow();
    // tuningDue comes first and compares the adjustment just computed, so the schedule moves on
    // for classes below 4 too, though nothing is sent.
    if (!tuningDue() || g_model.modelClass < kTuningClass) return;

    // With adjustments from -7 to 3, the byte sent stays between 5 and 37.
    g_settings.MinDataCyc = std::clamp<int8_t>(g_settings.MinDataCyc, 12, 34);
    uint8_t* p = g_tuning.packet;
    p[3] = uint8_t(g_settings.MinDataCyc + g_model.cycleAdjust);
    // Bytes 4 and 9 are the XOR of the three bytes before them and must be recomputed after those
    // change.
    p[4] = p[1] ^ p[2] ^ p[3];
    p[8] = 0;
    p[9] = p[6] ^ p[7] ^ p[8];
    // tuningDue has already raised the interval. After a reset to 1000 the first packet sees 2000
    // and passes 2; the next sees 3000 and passes 0.
    linkCalls().SetSendSpecialDataC(p, sizeof g_tuning.packet, g_tuning.intervalMs < kPriorityBelowMs ? 2 : 0);
}

void ApplyTestRow() {
    const int mode = g_display.testMode;
    const TestTable table = TestTableOf(mode);
    if (table.rowCount == 0) return;
    // A testModel out of range selects the first or last row, so r stays inside the table.
    const int index = std::clamp(g_display.testModel, 0, table.rowCount - 1);
    const uint8_t* r = table.rows + index * table.rowSize;

    if (mode == 2) {
        g_display.measureMode = 0;
    } else if (index < (mode == 3 ? 8 : 5)) {
        g_display.hCursorY[0] = 450;
        g_display.hCursorY[1] = 50;
        g_display.measureMode = 0;
    } else {
        g_display.measureMode = 1;
    }
    const int c = r[kTestRowChannel] & 7;
    g_drives.CurrentChannel = c;
    g_drives.ChannelShown[c] = r[kTestRowShown];
    g_drives.TimeSizeAdj = r[kTestRowTimebase];
    g_drives.TimeSizeOnLock = r[kTestRowTimebase];
    g_drives.HeightExtent[c] = r[kTestRowVolts];
    g_drives.ChannelOffset[c] = r[kTestRowOffset];
    // Tables with shorter rows have no factor byte, and the channel then keeps its factor index.
    if (table.rowSize > kTestRowFactor) g_drives.FactorIndex[c] = r[kTestRowFactor];
}

}  // namespace norvi
