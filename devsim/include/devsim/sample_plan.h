#pragma once
// Which sample indices a device sends, and when they have been acquired. In real time
// every index follows the one before; in non-real-time frames the device sends a screen
// of D indices around a trigger point (or, with no trigger, from wherever acquisition
// stands), then jumps to the next frame: the samples between two frames are never sent.
// Index n of every channel is acquired n / rate seconds after the plan (re)started.

#include <cstdint>
#include <functional>

#include "devsim/timebase.h"

namespace devsim {

struct TriggerSetup {
    bool active = false;   // frames are placed by this trigger
    int channel = 0;
    uint8_t level = 0;
    bool rising = true;
    bool digital = false;  // level is a bit mask tested against code - 1
};

/// The trigger test of a device: does sample b, after p, cross the setup's level?
bool triggerFires(const TriggerSetup& t, uint8_t p, uint8_t b);

class SamplePlan {
public:
    using CodeFn = std::function<uint8_t(int channel, uint64_t n)>;

    /// Starts over at nowMs: index 0 is acquired at nowMs.
    void restart(uint32_t nowMs, const SampleRate& rate, bool frames, uint32_t samplesPerScreen,
                 uint32_t preTrigger, const TriggerSetup& trigger);
    /// Indices acquired and due to be sent from next(); never reaches past the current
    /// frame. May place a new frame (code gives the trigger channel's samples).
    uint64_t ready(uint32_t nowMs, const CodeFn& code);
    /// Marks count indices from next() as sent (count at most ready()).
    void take(uint64_t count) { next_ += count; }

    /// The next index to send.
    uint64_t next() const { return next_; }
    bool frames() const { return frames_; }
    /// Index of the current frame's trigger point (frames only).
    uint64_t reference() const { return reference_; }
    /// Indices left in the current frame.
    uint64_t leftInFrame() const { return frameEnd_ - next_; }
    /// Times real-time sending fell so far behind acquisition that it skipped ahead.
    uint64_t overruns() const { return overruns_; }
    /// Frames placed by a trigger.
    uint64_t framesTriggered() const { return framesTriggered_; }
    const SampleRate& rate() const { return rate_; }

private:
    uint64_t acquired(uint32_t nowMs) const;
    void placeFrame(uint64_t arm, const CodeFn& code);

    uint32_t startMs_ = 0;
    SampleRate rate_{1, 1};
    bool frames_ = false;
    uint32_t samplesPerScreen_ = 1600;
    uint32_t preTrigger_ = 0;
    TriggerSetup trigger_;
    uint64_t next_ = 0;
    uint64_t frameEnd_ = 0;
    uint64_t reference_ = 0;
    uint64_t overruns_ = 0;
    uint64_t framesTriggered_ = 0;
};

}  // namespace devsim
