#include "core/control/continuous_capture.h"

namespace norvi {

// The recorder arrives with the extension window.
void CaptureStep() {}

}  // namespace norvi
