/*
 * Carries the parsed options into the link library's global state, once the device is identified
 * and its channel count and volts steps are known. ApplyDeviceSettings first checks every channel
 * number against the device, then writes the shown channels, time base, probe factors, volts and
 * trigger in that order. An empty string means success; other text is the reason for a refusal. A
 * refused voltage returns midway, with the settings written before it still in place.
 */
#include "device_settings.h"

#include <algorithm>

#include "common/relaxed.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace capture {
namespace {

using norvi::g_drives;

constexpr int kLowestMillivolts = 2;  // the volts steps of a model without a volts table start here
constexpr uint8_t kRisingEdge = 255;

std::string channelName(int c) { return "CH" + std::to_string(c + 1); }

std::string voltsText(int64_t mv) {
    // Volts are used when two decimals suffice: 1250 becomes "1.25V", while 1255 stays "1255mV".
    if (mv < 1000 || mv % 10 != 0) return std::to_string(mv) + "mV";
    std::string v = std::to_string(mv / 1000);
    if (const int64_t rest = mv % 1000) {
        // Adding 1000 and cutting the first digit keeps leading zeros: for 2050 the rest 50
        // becomes "1050", then "050", and trimming leaves "2.05V".
        std::string digits = std::to_string(1000 + rest).substr(1);
        while (digits.back() == '0') digits.pop_back();
        v += "." + digits;
    }
    return v + "V";
}

// HeightExtent for `wanted` mV per division as the panel shows it, by the model's steps.
std::string setVolts(int c, int64_t wanted) {
    if (g_drives.DigitalChannel[c] != 0) return channelName(c) + " is a digital channel: it has no volts per division";
    if (loadRelaxed(g_drives.FixedRange) != 0) return "the device's ranges are fixed: --volts cannot change them";
    // What the panel shows for one millivolt of the device's own step. With a multiple of 1 and a
    // probe factor of 10, a 500 mV step is shown as 5V, so the wanted value is compared in shown
    // units.
    const int64_t shownPerMv = int64_t(norvi::VoltsMultiple()) * norvi::ProbeFactorOf(c);
    if (norvi::g_display.voltsIndexed) {
        const int highest = std::clamp<int32_t>(norvi::voltsTable.highestIndex, 0, norvi::kVoltsTableRoom - 1);
        std::string steps;
        // Steps count from index 1; entry 0 is not offered. The steps passed over are collected
        // for the message in case none matches.
        for (int i = 1; i <= highest; ++i) {
            const int64_t shown = norvi::VoltsValue(i) * shownPerMv;
            if (shown == wanted) {
                // For a model with a volts table HeightExtent holds the table index; in the other
                // case below it holds millivolts.
                g_drives.HeightExtent[c] = i;
                return "";
            }
            steps += (steps.empty() ? "" : ", ") + voltsText(shown);
        }
        return channelName(c) + " has no step of " + voltsText(wanted) + " per division; its steps are " + steps;
    }
    const int64_t highest = loadRelaxed(g_drives.VoltsSpec);
    // The wanted value must divide evenly: at 10 shown per millivolt, 500 gives 50, while 505 is
    // refused.
    if (wanted % shownPerMv != 0 || wanted / shownPerMv < kLowestMillivolts || wanted / shownPerMv > highest)
        return channelName(c) + " takes " + voltsText(kLowestMillivolts * shownPerMv) + " to " +
               voltsText(highest * shownPerMv) + " per division in steps of " + voltsText(shownPerMv) + ", not " +
               voltsText(wanted);
    g_drives.HeightExtent[c] = int32_t(wanted / shownPerMv);
    return "";
}

void setTrigger(const CaptureOptions& options) {
    // Clears every channel first, so at most one trigger is enabled afterwards.
    for (int32_t& enable : g_drives.TriggerEnable) enable = 0;
    if (!options.trigger) return;
    const int t = *options.trigger;
    g_drives.TriggerChannel = t;
    g_drives.TriggerEnable[t] = 1;
    g_drives.TriggerEdge[t] = options.risingEdge ? kRisingEdge : 0;
    // A digital channel takes its level from its bit, bit 3 giving 8, and ignores --trigger-level.
    if (g_drives.DigitalChannel[t] != 0) {
        // A digital channel triggers on its named bit, as the program keeps it.
        g_drives.TriggerLevel[t] = uint8_t(1u << (g_drives.DigitalBit[t] & 7));
        g_drives.AutoLevelPending = 0;
    } else if (options.triggerLevel) {
        g_drives.TriggerLevel[t] = uint8_t(*options.triggerLevel);
        g_drives.AutoLevelPending = 0;
    } else {
        g_drives.AutoLevelPending = 1;  // the running mean, taken once samples flow (recorder.h)
    }
}

}  // namespace

std::vector<int> RecordedChannels(const CaptureOptions& options) {
    // The list is never empty, which ApplyDeviceSettings relies on when it takes the front as
    // current channel.
    std::vector<int> channels = options.channels.empty() ? std::vector<int>{0, 1} : options.channels;
    if (options.trigger && std::find(channels.begin(), channels.end(), *options.trigger) == channels.end())
        channels.push_back(*options.trigger);
    std::sort(channels.begin(), channels.end());
    return channels;
}

std::string ApplyDeviceSettings(const CaptureOptions& options) {
    const int count = std::clamp<int32_t>(g_drives.ChannelCount, 1, kMaxChannels);
    const std::vector<int> channels = RecordedChannels(options);
    // Covers the default pair too: a one-channel device without --channels is refused for CH2.
    for (int c : channels)
        if (c >= count)
            return "the device has " + std::to_string(count) + " channel" + (count == 1 ? "" : "s") + ": there is no " +
                   channelName(c);
    for (const ProbeOption& p : options.probes)
        if (p.channel >= count) return "--probe: the device has no " + channelName(p.channel);
    // A channel of -1 passes, as it stands for every recorded channel.
    for (const VoltsOption& v : options.volts)
        if (v.channel >= count) return "--volts: the device has no " + channelName(v.channel);

    // Runs over all slots, not just the device's channels, so any left shown before are switched
    // off.
    for (int c = 0; c < kChannelSlots; ++c)
        g_drives.ChannelShown[c] = std::find(channels.begin(), channels.end(), c) != channels.end() ? -1 : 0;
    g_drives.CurrentChannel = channels.front();
    if (options.timebase) {
        g_drives.TimeSizeAdj = uint8_t(*options.timebase);
        g_drives.TimeSizeOnLock = uint8_t(*options.timebase);
    }
    // Must precede the volts, whose steps are computed with the probe factor.
    for (const ProbeOption& p : options.probes) norvi::g_settings.probeFactor[p.channel] = p.factor;
    for (const VoltsOption& v : options.volts) {
        const std::vector<int> targets = v.channel >= 0 ? std::vector<int>{v.channel} : channels;
        for (int c : targets)
            if (std::string why = setVolts(c, v.millivolts); !why.empty()) return "--volts: " + why;
    }
    setTrigger(options);
    return "";
}

}  // namespace capture
