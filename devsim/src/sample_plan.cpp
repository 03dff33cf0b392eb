/*
 * Works out which sample numbers of a simulated acquisition are due at a given time. restart sets
 * the rate, screen size and trigger and puts the count back to 0; ready then turns elapsed time
 * into a number of samples that may be taken from next_ on. In real time the samples run on
 * without a gap until sending lags too far; in frame mode placeFrame picks one screen at a time.
 */
#include "devsim/sample_plan.h"

#include <algorithm>

namespace devsim {
namespace {

// A trigger that does not fire within this many screens after arming gives way to a
// frame of its own, as a scope's automatic mode does.
constexpr uint64_t kTriggerSearchScreens = 4;
// Real-time sending may lag acquisition by this long before it skips ahead.
constexpr uint32_t kMaxLagMs = 500;

}  // namespace

bool triggerFires(const TriggerSetup& t, uint8_t p, uint8_t b) {
    if (t.digital) {
        // Digital codes hold the line bits plus one, hence the subtraction. A level of 0 would
        // select no line, so it selects bit 0.
        const uint32_t m = t.level == 0 ? 1u : t.level;
        const bool now = (m & (uint32_t{b} - 1)) != 0;
        const bool before = (m & (uint32_t{p} - 1)) != 0;
        return t.rising ? (now && !before) : (!now && before);
    }
    return t.rising ? (b >= t.level && p < t.level) : (b <= t.level && p > t.level);
}

void SamplePlan::restart(uint32_t nowMs, const SampleRate& rate, bool frames, uint32_t samplesPerScreen,
                         uint32_t preTrigger, const TriggerSetup& trigger) {
    startMs_ = nowMs;
    rate_ = rate;
    frames_ = frames;
    samplesPerScreen_ = std::max<uint32_t>(samplesPerScreen, 1);
    preTrigger_ = std::min(preTrigger, samplesPerScreen_ - 1);
    trigger_ = trigger;
    next_ = 0;
    frameEnd_ = 0;
    reference_ = 0;
}

uint64_t SamplePlan::acquired(uint32_t nowMs) const {
    return samplesIn(rate_, static_cast<uint32_t>(nowMs - startMs_));
}

void SamplePlan::placeFrame(uint64_t arm, const CodeFn& code) {
    if (trigger_.active) {
        // The search starts late enough for a full pre-trigger part after arm. With arm 1000,
        // preTrigger_ 200 and a 500-sample screen it covers 1201 to 3200; a trigger at 1500 gives
        // the frame 1300 to 1799.
        const uint64_t first = arm + preTrigger_ + 1;
        const uint64_t last = first + kTriggerSearchScreens * samplesPerScreen_;
        uint8_t p = code(trigger_.channel, first - 1);
        for (uint64_t n = first; n < last; ++n) {
            const uint8_t b = code(trigger_.channel, n);
            if (triggerFires(trigger_, p, b)) {
                ++framesTriggered_;
                next_ = n - preTrigger_;
                reference_ = n;
                frameEnd_ = next_ + samplesPerScreen_;
                return;
            }
            p = b;
        }
    }
    next_ = arm;
    reference_ = arm + preTrigger_;
    frameEnd_ = arm + samplesPerScreen_;
}

uint64_t SamplePlan::ready(uint32_t nowMs, const CodeFn& code) {
    const uint64_t have = acquired(nowMs);
    if (!frames_) {
        const uint64_t maxLag = std::max<uint64_t>(2ull * samplesPerScreen_, samplesIn(rate_, kMaxLagMs));
        if (have > next_ + maxLag) {
            ++overruns_;
            // Resuming half the limit behind, not right at the limit, keeps the next call from
            // skipping again at once.
            next_ = have - maxLag / 2;
        }
        return have > next_ ? have - next_ : 0;
    }
    // Arming at the present drops what was acquired while the last frame was being sent; frameEnd_
    // keeps frames from overlapping.
    if (next_ >= frameEnd_) placeFrame(std::max(have, frameEnd_), code);
    if (have <= next_) return 0;
    return std::min(have - next_, frameEnd_ - next_);
}

}  // namespace devsim
