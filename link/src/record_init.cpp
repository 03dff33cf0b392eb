/*
 * Zeroes the whole record, then fills in the starting values, so a field not named here starts at
 * zero and nothing set before the call survives.
 */
#include "record_init.h"

#include <cstring>

namespace zelk {

void initialiseRecord(T_ssDrives_& r) {
    std::memset(&r, 0, sizeof r);
    r.VoltsSpec = 100;
    r.DisplayVoltageMultiple = 1;
    r.ComPort = 1;
    // serialTick takes one off per tick and reopenCheck waits until this is below 100; counting
    // alone takes 401 ticks to get there.
    r.ClockConnectHardware = 500;
    r.ScreenLeft = 0;
    r.ScreenRight = r.ScreenLeft + 800;
    r.ChannelCount = 8;
    r.DeviceChannels = 8;
    r.ViewOption = 1;
    r.RunFlags = -1;
    r.TriggerX = r.ScreenLeft + 50;
    r.DiffChannelB = 1;
    r.TimebaseCopy = 100000000;
    // Minus one has bit 0 set, the bit the schedulers test, so channels 0 and 1 start shown.
    r.ChannelShown[0] = -1;
    r.ChannelShown[1] = -1;
    static constexpr int32_t kOffsets[kChannelSlots] = {125, 125, 125, 50, 60, 70, 80, 90, 100};
    static constexpr int32_t kFactors[kChannelSlots] = {0, 4, 4, 4, 4, 4, 4, 4, 0};
    for (int c = 0; c < kChannelSlots; ++c) {
        r.ChannelOffset[c] = kOffsets[c];
        r.FactorIndex[c] = kFactors[c];
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        r.DipNumber[c] = 1600;
        r.HeightExtent[c] = 100;
        r.TriggerLevel[c] = 151;
        r.TriggerEdge[c] = 255;
    }
    r.DeviceDipNumber = 1600;
    r.TimeSizeAdj = 32;
    r.TimeSizeOnLock = 32;
    std::memcpy(r.DeviceName, kInitialDeviceName, sizeof kInitialDeviceName);
    r.MeanDivisor = 100;
    std::memcpy(r.WebAddress, kWebAddress, sizeof kWebAddress);
    r.RequestFrame[0] = 0xFF;
    for (int i = 0; i < 4; ++i) r.BlockHeader[i] = i + 1;
}

}  // namespace zelk
