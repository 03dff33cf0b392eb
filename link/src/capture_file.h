#pragma once
// Capture files: a whole acquisition (settings, positions, identity and the rings of the
// channels in use) written to and read from one file.

#include <cstdint>

#include "common/t_ss_drives.h"

namespace zelk {

/// 1 written, 0 not.
int32_t writeCaptureFile(const char* path);
/// 1 or 0 by the result rules of the two file versions.
int32_t readCaptureFile(const char* path);

}  // namespace zelk
