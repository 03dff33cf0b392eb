#include "devsim/signals.h"

#include <cmath>

namespace devsim {
namespace {

using u128 = unsigned __int128;

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kCountSteps = 128;  // the counter's 7 bits

// Position within `periods` periods of sample n: ((n * f / rate) mod periods) as the
// fraction r / b with b the returned denominator. Exact integer arithmetic, so that the
// phase of sample 10^15 is as right as that of sample 1.
struct Phase {
    u128 r;
    u128 b;
};

Phase phaseOf(uint64_t n, uint64_t frequencyMilliHz, const SampleRate& rate, uint32_t periods) {
    // cycles = n * fmHz * den / (1000 * num)
    const u128 b = static_cast<u128>(rate.num) * 1000;
    const u128 m = b * periods;
    const u128 a = (static_cast<u128>(frequencyMilliHz) * rate.den) % m;
    return Phase{((static_cast<u128>(n) % m) * a) % m, b};
}

uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The signal's shape at sample n, from -1 to 1.
double shape(const SignalSpec& wave, const SampleRate& rate, uint64_t n, int channel, uint64_t seed) {
    if (wave.kind == SignalKind::Noise) {
        const uint64_t h = splitMix(seed ^ (uint64_t(channel) << 56) ^ splitMix(n));
        return static_cast<double>(h >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }
    const Phase p = phaseOf(n, wave.frequencyMilliHz, rate, 1);
    const double x = static_cast<double>(p.r) / static_cast<double>(p.b);  // 0 <= x < 1
    switch (wave.kind) {
        case SignalKind::Sine: return std::sin(2 * kPi * x);
        case SignalKind::Square: return x < 0.5 ? 1.0 : -1.0;
        case SignalKind::Triangle: return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
        default: return 0;
    }
}

}  // namespace

std::string_view signalKindName(SignalKind kind) {
    switch (kind) {
        case SignalKind::Sine: return "sine";
        case SignalKind::Square: return "square";
        case SignalKind::Triangle: return "triangle";
        case SignalKind::Noise: return "noise";
        case SignalKind::Count: return "count";
    }
    return "";
}

std::optional<SignalKind> signalKindFromName(std::string_view name) {
    for (SignalKind k : {SignalKind::Sine, SignalKind::Square, SignalKind::Triangle, SignalKind::Noise,
                         SignalKind::Count})
        if (signalKindName(k) == name) return k;
    return std::nullopt;
}

SignalSpec defaultSignal(int channel, bool digital) {
    if (digital) return SignalSpec{SignalKind::Count, 500000, 0};
    static constexpr SignalKind kKinds[4] = {SignalKind::Sine, SignalKind::Square, SignalKind::Triangle,
                                             SignalKind::Noise};
    // 1 kHz, 2 kHz, ... so that neighbouring traces are told apart at a glance.
    return SignalSpec{kKinds[channel % 4], 1000000ULL * uint64_t(channel + 1), 150};
}

uint8_t sampleCode(const SignalSpec& wave, const SampleRate& rate, const ChannelScale& scale, uint64_t n,
                   int channel, uint64_t seed) {
    if (wave.kind == SignalKind::Count) {
        const Phase p = phaseOf(n, wave.frequencyMilliHz * 2, rate, kCountSteps);
        return static_cast<uint8_t>(1 + static_cast<uint32_t>(p.r / p.b));
    }
    const double levels =
        static_cast<double>(wave.amplitudeMv) * scale.levelsPerDiv / static_cast<double>(scale.voltsPerDivMv);
    const long v = std::lround(scale.zeroLevel + levels * shape(wave, rate, n, channel, seed));
    if (v < 0) return 0;
    if (v > 0xFE) return 0xFE;
    return static_cast<uint8_t>(v);
}

}  // namespace devsim
