#pragma once
// The progress line on stderr while recording: elapsed time, bytes recorded and frames,
// rewritten in place. Only when stderr is a terminal; a script's log stays quiet.

#include <cstdint>

namespace capture {

class Progress {
public:
    Progress();
    /// Rewrites the line, at most twice a second (nowMs: the tick count).
    void show(uint32_t nowMs, double seconds, uint64_t bytes, uint64_t frames, bool framed);
    /// Ends the line, if one was shown.
    void finish();

private:
    bool terminal_;
    bool shown_ = false;
    uint32_t lastMs_ = 0;
};

}  // namespace capture
