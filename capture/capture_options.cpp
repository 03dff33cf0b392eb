/*
 * Turns the argument list into a CaptureOptions without touching the device or a file.
 * parseCaptureOptions walks the arguments left to right, splits each into name and value, and
 * hands it to readValueOption, which stores the parsed value through the shared Reader. A problem
 * is reported as text in options.error, which ends the walk; nothing is thrown on purpose.
 * checkTogether runs last, because rules between options can be judged only when all of them are
 * read. The small number parsers return an empty optional for text they refuse, and their caller
 * words the message.
 */
#include "capture_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/state/display_tables.h"

namespace capture {
namespace {

constexpr int kLowestTriggerLevel = 1;
constexpr int kHighestTriggerLevel = 251;
constexpr int kHighestPort = 256;
// Must stay within int32_t, since readProbe narrows the parsed factor to that type.
constexpr int32_t kHighestProbe = 1000000;
constexpr double kLongestSearchSeconds = 3600;
constexpr double kLongestRecordingSeconds = 366.0 * 86400;

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so a byte above 127 has to pass
    // through unsigned char first.
    for (char& c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

std::string withoutBlanks(const std::string& text) {
    std::string out;
    // Drops spaces wherever they stand, so "2 s" and "2s" read alike. Tabs are kept and make the
    // later parsing fail.
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// A whole number from..to, the whole text.
std::optional<int64_t> wholeNumber(const std::string& text, int64_t from, int64_t to) {
    // all_of is true for an empty range, so empty text needs its own test. Digits alone pass: a
    // sign, a blank or a decimal point is refused here.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Twelve digits cannot overflow strtoll, so its error reporting need not be looked at. Leading
    // zeros count towards the twelve.
    if (text.size() > 12) return std::nullopt;
    const int64_t v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < from || v > to) return std::nullopt;
    return v;
}

std::optional<double> seconds(const std::string& text, double longest) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // end must have reached the terminator, so "5s" is refused. Writing the test as !(v > 0) also
    // refuses NaN, which v <= 0 would let through; infinity fails against longest.
    if (text.empty() || *end != '\0' || !(v > 0) || v > longest) return std::nullopt;
    return v;
}

// A channel number 1..8 as written, 0-based.
std::optional<int> channelNumber(const std::string& text) {
    const auto n = wholeNumber(text, 1, 8);
    if (!n) return std::nullopt;
    return int(*n - 1);
}

// "N=VALUE": the channel and the value text.
bool channelAssignment(const std::string& text, int& channel, std::string& value) {
    // Splits at the first '='. The outputs are written only on success, so a caller's defaults
    // survive a refusal. The value may come back empty, as with "2=", and is left to the caller's
    // own parser to refuse.
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    const auto c = channelNumber(text.substr(0, eq));
    if (!c) return false;
    channel = *c;
    value = text.substr(eq + 1);
    return true;
}

// State shared by the main loop and the option readers. It holds references, so the argument list
// and the options must outlive it. The index i is the loop's own counter: takeValue advances it
// when an option uses up the following argument.
struct Reader {
    Reader(const std::vector<std::string>& a, CaptureOptions& o) : arguments(a), options(o) {}
    const std::vector<std::string>& arguments;
    CaptureOptions& options;
    size_t i = 0;
    std::string name, value;
    bool hasValue = false;

    void fail(const std::string& text) {
        // Keeps the first message; a later failure in the same option cannot replace it.
        if (options.error.empty()) options.error = text;
    }
    bool takeValue() {
        // With "--name=value" the value is already in place. Otherwise the next argument is taken,
        // and ++i keeps the main loop from reading that argument as an option of its own.
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                fail(name + " needs a value");
                return false;
            }
            value = arguments[++i];
        }
        // Catches both "--out=" and an empty following argument, so the string options can use
        // empty to mean not given.
        if (value.empty()) {
            fail(name + " needs a value");
            return false;
        }
        return true;
    }
    void bad(const std::string& what) { fail(name + " " + what + ", not \"" + value + "\""); }
};

void readChannels(Reader& r) {
    std::vector<int>& channels = r.options.channels;
    // A repeated --channels replaces the earlier list instead of adding to it.
    channels.clear();
    size_t from = 0;
    // The bound is <= so that a trailing comma is noticed: for "1,2," the last round starts at 4,
    // the text's length, reads an empty item and refuses it. For "1,4" the starts are 0 and 2,
    // then 4 ends the loop.
    while (from <= r.value.size()) {
        // find gives npos for the last item; min turns that into the end of the text, which keeps
        // comma + 1 from wrapping to 0 and looping for ever.
        const size_t comma = std::min(r.value.find(',', from), r.value.size());
        const auto c = channelNumber(r.value.substr(from, comma - from));
        if (!c) return r.bad("needs channel numbers 1 to 8 separated by commas");
        if (std::find(channels.begin(), channels.end(), *c) != channels.end())
            return r.bad("names a channel twice");
        channels.push_back(*c);
        from = comma + 1;
    }
    // The order typed has no meaning: "4,1" is stored as 0, 3, the ascending order the header
    // promises.
    std::sort(channels.begin(), channels.end());
}

void readVolts(Reader& r) {
    VoltsOption v;
    std::string text = r.value;
    // Without '=' the whole value is the voltage and v.channel keeps its -1, meaning every
    // recorded channel. With '=' the channel must parse, and text is replaced by the part after
    // it.
    if (text.find('=') != std::string::npos && !channelAssignment(r.value, v.channel, text))
        return r.bad("needs a volts per division (500mV, 2V) or a channel and one (2=500mV)");
    const auto mv = parseMillivolts(text);
    if (!mv) return r.bad("needs a volts per division in whole millivolts, such as 500mV or 2V");
    v.millivolts = *mv;
    // Entries pile up in the order given, and they are applied in that order, so a later one
    // overrides an earlier one for the same channel.
    r.options.volts.push_back(v);
}

void readProbe(Reader& r) {
    ProbeOption p;
    std::string text;
    std::optional<int64_t> factor;
    // factor stays empty whether the channel or the number is at fault, so one message covers
    // both.
    if (channelAssignment(r.value, p.channel, text)) factor = wholeNumber(text, 1, kHighestProbe);
    if (!factor) return r.bad("needs a channel and a whole factor 1 to 1000000 (2=10)");
    p.factor = int32_t(*factor);
    r.options.probes.push_back(p);
}

// Options that take a value; false when the name is none of them.
bool readValueOption(Reader& r) {
    CaptureOptions& o = r.options;
    const std::string& n = r.name;
    // Options stored as plain text share one path: the chain picks the member to fill, and null
    // means the name is not one of them.
    std::string* text = n == "--port-map"        ? &o.portMap
                        : n == "--net-broadcast" ? &o.netBroadcast
                        : n == "--net-local"     ? &o.netLocal
                        : n == "--program-dir"   ? &o.programDir
                        : n == "--out"           ? &o.out
                        : n == "--csv"           ? &o.csv
                        : n == "--convert"       ? &o.convert
                                                 : nullptr;
    if (text) {
        // A missing value has already set the error. The result is still true, since the name was
        // recognised; false would mean an unknown option.
        if (r.takeValue()) *text = r.value;
        return true;
    }
    static const char* const kOthers[] = {"--port",    "--search-seconds", "--timebase", "--channels",
                                          "--volts",   "--probe",          "--trigger",  "--trigger-level",
                                          "--trigger-edge", "--seconds",   "--frames"};
    // Checked before takeValue, so an unknown name does not swallow the argument after it. An
    // option that needs parsing must be listed here and also have a branch below; listed alone, it
    // would be accepted and do nothing.
    if (std::find_if(std::begin(kOthers), std::end(kOthers), [&](const char* k) { return n == k; }) ==
        std::end(kOthers))
        return false;
    if (!r.takeValue()) return true;
    const std::string& v = r.value;
    if (n == "--port") {
        if (const auto p = wholeNumber(v, 1, kHighestPort)) o.port = int(*p);
        else r.bad("needs a COM port number 1 to 256");
    } else if (n == "--search-seconds") {
        if (const auto s = seconds(v, kLongestSearchSeconds)) o.searchSeconds = *s;
        else r.bad("needs a number of seconds above 0, at most 3600");
    } else if (n == "--timebase") {
        // The parsed optional is stored directly; if it is empty, the error set next stops the run
        // before it could pass for "not given".
        o.timebase = parseTimebase(v);
        if (!o.timebase) r.bad("needs one of the program's time bases, such as 1ms, 500us, 2s");
    } else if (n == "--channels") {
        readChannels(r);
    } else if (n == "--volts") {
        readVolts(r);
    } else if (n == "--probe") {
        readProbe(r);
    } else if (n == "--trigger") {
        o.trigger = channelNumber(v);
        if (!o.trigger) r.bad("needs a channel number 1 to 8");
    } else if (n == "--trigger-level") {
        // reset lets a later "auto" undo an earlier number, since an empty level means automatic.
        if (lower(v) == "auto") o.triggerLevel.reset();
        else if (const auto level = wholeNumber(v, kLowestTriggerLevel, kHighestTriggerLevel)) o.triggerLevel = int(*level);
        else r.bad("needs a sample code 1 to 251 or auto");
    } else if (n == "--trigger-edge") {
        if (lower(v) == "rising") o.risingEdge = true;
        else if (lower(v) == "falling") o.risingEdge = false;
        else r.bad("needs rising or falling");
    } else if (n == "--seconds") {
        if (const auto s = seconds(v, kLongestRecordingSeconds)) o.seconds = *s;
        else r.bad("needs a number of seconds above 0");
    } else if (n == "--frames") {
        if (const auto k = wholeNumber(v, 1, 100000000)) o.frames = uint64_t(*k);
        else r.bad("needs a number of frames 1 to 100000000");
    }
    return true;
}

bool given(const std::vector<std::string>& arguments, const std::string& option) {
    // Looks at the raw arguments because some fields cannot show they were set: "--trigger-edge
    // rising" leaves risingEdge at its default. Requiring "=" after the name keeps "--trigger"
    // from matching "--trigger-level=100".
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const std::string& a) { return a == option || a.rfind(option + "=", 0) == 0; });
}

void checkTogether(const std::vector<std::string>& arguments, CaptureOptions& o) {
    // An earlier error is kept, and a request for help or the version needs no complete set of
    // options.
    if (!o.error.empty() || o.help || o.version) return;
    if (!o.convert.empty()) {
        static const char* const kDeviceOptions[] = {
            "--port-map", "--net-broadcast", "--net-local", "--port",  "--search-seconds", "--timebase",
            "--channels", "--volts",         "--trigger",   "--trigger-level", "--trigger-edge",
            "--seconds",  "--frames",        "--out"};
        // The loop does not stop at a match, so with several device options the message names the
        // one latest in the table: --port with --out reports --out.
        for (const char* option : kDeviceOptions)
            if (given(arguments, option)) o.error = std::string("--convert takes only --csv, --program-dir and --probe, not ") + option;
        if (o.error.empty() && o.csv.empty()) o.error = "--convert needs --csv OUT.csv";
        return;
    }
    // The first rule broken gives the message. Zero can stand for "not given" because the parsers
    // refuse 0 for both limits. A missing time base counts as the first untriggered one, so
    // --trigger demands an explicit --timebase: "--trigger 1 --frames 5 --csv a.csv" is refused
    // until, say, --timebase 1ms is added.
    if (o.seconds == 0 && o.frames == 0) o.error = "say how long to record: --seconds N or --frames K";
    else if (o.out.empty() && o.csv.empty()) o.error = "say where to write: --out FILE.osc and/or --csv FILE";
    else if (o.frames != 0 && !o.trigger) o.error = "--frames counts triggered frames: it needs --trigger";
    else if (!o.trigger && (given(arguments, "--trigger-level") || given(arguments, "--trigger-edge")))
        o.error = "--trigger-level and --trigger-edge need --trigger";
    else if (o.trigger && o.timebase.value_or(norvi::kFirstUntriggeredTimebase) >= norvi::kFirstUntriggeredTimebase)
        o.error = "triggering needs a --timebase below 100ms per division";
    else if (!o.out.empty() && o.out == o.csv)
        o.error = "--out and --csv name the same file";
}

}  // namespace

std::optional<int> parseTimebase(const std::string& text) {
    // Blanks and case go first, so "1 mS" becomes "1ms". An upper-case M therefore means milli as
    // well.
    const std::string t = lower(withoutBlanks(text));
    size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    // The cap keeps the product below in range: 1000000000 times 1000000000 ns is 10^18, which
    // int64_t holds.
    const auto number = wholeNumber(t.substr(0, digits), 1, 1000000000);
    const std::string unit = t.substr(digits);
    int64_t perUnit = 0;
    // perUnit stays 0 for an unknown or missing unit. The two-byte spelling is the micro sign in
    // UTF-8.
    if (unit == "ns") perUnit = 1;
    else if (unit == "us" || unit == "\xc2\xb5s") perUnit = 1000;
    else if (unit == "ms") perUnit = 1000000;
    else if (unit == "s") perUnit = 1000000000;
    if (!number || perUnit == 0) return std::nullopt;
    // Compares in nanoseconds, so the spelling does not matter: "1000us" and "1ms" both give
    // 1000000 and find the same index. A time between two steps is refused, not rounded.
    for (int i = 0; i <= norvi::kHighestTimebase; ++i)
        if (norvi::timebaseNs(i) == *number * perUnit) return i;
    return std::nullopt;
}

std::optional<int64_t> parseMillivolts(const std::string& text) {
    const std::string t = lower(withoutBlanks(text));
    // More than two characters are required so that a digit can precede the unit. A bare "mv"
    // falls through to the volts case, leaves "m" as its number and is refused there.
    const bool milli = t.size() > 2 && t.compare(t.size() - 2, 2, "mv") == 0;
    if (!milli && (t.size() < 2 || t.back() != 'v')) return std::nullopt;
    const std::string number = t.substr(0, t.size() - (milli ? 2 : 1));
    const size_t point = number.find('.');
    const std::string whole = number.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    // A decimal point is accepted in volts only; "1.5mV" could not be a whole millivolt.
    if (milli && point != std::string::npos) return std::nullopt;
    // The limit is on the digits written, so "0.5000V" is refused although its value is a whole
    // number of millivolts.
    if (fraction.size() > 3) return std::nullopt;
    // Allows ".5V" by reading the missing whole part as 0, while "." alone stays empty and fails.
    // The cap leaves ample room for the multiplication by 1000.
    const auto w = wholeNumber(whole.empty() && !fraction.empty() ? "0" : whole, 0, 100000000);
    if (!w) return std::nullopt;
    int64_t mv = *w;
    if (!milli) {
        // Padding on the right turns the fraction into millivolts: "5" becomes "500" and "05"
        // becomes "050", so 2.05V gives 2 * 1000 + 50 = 2050.
        fraction.resize(3, '0');
        const auto f = wholeNumber(fraction, 0, 999);
        if (!f) return std::nullopt;
        mv = mv * 1000 + *f;
    }
    if (mv <= 0) return std::nullopt;
    return mv;
}

CaptureOptions parseCaptureOptions(const std::vector<std::string>& arguments) {
    CaptureOptions options;
    Reader r(arguments, options);
    // Uses the reader's index rather than a local one, since takeValue may step over a value. The
    // loop ends at the first error, leaving the later arguments unread.
    for (r.i = 0; r.i < arguments.size() && options.error.empty(); ++r.i) {
        r.name = arguments[r.i];
        r.value.clear();
        r.hasValue = false;
        // Splits at the first '=', so "--probe=2=10" gives the name "--probe" and the value
        // "2=10". Arguments without the leading "--" are left whole.
        if (const size_t eq = r.name.find('='); r.name.rfind("--", 0) == 0 && eq != std::string::npos) {
            r.value = r.name.substr(eq + 1);
            r.name.resize(eq);
            r.hasValue = true;
        }
        // Neither help nor version ends the loop: an unknown option after --help is still reported
        // as an error.
        if (r.name == "--help" || r.name == "-h") options.help = true;
        else if (r.name == "--version") options.version = true;
        else if (!readValueOption(r)) r.fail("unknown option " + arguments[r.i]);
    }
    checkTogether(arguments, options);
    return options;
}

// The ranges, defaults and status numbers in this text are typed by hand. They repeat the limits
// at the top, the 18 seconds of kProgramSearchSeconds and the exit statuses, so a change to one of
// those has to be made here too.
std::string captureHelp() {
    return "Usage: norvi-capture [options] (--seconds N | --frames K) [--out FILE.osc] [--csv FILE.csv]\n"
           "       norvi-capture --convert FILE.osc --csv OUT.csv [--program-dir DIR] [--probe N=F]\n"
           "Records a Zelk device without a display, the way NorviOscillograph finds and sets it up.\n"
           "\n"
           "Finding the device (as the program does: the serial ports, then bridges on the network):\n"
           "  --port-map MAP         COM port numbers to devices, e.g. 1=/dev/ttyUSB0,3=/dev/pts/7\n"
           "                         (sets NORVI_PORT_MAP; only these ports exist)\n"
           "  --net-broadcast ADDR   bridge discovery target (sets NORVI_NET_BROADCAST)\n"
           "  --net-local ADDR       local address for the bridges (sets NORVI_NET_LOCAL)\n"
           "  --port N               only COM port N (1 to 256), and no bridge\n"
           "  --search-seconds S     give up after S seconds without a device (default 18,\n"
           "                         the program's search window)\n"
           "  --program-dir DIR      the program's directory: its model settings (custom channel\n"
           "                         titles, units and scaling) and remembered ports (default: the\n"
           "                         current directory); the tool never writes there\n"
           "\n"
           "Setting the device up (values are the program's own steps):\n"
           "  --timebase T           time per division: 1ns to 10800s in the program's steps, e.g.\n"
           "                         10ms, 500us, 2s (default 100ms)\n"
           "  --channels LIST        channels to record, e.g. 1,2,4 (default 1,2)\n"
           "  --volts [N=]V          volts per division of channel N, or of every recorded channel,\n"
           "                         as the program's panel shows it (with the volts multiple and the\n"
           "                         probe factor), e.g. 2=500mV or 1V; one of the model's steps;\n"
           "                         may be repeated\n"
           "  --probe N=F            probe factor F of channel N (default 1)\n"
           "  --trigger N            trigger on channel N (shown and recorded; time bases below\n"
           "                         100ms per division): the recording is then triggered frames\n"
           "  --trigger-level CODE   trigger level as a sample code 1 to 251, or auto: the channel's\n"
           "                         running mean once its samples flow (default auto)\n"
           "  --trigger-edge E       rising or falling (default rising)\n"
           "\n"
           "Recording (at least one limit and one output):\n"
           "  --seconds N            record for N seconds (a device that reports sampling in frames,\n"
           "                         not in real time, is recorded frame by frame too)\n"
           "  --frames K             stop after K triggered frames (needs --trigger)\n"
           "  --out FILE.osc         write a capture file NorviOscillograph opens (it holds the last\n"
           "                         8,388,608 samples of each channel)\n"
           "  --csv FILE.csv         write the recording as CSV: a header row, then one row per\n"
           "                         sample: [frame,] time in seconds from the first sample (of the\n"
           "                         frame), one column per channel in volts, in a custom channel's\n"
           "                         unit through its conversion, or a digital channel's lane bits\n"
           "\n"
           "Converting:\n"
           "  --convert FILE.osc     write the samples of a capture file to --csv (every sample it\n"
           "                         holds, as one continuous recording); --probe and --program-dir\n"
           "                         apply as above\n"
           "\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "Progress (elapsed time, bytes, frames) goes to stderr when it is a terminal.\n"
           "Files are replaced whole, only once they are complete.\n"
           "SIGINT or SIGTERM ends the recording early; its files are written (status 0).\n"
           "Exit status: 0 done, 1 no device found, 2 bad options, 3 device lost (the files then\n"
           "hold what was recorded before), 4 a file could not be read or written.\n";
}

}  // namespace capture
