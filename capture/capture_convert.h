#pragma once
// --convert: a capture file read by the link library's reader, as the program opens it
// without a device (the file names the model, whose set-up and settings then apply), and
// every sample it holds written as CSV. Nothing is searched: no port exists for the
// link library and its network side stays on loopback.

#include <string>
#include <vector>

#include "capture_options.h"

#include "exit_status.h"

namespace capture {

/// Converts capture to csv, with the probe factors given (others 1, as the program starts
/// them); kDone, or kFileError with message saying why.
ExitStatus ConvertCapture(const std::string& capture, const std::string& csv, const std::vector<ProbeOption>& probes,
                          std::string& message);

}  // namespace capture
