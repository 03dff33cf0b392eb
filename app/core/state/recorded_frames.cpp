#include "core/state/recorded_frames.h"

namespace norvi {

RecordedFrames g_recordedFrames;

}  // namespace norvi
