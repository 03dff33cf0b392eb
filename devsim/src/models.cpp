/*
 * Holds the table of device models and derives names, digital channels and volts per division from
 * it. The table is checked at compile time, so a row whose fields disagree stops the build.
 * Pointers and references given out lead into this static table and stay valid for the whole run.
 */
#include "devsim/models.h"

#include <array>

namespace devsim {
namespace {

// Zelk-43B: W = 0x69 picks 10 entries (k = 9) starting at 10 mV (s = 3) of this list.
constexpr uint32_t k43BList[16] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
// Zelk-53: W = 14 uses the first 15 entries.
constexpr uint32_t k53List[15] = {1, 2, 5, 10, 20, 25, 40, 50, 80, 100, 500, 1000, 2000, 5000, 10000};

// The first row is the default model, so the order matters.
constexpr std::array<ModelInfo, 5> kModels{{
    // name       ch  code  letter suffix  W     A     B     d  indexed list     size
    {"Zelk-52A", 5, 0x24, 'A', 0, 0x64, 0x00, 0x00, 0, false, nullptr, 0},
    {"Zelk-81", 8, 0x17, 'S', 0, 0x64, 0x01, 0x00, 0, false, nullptr, 0},
    {"Zelk-53", 5, 0x34, 'C', 'H', 0x0E, 0x00, 0x49, 0, true, k53List, 15},
    {"Zelk-21", 2, 0x11, 'B', 0, 0x64, 0x00, 0x00, 0, false, nullptr, 0},
    {"Zelk-43B", 4, 0x33, 'B', 0, 0x69, 0x09, 0x20, 2, true, k43BList, 16},
}};

constexpr bool tableIsConsistent() {
    for (const ModelInfo& m : kModels) {
        if (m.name.size() < 7 || m.name.substr(0, 5) != "Zelk-") return false;
        // The low three bits of the code are the first digit less one, and the high half is the
        // second digit: 0x33 belongs to "43".
        if (m.name[5] != '1' + (m.modelCode & 7) || m.name[6] != '0' + (m.modelCode >> 4)) return false;
        if (m.channels != m.name[5] - '0' || m.channels > kMaxDeviceChannels) return false;
        if (m.name.size() == 8 && m.name[7] != m.letter) return false;
        if (((m.flags >> 2) & 7) != m.digitalInputs) return false;
        if (m.digitalInputs != 0 && m.digitalInputs >= m.channels) return false;
        // The list must reach past its start entry, or the unsigned subtraction in highestIndex
        // would wrap.
        if (m.voltsIndexed && (m.voltsList == nullptr || ((m.capability >> 5) & 7) >= m.voltsListSize)) return false;
        // No identification byte may be 0xFF: the packet stream would cut the body there.
        if (m.modelCode == 0xFF || m.capability == 0xFF || m.flags == 0xFF || m.scale == 0xFF) return false;
    }
    return true;
}
static_assert(tableIsConsistent(), "model table: name, code, channel count and flags disagree");

// W: bits 0-4 the highest volts index, bits 5-7 the list entry of index 0.
uint32_t listStart(const ModelInfo& m) { return (m.capability >> 5) & 7; }
// The index is held to the end of the list: W = 0x69 gives k = 9 and last = 16 - 1 - 3 = 12, so 9.
uint32_t highestIndex(const ModelInfo& m) {
    const uint32_t k = m.capability & 31;
    const uint32_t last = m.voltsListSize - 1 - listStart(m);
    return k > last ? last : k;
}
uint32_t powerOfTen(uint32_t e) {
    uint32_t v = 1;
    while (e-- > 0) v *= 10;
    return v;
}

}  // namespace

const ModelInfo* models(size_t* count) {
    *count = kModels.size();
    return kModels.data();
}

const ModelInfo* findModel(std::string_view name) {
    for (const ModelInfo& m : kModels)
        if (m.name == name) return &m;
    return nullptr;
}

const ModelInfo& defaultModel() { return kModels[0]; }

// Writes exactly ten characters and no NUL. A suffix of 0 becomes a space.
void deviceNameOf(const ModelInfo& model, char out[10]) {
    const char text[10] = {'Z', 'e', 'l', 'k', '-', static_cast<char>('1' + (model.modelCode & 7)),
                           static_cast<char>('0' + (model.modelCode >> 4)), model.letter, ' ',
                           model.suffix == 0 ? ' ' : model.suffix};
    for (int i = 0; i < 10; ++i) out[i] = text[i];
}

// Digital inputs are the last channels, with c counted from 0: on Zelk-43B they are 2 and 3.
bool isDigitalChannel(const ModelInfo& model, int c) {
    const int d = model.digitalInputs;
    return d > 0 && d < model.channels && c >= model.channels - d && c < model.channels;
}

uint32_t voltsPerDivMv(const ModelInfo& model, uint8_t voltsByte) {
    uint32_t mv;
    if (model.voltsIndexed) {
        // Too large a byte is held to the highest index. Byte 9 on Zelk-53 picks 100, and scale
        // 0x49 has low bits 1, so the result is 1000 mV.
        const uint32_t index = voltsByte > highestIndex(model) ? highestIndex(model) : voltsByte;
        const uint32_t entry = listStart(model) + index;
        mv = entry < model.voltsListSize ? model.voltsList[entry] : 0;
        mv *= powerOfTen(model.scale & 7);
    } else {
        mv = uint32_t{voltsByte} * (uint32_t{model.scale} + 1);
    }
    // The result is at least 1, even for a volts byte of 0, so it can serve as a divisor.
    return mv == 0 ? 1 : mv;
}

uint8_t defaultVoltsByte(const ModelInfo& model) {
    if (!model.voltsIndexed) return 100;
    // The upper five bits of scale hold the default index: 0x49 gives 9 and 0x20 gives 4.
    const uint32_t v = model.scale >> 3;
    return static_cast<uint8_t>(v > highestIndex(model) ? highestIndex(model) : v);
}

}  // namespace devsim
