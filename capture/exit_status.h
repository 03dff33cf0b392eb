#pragma once
// norvi-capture's exit status, each with its message on stderr.

namespace capture {

enum ExitStatus : int {
    kDone = 0,
    kNoDevice = 1,    // the search ended without a device
    kBadOptions = 2,  // the command line, or a value the identified device cannot take
    kDeviceLost = 3,  // the device stopped delivering (the files hold what came before)
    kFileError = 4,   // a capture could not be read, or an output file not written
};

}  // namespace capture
