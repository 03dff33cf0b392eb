// The model table read back the way the host reads an identification reply.

#include "devsim/models.h"
#include "devsim/sim_device.h"
#include "devsim/timebase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The host's reading of reply bytes 6-11: DeviceName[5] = '1' + (code AND 7),
// [6] = '0' + (code >> 4), [7] = letter, [9] = suffix (0: blank); channel count = [5] - '0';
// digital channels = flags bits 2-4.
struct HostView {
    std::string name;
    int channels;
    int digital;
};

// Reads a reply byte by byte, as a host does. Code 0x24 with letter 'A' gives 4 + '1' = '5' and 2
// + '0' = '2', so "Zelk-52A  " with five channels. Flags 0x09 shifted right by two leave 2, so two
// digital channels.
HostView readAsHost(const uint8_t* reply) {
    std::string name = "Zelk-XXX  ";
    name[5] = static_cast<char>('1' + (reply[6] & 7));
    name[6] = static_cast<char>('0' + (reply[6] >> 4));
    name[7] = static_cast<char>(reply[7]);
    name[9] = reply[9] == 0 ? ' ' : static_cast<char>(reply[9]);
    return HostView{name, name[5] - '0', (reply[10] >> 2) & 7};
}

struct ModelCase {
    const char* model;
    // Ten characters with the padding blanks, compared whole. Index 8 is left blank by readAsHost.
    const char* deviceName;
    int channels;
    int digital;
    uint8_t capability;
    uint8_t flags;
    uint8_t scale;
};

// The lookup name may be shorter than the name in the reply: "Zelk-81" reads back with the letter
// S. Its flags 0x01 still mean no digital channel, as bit 0 lies outside bits 2-4.
const ModelCase kModels[] = {
    {"Zelk-52A", "Zelk-52A  ", 5, 0, 0x64, 0x00, 0x00},
    {"Zelk-81", "Zelk-81S  ", 8, 0, 0x64, 0x01, 0x00},
    {"Zelk-53", "Zelk-53C H", 5, 0, 0x0E, 0x00, 0x49},
    {"Zelk-21", "Zelk-21B  ", 2, 0, 0x64, 0x00, 0x00},
    {"Zelk-43B", "Zelk-43B  ", 4, 2, 0x69, 0x09, 0x20},
};

TEST(Models, IdentificationReplyReadsBackAsTheModel) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.model);
        const devsim::ModelInfo* m = devsim::findModel(c.model);
        ASSERT_NE(m, nullptr);
        devsim::DeviceConfig config;
        config.model = m;
        devsim::SimDevice device(config);
        const uint8_t request[] = {0xFF, 0x05, 0x01, 0x02, 0x03, 0x04};
        device.onHostBytes(request, sizeof request, 0);
        uint8_t out[64];
        device.produce(0, out, sizeof out);
        // The 12 bytes have to come out of this one call, because the checks below index out from
        // the reply's first byte.
        ASSERT_EQ(device.produce(1, out, sizeof out), 12u);
        const HostView v = readAsHost(out);
        EXPECT_EQ(v.name, c.deviceName);
        EXPECT_EQ(v.channels, c.channels);
        EXPECT_EQ(v.digital, c.digital);
        EXPECT_EQ(out[8], c.capability);
        EXPECT_EQ(out[10], c.flags);
        EXPECT_EQ(out[11], c.scale);
        EXPECT_EQ(m->channels, c.channels);
    }
}

TEST(Models, DigitalInputsAreTheLastChannels) {
    const devsim::ModelInfo& m = *devsim::findModel("Zelk-43B");
    const bool expected[4] = {false, false, true, true};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(devsim::isDigitalChannel(m, c), expected[c]) << c;
    // Channel numbers start at 0, so 4 is one past the last and must not count as digital.
    EXPECT_FALSE(devsim::isDigitalChannel(m, 4));
    EXPECT_FALSE(devsim::isDigitalChannel(*devsim::findModel("Zelk-81"), 7));
}

TEST(Models, VoltsBytesMapToVoltsPerDivision) {
    struct Case {
        const char* model;
        uint8_t volts;
        uint32_t mv;
    };
    // Zelk-43B: W 0x69 = index 0 at entry 3 of 1 2 5 10 20 50 ... (10 mV) up to index 9
    // (10000 mV); B 0x20: multiplier 1.
    // Zelk-53: W 14, list 1 2 5 10 20 25 40 50 80 100 500 ...; B 0x49: multiplier 10.
    // Others: the byte is millivolts.
    const Case cases[] = {
        {"Zelk-43B", 0, 10},    {"Zelk-43B", 4, 200},     {"Zelk-43B", 9, 10000}, {"Zelk-43B", 30, 10000},
        {"Zelk-53", 0, 10},     {"Zelk-53", 9, 1000},     {"Zelk-53", 14, 100000}, {"Zelk-53", 20, 100000},
        {"Zelk-52A", 100, 100}, {"Zelk-21", 0, 1},
    };
    // A byte past the end of a model's list stays at its last entry: 30 reads like 9 on Zelk-43B,
    // and 20 like 14 on Zelk-53. Where the byte is millivolts, 0 gives 1 mV.
    for (const Case& c : cases)
        EXPECT_EQ(devsim::voltsPerDivMv(*devsim::findModel(c.model), c.volts), c.mv) << c.model << " " << int(c.volts);
    EXPECT_EQ(devsim::defaultVoltsByte(*devsim::findModel("Zelk-43B")), 4);  // B >> 3
    // 0x49 >> 3 is 9, entry 100 of the list, times 10: 1000 mV per division.
    EXPECT_EQ(devsim::defaultVoltsByte(*devsim::findModel("Zelk-53")), 9);
    EXPECT_EQ(devsim::findModel("Zelk-99"), nullptr);
    // Names match by exact case; an unknown one gives null, so callers check before they
    // dereference.
    EXPECT_EQ(devsim::findModel("zelk-81"), nullptr);
}

TEST(Timebase, TimePerDivisionAndSampleRates) {
    struct Case {
        uint32_t index;
        uint64_t ns;
        uint64_t samplesPerSecond;  // at 1600 samples per 16 divisions
    };
    // The rate is 1600 samples over 16 divisions: index 12 is 1000 ns, so 1600 in 16 us or
    // 100000000 per second. Fractions are cut off: index 39 takes 128 s per screen, 12.5 per
    // second, and counts 12; index 52 stays below one and counts 0.
    const Case cases[] = {
        {0, 1, 100000000000ULL}, {3, 5, 20000000000ULL}, {12, 1000, 100000000},
        {24, 1000000, 100000},   {26, 4000000, 25000},   {32, 100000000, 1000},
        {37, 2000000000, 50},    {38, 4000000000ULL, 25}, {39, 8000000000ULL, 12},
        {43, 60000000000ULL, 1}, {52, 10800000000000ULL, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(devsim::timebaseNs(c.index), c.ns) << c.index;
        EXPECT_EQ(devsim::samplesIn(devsim::sampleRateFor(c.index, 1600), 1000), c.samplesPerSecond) << c.index;
    }
}

}  // namespace
