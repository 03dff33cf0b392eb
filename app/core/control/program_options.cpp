/*
 * Turns the argument list into a ProgramOptions and hands the link settings on as environment
 * variables. The parser walks the list once, splits each argument at '=' and tries the flags, the
 * capture file, --quit-after and last the table of text options. The first error ends the walk and
 * stays in options.error beside the fields read so far, so callers check it before using the rest.
 * exportLinkEnvironment must run before the link libraries read their variables.
 */
#include "core/control/program_options.h"

#include <cstdlib>

#include "core/state/program_globals.h"

namespace norvi {
namespace {

// The member pointer says which field receives the value, so a new text option needs just a row in
// kTextOptions and a line in the help.
struct Option {
    const char* name;
    std::string ProgramOptions::*text;
    bool mayBeEmpty = false;
};

constexpr Option kTextOptions[] = {
    {"--program-dir", &ProgramOptions::programDir},
    {"--port-map", &ProgramOptions::portMap, true},  // empty: no serial ports, as NORVI_PORT_MAP=
    {"--net-broadcast", &ProgramOptions::netBroadcast},
    {"--net-local", &ProgramOptions::netLocal},
    {"--screenshot", &ProgramOptions::screenshot},
};

// The whole text must be a number: "1.5" passes, while "5s" fails because strtod stops at the s.
// Writing the test as !(value > 0) also refuses NaN, and the one-year limit refuses infinity. On
// failure seconds keeps its old value.
bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0) || value > 86400 * 365) return false;
    seconds = value;
    return true;
}

}  // namespace

std::string programOptionsHelp() {
    return "Usage: NorviOscillograph [options] [FILE.osc]\n"
           "  FILE.osc               open this capture once the start-up is over\n"
           "  --program-dir DIR      keep settings, port index and captures in DIR\n"
           "                         (default: the current directory)\n"
           "  --user-dir             keep them in $XDG_DATA_HOME/NorviOscillograph\n"
           "                         (~/.local/share/NorviOscillograph), made when missing\n"
           "  --port-map MAP         COM port numbers to devices, e.g. 1=/dev/pts/3,5=/dev/ttyUSB0\n"
           "                         (sets NORVI_PORT_MAP; only these ports exist, none\n"
           "                         with an empty MAP)\n"
           "  --net-broadcast ADDR   bridge discovery target (sets NORVI_NET_BROADCAST)\n"
           "  --net-local ADDR       local address for the bridges (sets NORVI_NET_LOCAL)\n"
           "  --screenshot FILE      write a PNG of the main window when it closes\n"
           "  --quit-after SECONDS   close the main window after SECONDS (normal shutdown)\n"
           "  --timing               report on stderr when the first frame was shown, the\n"
           "                         device was set up and the first trace showed a signal\n"
           "  --version              show the program's version\n"
           "  --help                 show this text\n";
}

std::string programVersionText() { return "NorviOscillograph " + std::to_string(kProgramVersion) + "\n"; }

ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    for (size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        // The first '=' splits, so --port-map=1=/dev/pts/3 yields the value 1=/dev/pts/3. A file
        // name such as a=b.osc stays whole because it lacks the leading dashes.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= arguments.size()) {
                options.error = name + " needs a value";
                return false;
            }
            // Advancing i here makes the loop skip the value, which is taken even when it starts
            // with dashes.
            value = arguments[++i];
            return true;
        };
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--user-dir") {
            options.userDir = true;
        } else if (!name.empty() && name[0] != '-') {
            if (!options.captureFile.empty()) options.error = "only one capture file can be opened, not also " + name;
            options.captureFile = name;
        } else if (name == "--timing") {
            options.timing = true;
        } else if (name == "--quit-after") {
            // When takeValue fails, its own message stands, because the second test is then not
            // reached.
            if (takeValue() && !parseSeconds(value, options.quitAfterSeconds))
                options.error = "--quit-after needs a number of seconds above 0, not \"" + value + "\"";
        } else {
            const Option* known = nullptr;
            for (const Option& option : kTextOptions)
                if (name == option.name) known = &option;
            if (!known) {
                options.error = "unknown option " + arguments[i];
            } else if (takeValue()) {
                if (value.empty() && !known->mayBeEmpty) options.error = name + " needs a value";
                options.*(known->text) = value;
                // Marks an empty map as deliberate; portMap alone could not tell it from an option
                // that was never given.
                if (known->text == &ProgramOptions::portMap) options.portMapGiven = true;
            }
        }
    }
    // Checked after the walk, since the two options may come in either order.
    if (options.error.empty() && options.userDir && !options.programDir.empty())
        options.error = "--user-dir and --program-dir exclude each other";
    return options;
}

void exportLinkEnvironment(const ProgramOptions& options) {
    // The last argument 1 replaces an inherited value; without the option the inherited one stays
    // in force.
    if (options.portMapGiven || !options.portMap.empty()) ::setenv("NORVI_PORT_MAP", options.portMap.c_str(), 1);
    if (!options.netBroadcast.empty()) ::setenv("NORVI_NET_BROADCAST", options.netBroadcast.c_str(), 1);
    if (!options.netLocal.empty()) ::setenv("NORVI_NET_LOCAL", options.netLocal.c_str(), 1);
}

}  // namespace norvi
