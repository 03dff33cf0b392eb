/*
 * Decides how many samples the picture's window spans and at what zoom, and moves each channel's
 * WindowEnd along its ring as data arrives. The zoom asked for by the two time bases comes first;
 * for stored data the sample count and zoom are then reshaped together. The trigger channel's end
 * is moved first and the other acquiring channels follow it. Positions are running 32-bit counts,
 * masked only when the ring is indexed.
 */
#include "core/display/trace_window.h"

#include <algorithm>

#include "common/relaxed.h"
#include "core/state/channel_scale.h"
#include "core/state/display_tables.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

constexpr int32_t kRingSpan = 0x7FFFFF;
// MeanDivisor for the link library's running means, by TimeSizeAdj 25..31.
constexpr int kFirstMeanIndex = 25;
constexpr uint32_t kMeanDivisors[7] = {60000, 30000, 22000, 12000, 6000, 5000, 4000};
// Above this a multiplication by ten would leave 32 bits.
constexpr int32_t kTimesTenLimit = 0x19999999;
constexpr int32_t kBacklogSlack = 3200;

// Returns -1 for a number outside the channels; callers must leave before indexing with it.
int triggerChannel() {
    const int t = g_drives.TriggerChannel;
    return t >= 0 && t < kMaxChannels ? t : -1;
}

}  // namespace

int32_t DisplayDipNumber() { return std::clamp<int32_t>(g_drives.DipNumber[0], 1, kRingSpan); }

int32_t WaveformHalfPixels() { return mul32(2, sub32(g_drives.ScreenRight, g_drives.ScreenLeft)); }

// Codes 2 to 253 become 0 to 251; the codes beyond them saturate at -1 and 252.
int32_t SampleLevel(int code) {
    if (code < 2) return -1;
    if (code >= 254) return 252;
    return code - 2;
}

int ZoomPercentAsked(bool& limited) {
    const T_ssDrives_& r = g_drives;
    const int a = r.TimeSizeAdj;
    const int b = r.TimeSizeOnLock;
    // Whole windows that fit in the ring span, as a percentage: 1,000 samples give 8388 x 100 =
    // 838800.
    const int32_t cap = (kRingSpan / DisplayDipNumber()) * 100;
    int32_t zoom = 100;
    limited = false;
    if (RecordLive()) {
        if (a >= kFirstSlowTimebase) {
            if (cap / SlowTimebaseS(a) <= 100)
                limited = true;
            else
                zoom = SlowTimebaseS(a) * 100;
        }
    } else if (b > a || a >= kFirstSlowTimebase) {
        const int a1 = std::min(a, kFirstSlowTimebase);
        const int b1 = std::min(b, kFirstSlowTimebase);
        const int32_t m = b >= kFirstSlowTimebase ? SlowTimebaseS(b) : 1;
        zoom = timebaseMantissa(b1) * 100;
        for (int d = timebaseDecade(b1) - timebaseDecade(a1); d > 0; --d) {
            // A factor that would reach the cap is skipped and reported, so the zoom stays below
            // it.
            if (zoom >= cap / 10)
                limited = true;
            else
                zoom *= 10;
        }
        // Dividing after the decades keeps digits: mantissas 2 over 5, one decade apart, go 200,
        // 2000, 400.
        zoom /= timebaseMantissa(a1);
        if (zoom >= cap / m)
            limited = true;
        else
            zoom *= m;
    }
    return std::max(zoom, int32_t(100));
}

int ZoomPercent() {
    bool limited = false;
    const int zoom = ZoomPercentAsked(limited);
    const int b = g_drives.TimeSizeOnLock;
    // Each limited call lowers the locked time base one step, while the zoom returned still
    // belongs to the old one.
    if (b != 0 && limited) g_drives.TimeSizeOnLock = uint8_t(b - 1);
    return zoom;
}

int32_t StoredWindowSamples(int32_t n, int32_t& zoom) {
    const int a = g_drives.TimeSizeAdj;
    const int b = g_drives.TimeSizeOnLock;
    const int32_t w = WaveformHalfPixels();
    if (b >= a) {
        if (n >= w) return n;
        // The span is kept while the points change: n = 500 at zoom 400 with w = 1000 spans 2000,
        // so it becomes 1000 points at zoom 200.
        const int32_t spanned = div32(mul32(n, zoom), 100);
        if (spanned > w) {
            zoom = div32(mul32(n, zoom), w);
            return w;
        }
        zoom = 100;
        return spanned;
    }
    // Viewed faster than captured: the window shrinks by the ratio of the time bases.
    const int a1 = std::min(a, kFirstSlowTimebase);
    const int b1 = std::min(b, kFirstSlowTimebase);
    int32_t samples = mul32(n, timebaseMantissa(b1));
    for (int d = timebaseDecade(b1) - timebaseDecade(a1); d > 0; --d)
        if (samples < kTimesTenLimit) samples = mul32(samples, 10);
    for (int d = timebaseDecade(a1) - timebaseDecade(b1); d > 0; --d) samples /= 10;
    samples /= timebaseMantissa(a1);
    // At least one sample, so that a strongly shrunk window does not become empty.
    return samples == 0 ? 1 : samples;
}

int32_t ScreenWindowSamples() {
    bool limited = false;
    // Asks without ZoomPercent's side effect, so a query leaves TimeSizeOnLock alone.
    int32_t zoom = ZoomPercentAsked(limited);
    int32_t n = DisplayDipNumber();
    if (!RecordLive()) n = StoredWindowSamples(n, zoom);
    return int32_t(std::clamp<int64_t>(int64_t(n) * zoom / 100, 1, int64_t(kRingSize)));
}

void SyncChannelWindows() {
    T_ssDrives_& r = g_drives;
    const int t = triggerChannel();
    if (t < 0) return;
    // Gives each channel the trigger channel's backlog: with the trigger at 9000 of 10000
    // received, a channel at 10040 ends at 9040. The trigger's own end must be set before.
    for (int c = 0; c < kMaxChannels; ++c)
        if (c != t && ChannelAcquiring(c)) r.WindowEnd[c] = r.WindowEnd[t] - r.PointComData[t] + r.PointComData[c];
}

void AlignTriggerWindow() {
    T_ssDrives_& r = g_drives;
    r.MeanDivisor = kMeanDivisors[std::clamp<int>(r.TimeSizeAdj, kFirstMeanIndex, kFirstMeanIndex + 6) - kFirstMeanIndex];
    const int t = triggerChannel();
    if (t < 0) return;
    if (r.AutoLevelPending != 0 && r.DigitalChannel[t] == 0) r.TriggerLevel[t] = r.ChannelMean[t];
    const uint32_t dip = uint32_t(DisplayDipNumber());
    const int32_t mode = loadRelaxed(r.AcqMode);
    uint32_t& end = r.WindowEnd[t];
    const uint32_t received = r.PointComData[t];
    const int32_t trigger = r.TriggerEnable[t] & 3;
    if (trigger == 0) {  // free running
        if (mode == 1 && received - end >= dip) {
            end += dip;
            SyncChannelWindows();
        } else if (mode == 2) {
            end = received;
            SyncChannelWindows();
        }
    } else if (trigger & 2) {  // the device reported a trigger: step frame by frame
        const uint32_t next = r.StepPos[t] + dip;
        if (received >= next) {
            r.StepPos[t] = next;
            end = next;
            SyncChannelWindows();
        }
    } else if (mode == 1) {  // software trigger, stream and packet families
        // The window begins at the trigger, so it waits for a full window after it; clearing the
        // flag uses each find once.
        if (r.TriggerFound[t] != 0 && received - r.TriggerPos[t] >= dip) {
            end = r.TriggerPos[t] + dip;
            SyncChannelWindows();
            r.TriggerFound[t] = 0;
        }
    } else if (mode == 2) {  // software trigger, block family
        end = r.TriggeredEnd[t];
        SyncChannelWindows();
    }
}

void PlaceWindowEnd(int c) {
    if (c < 0 || c >= kMaxChannels) return;
    T_ssDrives_& r = g_drives;
    const bool live = RecordLive();
    if (r.TimeSizeAdj < kFirstUntriggeredTimebase && live && ChannelAcquiring(c)) {
        const int32_t dip = DisplayDipNumber();
        const uint32_t received = r.PointComData[c];
        const uint32_t end = r.WindowEnd[c];
        // Too far behind to catch up: keep the newest screen and continue from there.
        if (received - end >= uint32_t(add32(mul32(5, dip), kBacklogSlack))) {
            // With dip = 1000, end = 0 and 8200 received, samples 7200 to 8200 move to 2000 to
            // 3000 and the count drops to 3000. Source and target lie more than a window apart, so
            // the copy order does not matter.
            const uint32_t target = end + 3u * uint32_t(dip);
            uint8_t* ring = r.Ring[c];
            for (uint32_t j = 0; j <= uint32_t(dip); ++j) ring[(target - j) & kRingMask] = ring[(received - j) & kRingMask];
            r.PointComData[c] = target;
        }
    } else {
        r.WindowEnd[c] = r.FollowPos[c];
    }
    // Runs last because an intact recorded frame must replace the FollowPos end set above.
    const int frame = g_recordedFrames.captureTarget;
    if (!live && frame > 0 && RecordedFrameIntact(frame, RecordedFrameSpan()))
        r.WindowEnd[c] = g_recordedFrames.framePositions[c][frame];
}

// At zoom 100, points 0 to N + 1 map to end - N - 2 up to end - 1, which is N + 2 samples.
uint32_t RecordedFrameSpan() { return uint32_t(DisplayDipNumber()) + 2; }

}  // namespace norvi
