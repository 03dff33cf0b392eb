#pragma once
// The signals a simulated device acquires. A sample is a pure function of the channel's
// signal, the sample rate and the sample index, so that any sample can be computed again
// (the trigger search looks ahead) and runs are reproducible: noise comes from a hash of
// a fixed seed, the channel and the index, not from a generator's history.

#include <cstdint>
#include <optional>
#include <string_view>

#include "devsim/timebase.h"

namespace devsim {

enum class SignalKind { Sine, Square, Triangle, Noise, Count };

struct SignalSpec {
    SignalKind kind;
    uint64_t frequencyMilliHz;  // periods per 1000 s; Count steps at twice this rate
    uint32_t amplitudeMv;       // peak, around the channel's zero line
};

/// How a channel's signal is placed on the 8-bit sample scale.
struct ChannelScale {
    uint32_t voltsPerDivMv;  // never 0
    uint8_t zeroLevel;       // the code of 0 V
    uint8_t levelsPerDiv;    // 50, or 25 in the alternate level scale
};

/// Name of a kind as the command line spells it: sine, square, triangle, noise, count.
std::string_view signalKindName(SignalKind kind);
/// The kind spelled name; nothing for an unknown name.
std::optional<SignalKind> signalKindFromName(std::string_view name);

/// The signal a channel carries when nobody chose one.
SignalSpec defaultSignal(int channel, bool digital);

/// Sample code (0x00 to 0xFE) of sample index n of channel at rate. Count gives
/// 1 + a 7-bit counter, the logic pattern of a digital input (the host reads the bits of
/// code - 1).
uint8_t sampleCode(const SignalSpec& wave, const SampleRate& rate, const ChannelScale& scale, uint64_t n,
                   int channel, uint64_t seed);

}  // namespace devsim
