#pragma once
// The limits and counters the model set-up settles for the identified device, read by the
// picture's read-outs, the diagnostic overlay and the commands.

#include <cstdint>

namespace norvi {

/// A test resets them with g_model = {}.
struct ModelGlobals {
    int32_t maxMultiple = 1000000;  // upper bound of a custom Multiple or Divisor
    int32_t maxAddSubtract = 1000;  // upper bound of a custom Add or Subtract
    int32_t offsetMax = 200;        // limits of a channel's offset for the offset commands
    int32_t offsetMin = 50;
    int32_t modelClass = 0;         // 1, 2, 3, 4 or 255 by prefix, fixed once deviceReady is seen
    int32_t cycleAdjust = 0;        // signed adjustment of the tuning packet
    int32_t enabledCount = 0;       // channels carrying data among the first ChannelCount
    bool deviceIdentified = false;  // identifiedDeviceCode holds the connected device's code
    int32_t identifiedDeviceCode = 0;
};
extern ModelGlobals g_model;

}  // namespace norvi
