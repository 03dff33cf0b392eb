/*
 * Creates identification challenges and judges the answers to them. A challenge carries its
 * ready-made request and one expected answer per device family; a reply body is compared with the
 * stream answer and, if it passes, its model fields are copied into the record. Setting LinkKind
 * and StartupStage after a pass is left to the caller.
 */
#include "identification.h"

#include <random>

#include "common/relaxed.h"
#include "common/zelk_ident_mix.h"
#include "link_state.h"

namespace zelk {

IdentChallenge makeChallenge(const std::function<uint32_t()>& random) {
    IdentChallenge c;
    // The whole challenge is redrawn because an answer containing 0xFF would look like a frame
    // start. A `random` that keeps returning one rejected value would loop here forever.
    do {
        c.challenge = frames::sanitiseChallenge(random());
        c.expectedStream = zelk_ident::mix(c.challenge, zelk_ident::Variant::Stream);
        c.expectedBlock = zelk_ident::mix(c.challenge, zelk_ident::Variant::Block);
    } while (frames::hasFFByte(c.expectedStream) || frames::hasFFByte(c.expectedBlock));
    c.request = frames::buildIdentRequest(c.challenge);
    return c;
}

IdentChallenge drawChallenge() {
    // Seeded once per thread, so concurrent callers need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return makeChallenge([] { return uint32_t(generator()); });
}

namespace {

// The models the program recognises by the start of the name: the two digits and, where
// the program compares it, the letter (0: any letter).
struct KnownModel {
    char digit1, digit2, letter;
};

constexpr KnownModel kKnownModels[] = {
    {'4', '3', 'B'}, {'5', '3', 0}, {'5', '2', 'A'}, {'2', '1', 0}, {'8', '1', 0},
};

}  // namespace

bool isKnownModel(const uint8_t* body) {
    const frames::ModelFields f = frames::decodeModelFields(body);
    // Body bytes 4 and 5 of 0x33 and 'B' match the first row; 0x33 with 'A' matches none.
    for (const KnownModel& m : kKnownModels)
        if (f.name5 == m.digit1 && f.name6 == m.digit2 && (m.letter == 0 || f.name7 == m.letter)) return true;
    return false;
}

void applyModelFields(T_ssDrives_& r, const uint8_t* body) {
    const frames::ModelFields f = frames::decodeModelFields(body);
    storeRelaxed(r.DeviceName[5], f.name5);
    storeRelaxed(r.DeviceName[6], f.name6);
    storeRelaxed(r.DeviceName[7], f.name7);
    storeRelaxed(r.DeviceName[9], f.name9);
    storeRelaxed(r.VoltsSpec, f.voltsSpec);
    storeRelaxed(r.ValueBoxOn, f.valueBoxOn);
    storeRelaxed(r.FixedRange, f.fixedRange);
    storeRelaxed(r.DisplayVoltageMultiple, f.displayVoltageMultiple < 1 ? 1 : f.displayVoltageMultiple);
}

bool extendedIdentificationCheck(T_ssDrives_& r, const uint8_t* body, const IdentChallenge& challenge) {
    // DeviceInfo is written before the checks, so it shows the latest body even when that body is
    // refused.
    storeRelaxed(r.DeviceInfo[0], frames::kFrameStart);
    storeRelaxed(r.DeviceInfo[1], frames::kExtIdentReplyLength);
    copyRelaxed(r.DeviceInfo + 2, body, frames::kIdentBodySize);
    if (frames::bodyAnswer(body) != challenge.expectedStream) return false;
    // A link already made, or a search already over, refuses even a correct answer.
    if (loadRelaxed(r.LinkKind) != 0 || loadRelaxed(r.StartupStage) != 0) return false;
    g_link.deviceIdentified = true;
    storeRelaxed(r.AcqMode, 1);
    storeRelaxed(r.PacketMode, 1);
    applyModelFields(r, body);
    return true;
}

}  // namespace zelk
