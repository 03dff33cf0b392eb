#include "capture_file.h"

namespace zelk {

int32_t writeCaptureFile(const char*) { return 0; }
int32_t readCaptureFile(const char*) { return 0; }

}  // namespace zelk
