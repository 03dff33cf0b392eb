/*
 * Turns the command line into ProgramOptions and supplies the usage and model-list texts.
 * parseOptions goes through the arguments once, storing values as it meets them; checks that
 * involve several options wait until the loop has ended, so their order on the command line does
 * not matter. Plain numbers are handled by a table of ranges and setters, and names not known here
 * are offered to parseBridgeOption. The first error ends the parse.
 */
#include "devsim/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "devsim/number_text.h"

namespace devsim {
namespace {

// CH=KIND[:FREQ_HZ[:AMPLITUDE_MV]], CH counted from 1.
bool parseSignal(const std::string& text, DeviceConfig* config, std::string* error) {
    // A text without '=' is refused before substr uses the position. Zero needs its own test
    // because channels count from 1. Whether the chosen model has the channel is checked at the
    // end of parseOptions, since --model may still follow.
    const size_t eq = text.find('=');
    uint64_t ch = 0;
    if (eq == std::string::npos || !parseUnsigned(text.substr(0, eq), kMaxDeviceChannels, &ch) || ch == 0) {
        *error = "--signal wants CH=KIND[:FREQ_HZ[:AMPLITUDE_MV]] with CH 1 to 8, got '" + text + "'";
        return false;
    }
    std::vector<std::string> parts;
    size_t from = eq + 1;
    // Splits at each colon and keeps empty parts: "sine:50:200" gives three parts, while "sine:"
    // gives an empty second one that the frequency check refuses.
    for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        parts.push_back(text.substr(from, colon - from));
    parts.push_back(text.substr(from));
    const auto kind = signalKindFromName(parts[0]);
    if (!kind || parts.size() > 3) {
        *error = "--signal: unknown kind in '" + text + "' (sine, square, triangle, noise, count)";
        return false;
    }
    // Starts from the channel's defaults, chosen by whether the kind is Count, so a frequency or
    // amplitude left out keeps its default value.
    SignalSpec wave = defaultSignal(static_cast<int>(ch - 1), *kind == SignalKind::Count);
    wave.kind = *kind;
    if (parts.size() > 1) {
        char* end = nullptr;
        const double hz = std::strtod(parts[1].c_str(), &end);
        // Written as !(hz > 0) so that NaN, which strtod accepts, is refused as well. Infinity
        // fails the upper limit, and *end catches text after the number.
        if (parts[1].empty() || *end != '\0' || !(hz > 0) || hz > 1e9) {
            *error = "--signal: frequency must be above 0 and at most 1e9 Hz in '" + text + "'";
            return false;
        }
        // The frequency is kept in thousandths of a hertz, so 0.5 becomes 500. The limit of 1e9
        // keeps the product well within 64 bits.
        wave.frequencyMilliHz = static_cast<uint64_t>(std::llround(hz * 1000));
        // A tiny frequency such as 0.0001 rounds to 0 and is raised to 1, so an accepted frequency
        // is never stored as zero.
        if (wave.frequencyMilliHz == 0) wave.frequencyMilliHz = 1;
    }
    if (parts.size() > 2) {
        uint64_t mv = 0;
        if (!parseUnsigned(parts[2], 1000000, &mv)) {
            *error = "--signal: amplitude must be 0 to 1000000 mV in '" + text + "'";
            return false;
        }
        wave.amplitudeMv = static_cast<uint32_t>(mv);
    }
    // Stored only after every part has passed. A later --signal for the same channel replaces this
    // one.
    config->signals[ch - 1] = wave;
    return true;
}

// One numeric option: both limits are inclusive, and set receives a value already checked against
// them. max must also fit the type that set casts to, as 2047 fits uint16_t and 255 fits uint8_t,
// or the cast would cut the value silently.
struct NumberOption {
    uint64_t min;
    uint64_t max;
    std::function<void(ProgramOptions&, uint64_t)> set;
};

const std::map<std::string, NumberOption>& numberOptions() {
    // Built on the first call and kept for the rest of the run, so the iterators parseOptions gets
    // from it stay valid between calls.
    static const std::map<std::string, NumberOption> options{
        {"--samples-per-screen", {1, 2047, [](ProgramOptions& o, uint64_t v) { o.device.samplesPerScreen = uint16_t(v); }}},
        {"--level-scale", {0, 255, [](ProgramOptions& o, uint64_t v) { o.device.levelScaleMask = uint8_t(v); }}},
        {"--seed", {0, UINT64_MAX, [](ProgramOptions& o, uint64_t v) { o.device.seed = v; }}},
        {"--status-period", {10, 1000, [](ProgramOptions& o, uint64_t v) { o.device.statusPeriodMs = uint32_t(v); }}},
        {"--idle-timeout", {100, 3600000, [](ProgramOptions& o, uint64_t v) { o.device.idleTimeoutMs = uint32_t(v); }}},
        {"--baud", {50, 4000000, [](ProgramOptions& o, uint64_t v) { o.baud = uint32_t(v); }}},
        {"--line-rate", {50, 4000000, [](ProgramOptions& o, uint64_t v) { o.device.lineRate = uint32_t(v); }}},
        {"--corrupt-every", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.device.faults.corruptEvery = uint32_t(v); }}},
        {"--drop-every", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.device.faults.dropEvery = uint32_t(v); }}},
        {"--stall-after", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.device.faults.stallAfterMs = uint32_t(v); }}},
        {"--stall-for", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.device.faults.stallForMs = uint32_t(v); }}},
        {"--junk-before-reply", {1, 4096, [](ProgramOptions& o, uint64_t v) { o.device.faults.junkBeforeReply = uint32_t(v); }}},
        {"--hangup-after", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.hangupAfterMs = uint32_t(v); }}},
        {"--close-after", {1, UINT32_MAX, [](ProgramOptions& o, uint64_t v) { o.closeAfterMs = uint32_t(v); }}},
        {"--report-every", {100, 3600000, [](ProgramOptions& o, uint64_t v) { o.reportEveryMs = uint32_t(v); }}},
    };
    return options;
}

// Starts a fresh result, so options gathered before the error are not handed on.
ParseResult fail(std::string error) {
    ParseResult r;
    r.error = std::move(error);
    return r;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    ProgramOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It does not look at the text: "--model --pty" looks for a model
        // named "--pty". With no argument left it returns false and i stays.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--list-models") {
            o.listModels = true;
        } else if (a == "--pty") {
            // Repeating the same endpoint is accepted; naming a second, different one is an error.
            if (o.endpoint != ProgramOptions::Endpoint::None && o.endpoint != ProgramOptions::Endpoint::Pty)
                return fail("--pty, --port and --bridge exclude each other");
            o.endpoint = ProgramOptions::Endpoint::Pty;
        } else if (a == "--port") {
            if (o.endpoint != ProgramOptions::Endpoint::None && o.endpoint != ProgramOptions::Endpoint::Port)
                return fail("--pty, --port and --bridge exclude each other");
            if (!value(&v) || v.empty()) return fail("--port needs a tty path");
            o.endpoint = ProgramOptions::Endpoint::Port;
            o.portPath = v;
        } else if (a == "--link") {
            if (!value(&v) || v.empty() || v[0] != '/') return fail("--link needs an absolute path");
            o.linkPath = v;
        } else if (a == "--bridge") {
            if (o.endpoint != ProgramOptions::Endpoint::None && o.endpoint != ProgramOptions::Endpoint::Bridge)
                return fail("--pty, --port and --bridge exclude each other");
            o.endpoint = ProgramOptions::Endpoint::Bridge;
        } else if (a == "--family") {
            if (!value(&v)) return fail("--family needs stream, block or packet");
            const auto f = familyFromName(v);
            if (!f) return fail("--family: unknown family '" + v + "' (stream, block, packet)");
            o.device.family = *f;
            // Noted separately because the family value alone cannot show whether the user chose
            // it; finishBridgeOptions is given this flag.
            o.familyGiven = true;
        } else if (a == "--model") {
            if (!value(&v)) return fail("--model needs a model name (see --list-models)");
            const ModelInfo* m = findModel(v);
            if (!m) return fail("--model: unknown model '" + v + "' (see --list-models)");
            o.device.model = m;
        } else if (a == "--signal") {
            if (!value(&v)) return fail("--signal needs CH=KIND[:FREQ_HZ[:AMPLITUDE_MV]]");
            // The message lands in r.error, and fail copies it into the new result.
            if (!parseSignal(v, &o.device, &r.error)) return fail(r.error);
        } else if (a == "--wrong-answer") {
            o.device.faults.wrongAnswer = true;
        } else if (a == "--chatter") {
            o.device.faults.chatter = true;
        } else if (auto it = numberOptions().find(a); it != numberOptions().end()) {
            uint64_t n = 0;
            if (!value(&v)) return fail(a + " needs a number");
            // parseUnsigned is given the upper limit, and the lower one is tested here: --baud 49
            // fails because its minimum is 50.
            if (!parseUnsigned(v, it->second.max, &n) || n < it->second.min)
                return fail(a + ": '" + v + "' is not a number from " + std::to_string(it->second.min) + " to " +
                            std::to_string(it->second.max));
            it->second.set(o, n);
        } else if (const auto taken = parseBridgeOption(args, &i, &o.bridge, &r.error);
                   taken != BridgeOptionResult::NotMine) {
            // The option was recognised by parseBridgeOption, which gets the address of i so that
            // it can step over a value it uses. Without an error the loop simply goes on.
            if (taken == BridgeOptionResult::Error) return fail(r.error);
        } else {
            return fail("unknown option '" + a + "' (see --help)");
        }
    }
    // These requests need no endpoint, and bridge options beside them are accepted without
    // --bridge.
    const bool answersOnly = o.help || o.listModels || o.version;  // prints and ends
    if (!answersOnly && o.endpoint == ProgramOptions::Endpoint::None)
        return fail("say where to serve: --pty or --port PATH, or --bridge --bind ADDRESS");
    // Runs after the loop, when the model is final: "--signal 5=sine --model Zelk-21" fails here
    // because that model has two channels. c counts from 0, so the message adds one.
    for (int c = 0; c < kMaxDeviceChannels; ++c)
        if (o.device.signals[c] && c >= o.device.model->channels)
            return fail("--signal: channel " + std::to_string(c + 1) + " does not exist on " +
                        std::string(o.device.model->name));
    if (!o.linkPath.empty() && o.endpoint != ProgramOptions::Endpoint::Pty) return fail("--link needs --pty");
    // Copied after the loop so that the last --baud counts, and before finishBridgeOptions, which
    // is passed the device settings.
    o.device.bitRate = o.baud;
    if (o.endpoint == ProgramOptions::Endpoint::Bridge) {
        // 0 stands for not given, since the option table accepts nothing below 1.
        if (o.hangupAfterMs != 0) return fail("--hangup-after needs --pty");
        if (!finishBridgeOptions(&o.bridge, o.device, o.familyGiven, &r.error)) return fail(r.error);
    } else if (o.bridge.given && !answersOnly) {
        return fail("the bridge options need --bridge");
    }
    // Set on this path alone, after all checks have passed.
    r.ok = true;
    return r;
}

// The ranges, defaults and model names here are typed by hand and do not follow the tables.
// Changing a limit in numberOptions, such as 1 to 2047 for --samples-per-screen, or adding a model
// means changing this text too.
std::string usageText() {
    return "Usage: zelk-devsim (--pty | --port PATH | --bridge --bind ADDRESS) [options]\n"
           "Plays an acquisition device of the stream, block or packet family, on a tty or\n"
           "behind a simulated serial-to-Ethernet bridge.\n"
           "\n"
           "Where:\n"
           "  --pty                      create a pseudo-terminal; its slave path is the first output line\n"
           "  --link PATH                with --pty: make PATH a symbolic link to the terminal that leads\n"
           "                             nowhere once zelk-devsim has ended; PATH is then the first line\n"
           "  --port PATH                serve an existing tty instead (configured raw at --baud)\n"
           "  --baud RATE                bit rate of --port, and of the pty until the host sets one [2000000]\n"
           "  --line-rate RATE           understand the host only while the line runs at RATE [any]\n"
           "\n"
           "Device:\n"
           "  --family stream|block|packet   [stream]\n"
           "  --model NAME               Zelk-52A, Zelk-81, Zelk-53, Zelk-21, Zelk-43B [Zelk-52A]\n"
           "  --list-models              print the model table and end\n"
           "  --signal CH=KIND[:FREQ_HZ[:AMPLITUDE_MV]]\n"
           "                             channel CH (1-8): sine, square, triangle, noise or count\n"
           "                             (count: a 7-bit logic pattern stepping at 2 x FREQ_HZ)\n"
           "  --samples-per-screen D     samples per channel and screen, 1-2047 [1600]\n"
           "  --level-scale MASK         channels reported in the alternate level scale [0]\n"
           "  --seed N                   seed of the noise signal [0]\n"
           "  --status-period MS         status replies at least this often, 10-1000 [60]\n"
           "  --idle-timeout MS          stop streaming after this long without a request [5000]\n"
           "\n"
           "Faults:\n"
           "  --corrupt-every N          every Nth status reply, block or packet header fails its check\n"
           "  --drop-every N             every Nth byte sent is lost\n"
           "  --stall-after MS           fall silent MS after streaming began ...\n"
           "  --stall-for MS             ... for MS (default: for good)\n"
           "  --wrong-answer             identification replies carry a wrong answer\n"
           "  --junk-before-reply N      send N bytes before every identification reply\n"
           "  --chatter                  send bytes unasked until the host's first frame\n"
           "  --hangup-after MS          hang the pseudo-terminal up once, MS after start (it stays usable)\n"
           "  --close-after MS           close the port and end, MS after start\n"
           "                             (SIGUSR1 hangs up at once; SIGTERM and SIGINT end cleanly)\n"
           "  --report-every MS          print the device's counters on stderr every MS, as a line\n"
           "                             \"zelk-devsim: counters: ...\" (soak runs watch them)\n"
           "\n" +
           bridgeUsageText() +
           "\n"
           "  --version                  print the version and end\n"
           "  --help                     this text\n";
}

// Lists the rows of the model table in their order, so a new model shows up here by itself. The
// header's column widths are matched by hand to the format below.
std::string modelListText() {
    std::string text = "name      ch code letter suffix  W     A     B     digital\n";
    size_t count = 0;
    const ModelInfo* m = models(&count);
    for (size_t i = 0; i < count; ++i) {
        // deviceNameOf fills ten characters without a NUL, so the eleventh, zeroed here, ends the
        // text.
        char name[11] = {};
        deviceNameOf(m[i], name);
        char line[128];
        // The name is copied into a std::string because %s needs a closing NUL; that temporary
        // lives until the call is over. A suffix of 0 is printed as a space, since a NUL inside
        // the line would end it early when it is appended to text.
        std::snprintf(line, sizeof line, "%-9s %2u 0x%02X '%c'    '%c'     0x%02X  0x%02X  0x%02X  %u   \"%s\"\n",
                      std::string(m[i].name).c_str(), m[i].channels, m[i].modelCode, m[i].letter,
                      m[i].suffix == 0 ? ' ' : m[i].suffix, m[i].capability, m[i].flags, m[i].scale,
                      m[i].digitalInputs, name);
        text += line;
    }
    return text;
}

}  // namespace devsim
