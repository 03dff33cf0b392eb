#pragma once
// ModelSettings: the 1032-byte per-model settings block. The file image is the block
// itself, in the machine's (little-endian) byte order; offsets are fixed.

#include <cstddef>
#include <cstdint>

#include "common/net_discovery_ret_data.h"

namespace norvi {

struct ModelSettings {
    int32_t language;               // 0: 0 custom, 1 English, 2 Chinese
    int32_t background;             // 4: 0 black, 1 white
    int32_t autoSave;               // 8: bit 0 hourly auto-save
    int32_t savedHeightExtent[8];   // 12: volts/div index per channel for indexed models; 0 none
    int32_t reserved44;             // 44
    int32_t deviceCode;             // 48
    uint32_t customMultiple[9];     // 52
    uint32_t customDivisor[9];      // 88
    char customTitle[9][16];        // 124
    char customUnits[9][16];        // 268
    int32_t selectedCustomChannel;  // 412
    int32_t legendShown;            // 416: bit 0
    int32_t customAdd[9];           // 420
    int32_t customSubtract[9];      // 456
    int32_t lineWidth;              // 492: 1 to 4; 0 draws 1-pixel lines
    int32_t spectrumOn[9];          // 496: bit 0
    int32_t rememberSettings;       // 532: non-zero: reload the last data at start, save at exit
    int32_t probeFactor[9];         // 536
    NET_DISCOVERY_RET_DATA_STRUCT lastNetDevice;  // 572
    uint8_t reserved664[367];       // 664
    int8_t MinDataCyc;              // 1031
};

static_assert(sizeof(ModelSettings) == 1032);
static_assert(offsetof(ModelSettings, deviceCode) == 48);
static_assert(offsetof(ModelSettings, customTitle) == 124);
static_assert(offsetof(ModelSettings, selectedCustomChannel) == 412);
static_assert(offsetof(ModelSettings, lineWidth) == 492);
static_assert(offsetof(ModelSettings, rememberSettings) == 532);
static_assert(offsetof(ModelSettings, lastNetDevice) == 572);
static_assert(offsetof(ModelSettings, MinDataCyc) == 1031);

/// The block, all zero at load except language = 1.
extern ModelSettings g_settings;

}  // namespace norvi
