/*
 * Turns fields of the shared record g_drives into display text and into the product page's values.
 * ProductDeviceLine chooses its parts by LinkKind, while ProductLink gathers the name and MAC text
 * whatever the link is. Nothing is kept between calls, so each result shows the record as it
 * stands at that moment.
 */
#include "core/control/product_information.h"

#include <cstdio>
#include <cstring>

#include "common/relaxed.h"
#include "core/state/link_calls.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr uint8_t kLocalPort = 1;

std::string peerIpText() {
    const uint32_t ip = g_drives.LinkInfo.PeerIp;  // first octet in the lowest byte
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip & 0xFF, ip >> 8 & 0xFF, ip >> 16 & 0xFF, ip >> 24 & 0xFF);
    return text;
}

}  // namespace

std::string RecordDeviceName() {
    char name[sizeof g_drives.DeviceName];
    copyRelaxed(name, g_drives.DeviceName, sizeof name);
    // strnlen stops at the array's end, so a name that fills the array without a NUL is still read
    // within bounds.
    return std::string(name, strnlen(name, sizeof name));
}

std::string PeerMacText() {
    std::string text;
    char digits[3];
    for (uint8_t byte : g_drives.LinkInfo.PeerMac) {
        std::snprintf(digits, sizeof digits, "%02X", unsigned(byte));
        text += digits;
    }
    return text;
}

std::string ProductDeviceLine() {
    const uint8_t kind = loadRelaxed(g_drives.LinkKind);
    if (kind == kLocalPort) return modelName + " " + RecordDeviceName();
    if (kind == 2 || kind == 3)
        return modelName + " " + peerIpText() + " " + PeerMacText() + " " + RecordDeviceName();
    // Any other kind, 0 included, gives an empty line.
    return {};
}

ProductLinkValues ProductLink() {
    ProductLinkValues v;
    v.site = std::string(captionText, strnlen(captionText, sizeof captionText));
    v.model = modelName;
    v.programVersion = kProgramVersion;
    v.linkVersion = linkCalls().GetVer();
    v.deviceType = loadRelaxed(g_drives.AcqMode);
    v.name = RecordDeviceName();
    v.mac = PeerMacText();
    return v;
}

}  // namespace norvi
