#pragma once
// The command line's device settings put into the record once the device is identified,
// through the tables the model set-up has chosen: which channels are shown (the device
// acquires those), the time base, each channel's volts per division and probe factor,
// and the trigger.

#include <string>

#include "capture_options.h"

namespace capture {

/// The channels to record: --channels (default CH1 and CH2) with the trigger channel.
std::vector<int> RecordedChannels(const CaptureOptions& options);

/// Sets the record up; "" when every value fits the identified device, else why not.
std::string ApplyDeviceSettings(const CaptureOptions& options);

}  // namespace capture
