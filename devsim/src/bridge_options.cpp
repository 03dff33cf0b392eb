/*
 * Parses the bridge's command-line options in two stages. parseBridgeOption is offered one
 * argument at a time and either takes it, reports an error or leaves it for another parser;
 * numbers go through a table of ranges and setters, texts through takeText. finishBridgeOptions
 * then checks the bind address and merges in the device configuration, which has to wait until all
 * arguments have been read.
 */
#include "devsim/bridge_options.h"

#include <functional>
#include <map>

#include "devsim/net_address.h"
#include "devsim/number_text.h"

namespace devsim {
namespace {

// Both bounds are inclusive. The setters narrow the value with a plain cast, so max must fit the
// field it is stored in.
struct NumberOption {
    uint64_t min;
    uint64_t max;
    std::function<void(BridgeProgramOptions&, uint64_t)> set;
};

const std::map<std::string, NumberOption>& numberOptions() {
    using O = BridgeProgramOptions;
    static const std::map<std::string, NumberOption> options{
        {"--data-port", {0, 65535, [](O& o, uint64_t v) { o.config.dataPort = uint16_t(v); }}},
        {"--control-port", {0, 65535, [](O& o, uint64_t v) { o.config.controlPort = uint16_t(v); }}},
        {"--idle", {0, 65535, [](O& o, uint64_t v) { o.config.identity.idleTime = uint16_t(v); }}},
        {"--version-first", {0, 65535, [](O& o, uint64_t v) { o.config.identity.versionFirst = uint16_t(v); }}},
        {"--version-second", {0, 65535, [](O& o, uint64_t v) { o.config.identity.versionSecond = uint16_t(v); }}},
        {"--bit-rate", {kMinLineBitRate, kMaxLineBitRate, [](O& o, uint64_t v) { o.config.line.bitRate = uint32_t(v); }}},
        {"--format", {0, 0xFFFF, [](O& o, uint64_t v) { o.config.line.format = uint16_t(v); }}},
        {"--io", {0, 0xFFFF, [](O& o, uint64_t v) { o.config.line.ioWord = uint16_t(v); }}},
        {"--report-period", {100, 60000, [](O& o, uint64_t v) { o.config.reportPeriodMs = uint32_t(v); }}},
        {"--segment-prefix", {0, 32, [](O& o, uint64_t v) { o.config.segmentPrefix = uint8_t(v); }}},
        {"--drop-data-after", {1, UINT32_MAX, [](O& o, uint64_t v) { o.dropDataAfterMs = uint32_t(v); }}},
    };
    return options;
}

// Returning false lets a caller set the message and fail in a single return statement.
bool fail(std::string* error, std::string text) {
    *error = std::move(text);
    return false;
}

// The options that take a text value; false with an error when the value is bad.
bool takeText(const std::string& name, const std::string& value, BridgeProgramOptions* o, std::string* error) {
    // The last branch takes any name not tested before it. A new text option therefore needs a
    // branch here as well as a place in parseBridgeOption's list, or its value would be read as a
    // broadcast address.
    if (name == "--bind") {
        // Stored unchecked, because whether the address is acceptable depends on --allow-any,
        // which may come later; finishBridgeOptions judges it.
        o->bindText = value;
    } else if (name == "--mac") {
        const auto mac = parseMac(value);
        if (!mac) return fail(error, "--mac wants six hex bytes like 02:5A:45:00:00:01, got '" + value + "'");
        o->config.identity.mac = *mac;
    } else if (name == "--name") {
        // The size counts bytes, so a letter that UTF-8 spells in two bytes uses up two places.
        if (value.size() > kDeviceNameMax) return fail(error, "--name: at most 35 characters, got '" + value + "'");
        o->config.identity.name = value;
    } else if (name == "--bridge-model") {
        if (value.size() > kModelTextMax) return fail(error, "--bridge-model: at most 11 characters, got '" + value + "'");
        o->config.identity.model = value;
    } else {  // --hear-broadcast
        const auto address = parseIpv4(value);
        if (!address) return fail(error, "--hear-broadcast wants an IPv4 address, got '" + value + "'");
        o->config.broadcastAddress = *address;
    }
    return true;
}

}  // namespace

BridgeOptionResult parseBridgeOption(const std::vector<std::string>& args, size_t* i, BridgeProgramOptions* o,
                                     std::string* error) {
    const std::string& a = args[*i];
    // Marks that a bridge option appeared, even when it turns out to be bad; NotMine returns
    // without passing through here.
    const auto result = [&](bool ok) {
        o->given = true;
        return ok ? BridgeOptionResult::Taken : BridgeOptionResult::Error;
    };
    if (a == "--allow-any") {
        o->allowAny = true;
        return result(true);
    }
    if (a == "--quiet-discovery") {
        o->config.answerDiscovery = false;
        return result(true);
    }
    const bool text = a == "--bind" || a == "--mac" || a == "--name" || a == "--bridge-model" || a == "--hear-broadcast";
    const auto number = numberOptions().find(a);
    // Nothing has been changed at this point, neither *i nor the options, so the caller can try
    // the same argument elsewhere.
    if (!text && number == numberOptions().end()) return BridgeOptionResult::NotMine;
    if (*i + 1 >= args.size()) return result(fail(error, a + (text ? " needs a value" : " needs a number")));
    // Leaves *i on the value, so the caller's own step moves on to the next option. Whatever
    // follows is taken as the value, even if it begins with dashes: --name --mac sets the name to
    // "--mac".
    const std::string& v = args[++*i];
    if (text) return result(takeText(a, v, o, error));
    uint64_t n = 0;
    // parseUnsigned checks only the upper bound, so the lower one is tested here: --report-period
    // 50 parses but falls short of 100. The setter runs after both tests, so a rejected number
    // leaves the setting as it was.
    if (!parseUnsigned(v, number->second.max, &n) || n < number->second.min)
        return result(fail(error, a + ": '" + v + "' is not a number from " + std::to_string(number->second.min) +
                                      " to " + std::to_string(number->second.max)));
    number->second.set(*o, n);
    return result(true);
}

// Call it once parsing is over. The configuration is written only after every check has passed, so
// a failure leaves it untouched.
bool finishBridgeOptions(BridgeProgramOptions* o, const DeviceConfig& device, bool familyGiven, std::string* error) {
    if (o->bindText.empty()) return fail(error, "--bridge needs --bind ADDRESS (a loopback address such as 127.0.0.2)");
    const auto address = parseIpv4(o->bindText);
    if (!address) return fail(error, "--bind wants an IPv4 address, got '" + o->bindText + "'");
    // Refused even with --allow-any, since the address is also what discovery replies and the
    // ready line give to hosts. Both values read the same in either byte order, so no conversion
    // is needed.
    if (*address == 0 || *address == 0xFFFFFFFFu)
        return fail(error, "--bind: the bridge needs an address of its own, not " + o->bindText);
    if (!isLoopbackAddress(*address) && !o->allowAny)
        return fail(error, "--bind " + o->bindText + " is not a loopback address (127.0.0.0/8); add --allow-any to mean it");
    o->config.address = *address;
    // The whole device configuration is copied first and then adjusted; in the other order the
    // copy would overwrite the family and the rate.
    o->config.device = device;
    if (!familyGiven) o->config.device.family = Family::Packet;
    // The serial line sets the speed, so a rate already in the device configuration is replaced.
    o->config.device.bitRate = o->config.line.bitRate;
    return true;
}

// The ranges and defaults in this text are typed by hand, not taken from numberOptions() or the
// configuration, so a change there has to be repeated here.
std::string bridgeUsageText() {
    return "Bridge (--bridge): a serial-to-Ethernet bridge with the device on its serial side\n"
           "(packet family unless --family is given). The first output line reads\n"
           "\"bridge A data A:PORT control A:PORT\". SIGUSR1 drops the data connection, SIGUSR2\n"
           "switches answering discovery off and on.\n"
           "  --bridge                   serve the device behind a bridge\n"
           "  --bind ADDRESS             the bridge's address, loopback only (127.0.0.0/8) ...\n"
           "  --allow-any                ... unless this is given too\n"
           "  --data-port P              TCP port of the data channel [0: a free one]\n"
           "  --control-port P           TCP port of the control channel [0: a free one]\n"
           "  --mac XX:XX:XX:XX:XX:XX    MAC address in the discovery reply [02:5A:45:00:00:01]\n"
           "  --name TEXT                device name, at most 35 characters [ZelkBridge]\n"
           "  --bridge-model TEXT        model text, at most 11 characters [Zelk-SE2]\n"
           "  --version-first N          first version number [1]\n"
           "  --version-second N         second version number [6]\n"
           "  --idle N                   idle time in the reply; the host offers 5 and above [10]\n"
           "  --bit-rate B               serial bit rate at start, 50-4000000 [115200]\n"
           "  --format WORD              serial format word at start [0x0003: 8 bits, no parity]\n"
           "  --io WORD                  IO word at start; nibble 0 bit 1 clear = line active [0x000B]\n"
           "  --report-period MS         control reports at least this often, 100-60000 [3000]\n"
           "  --hear-broadcast ADDRESS   also hear discovery broadcasts sent to ADDRESS\n"
           "                             (127.255.255.255 on loopback)\n"
           "  --segment-prefix N         answer broadcasts from this subnet of --bind only [24]\n"
           "  --quiet-discovery          do not answer discovery (until SIGUSR2)\n"
           "  --drop-data-after MS       drop the data connection once, MS after start\n";
}

}  // namespace devsim
