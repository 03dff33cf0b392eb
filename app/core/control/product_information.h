#pragma once
// What the product information box shows and sends: the device line by the kind of link,
// and the values of the product page's query. The box itself, and the building of the
// link from these values, are the Qt side's.

#include <cstdint>
#include <string>

namespace norvi {

/// The device line: for a local port the model name and the record's device name; for a
/// network link the model name, the device's IP address, its MAC address and the device
/// name; empty without a link.
std::string ProductDeviceLine();
/// The record's device name, up to its NUL.
std::string RecordDeviceName();
/// The network device's MAC address as 12 upper-case hexadecimal digits.
std::string PeerMacText();

/// The values of the product page's query, unencoded.
struct ProductLinkValues {
    std::string site;   // captionText: the host, perhaps with a scheme and a path
    std::string model;  // md: modelName
    int32_t programVersion = 0;  // v1
    int32_t linkVersion = 0;     // v2: the link library's version
    int32_t deviceType = 0;      // type: the device family the record reports
    std::string name;            // the device name
    std::string mac;             // the MAC text
};
ProductLinkValues ProductLink();

}  // namespace norvi
