/*
 * Maps families to names and back; the reverse search compares against familyName, so each
 * spelling stands in one place and must match exactly.
 */
#include "devsim/device_config.h"

namespace devsim {

std::string_view familyName(Family family) {
    switch (family) {
        case Family::Stream: return "stream";
        case Family::Block: return "block";
        case Family::Packet: return "packet";
    }
    return "";
}

std::optional<Family> familyFromName(std::string_view name) {
    for (Family f : {Family::Stream, Family::Block, Family::Packet})
        if (familyName(f) == name) return f;
    return std::nullopt;
}

}  // namespace devsim
