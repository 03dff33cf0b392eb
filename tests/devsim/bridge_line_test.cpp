// The bridge's serial side: which report settings it takes, what the format and the IO
// line mean for the device, and the pacing of bytes at the line's bit rate.

#include "devsim/bridge_line.h"

#include <gtest/gtest.h>

namespace {

using devsim::LineSettings;

TEST(BridgeLine, TakesFormatAndIoAsGivenAndOnlySensibleRates) {
    struct Case {
        uint32_t asked;
        uint32_t kept;
        bool refused;
    };
    const Case cases[] = {
        {2000000, 2000000, false}, {50, 50, false},         {4000000, 4000000, false},
        {0, 115200, true},         {49, 115200, true},      {4000001, 115200, true},
    };
    for (const Case& c : cases) {
        LineSettings line;  // 115200, 0x0003, 0x000B
        const auto change = devsim::applyFullReport(&line, {c.asked, 0x00A7, 0x0099});
        EXPECT_EQ(c.kept, line.bitRate) << c.asked;
        EXPECT_EQ(c.refused, change.rateRefused) << c.asked;
        EXPECT_EQ(c.kept != 115200, change.bitRate) << c.asked;
        EXPECT_EQ(0x00A7, line.format);
        EXPECT_EQ(0x0099, line.ioWord);
        EXPECT_TRUE(change.format && change.ioWord);
    }
    LineSettings line;
    EXPECT_FALSE(devsim::applyFullReport(&line, LineSettings{}).any());
}

TEST(BridgeLine, IoLineIsActiveWhileBit1OfNibble0IsClear) {
    struct Case {
        uint16_t io;
        bool active;
    };
    const Case cases[] = {{0x0009, true}, {0x000B, false}, {0x0099, true},
                          {0x009B, false}, {0xFFF9, true},  {0x0002, false}};
    for (const Case& c : cases) EXPECT_EQ(c.active, devsim::ioLineActive({115200, 3, c.io})) << std::hex << c.io;
}

TEST(BridgeLine, BytesCrossOnlyWithEightDataBitsAndNoParity) {
    struct Case {
        uint16_t format;
        bool carries;
    };
    const Case cases[] = {
        {0x00A7, true},   // what the host sets: ByteSize 3, StopBits 1, Parity_mod 2, Parity_en 0, flow 1
        {0x0003, true},   {0xFE03, true},  // bits 9-15 mean nothing
        {0x0002, false},  // 7 data bits
        {0x0043, false},  // parity on
    };
    for (const Case& c : cases) EXPECT_EQ(c.carries, devsim::lineCarriesBytes({115200, c.format, 0x0B})) << c.format;
}

TEST(BridgePacer, TenBitsPerByteWithAtMost50MsKept) {
    devsim::LinePacer pacer;
    EXPECT_EQ(0u, pacer.allowance(1000, 9600));     // nothing before time has passed
    EXPECT_EQ(48u, pacer.allowance(1100, 9600));    // 100 ms at 960 bytes/s, of which 50 ms are kept
    pacer.spend(40);
    EXPECT_EQ(8u, pacer.allowance(1100, 9600));
    pacer.spend(8);
    EXPECT_EQ(0u, pacer.allowance(1100, 9600));
    EXPECT_EQ(200u, pacer.allowance(1101, 2000000));  // 1 ms at 200 bytes/ms
}

}  // namespace
