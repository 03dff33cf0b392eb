// The envelope, its CRC-32 and the fixed packets, against bytes worked out here.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <string>
#include <vector>

#include "bridge_bytes.h"
#include "bridge_packets.h"
#include "envelope.h"
#include "receive_rate.h"

namespace {

using nettest::bitwiseCrc;

// Compares the library's CRC, envelope and fixed packets with bytes worked out here, so that an
// error in its own CRC cannot confirm itself. The CRC is first tied to known values and to
// bitwiseCrc; the packet tests then rest on bitwiseCrc, with withCrc adding it to heads written
// out by hand. The rate table at the end stands apart from the packets.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The top byte is cast because it would otherwise be shifted as an int, where a value from 0x80 up
// reaches the sign bit.
uint32_t le32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }

TEST(Crc32, MatchesThePublishedCheckValueWithTheUsualSeed) {
    // CRC-32/IEEE of "123456789" is 0xCBF43926 after a final inversion; without it, 0x340BC6D9.
    auto digits = bytesOf("123456789");
    EXPECT_EQ(lanvoy::crc32(digits, 0xFFFFFFFF), 0x340BC6D9u);
}

// Called without a seed, so this also pins the default, which has to equal that of bitwiseCrc.
TEST(Crc32, EmptyInputLeavesTheSeed) { EXPECT_EQ(lanvoy::crc32({}), 0x5A5A5A5Au); }

TEST(Crc32, OneZeroByteByHand) {
    // 0x5A5A5A5A ^ 0x00: index 0x5A, table[0x5A] = 0x8BBEB8EA (eight shifts of 0x5A through the polynomial), and
    // 0x5A5A5A5A >> 8 = 0x005A5A5A: 0x8BBEB8EA ^ 0x005A5A5A = 0x8BE4E2B0.
    const uint8_t zero = 0;
    EXPECT_EQ(lanvoy::crc32({&zero, 1}), 0x8BE4E2B0u);
    EXPECT_EQ(bitwiseCrc(&zero, 1), 0x8BE4E2B0u);
}

TEST(Crc32, AgreesWithABitwiseCrcOverManyInputs) {
    std::vector<uint8_t> bytes;
    uint32_t seed = 1;
    // The comparison comes before the new byte is added, so lengths 0 to 299 are covered.
    for (size_t length = 0; length < 300; ++length) {
        EXPECT_EQ(lanvoy::crc32(bytes), bitwiseCrc(bytes.data(), bytes.size())) << "length " << length;
        // A fixed generator gives the same bytes in each run, so a failure can be repeated. Bits
        // 16 to 23 are used because the low bits of such a generator repeat after a short period.
        seed = seed * 1103515245 + 12345;
        bytes.push_back(static_cast<uint8_t>(seed >> 16));
    }
}

TEST(Envelope, BuildWritesMagicLengthAndCrc) {
    // The fill shows what is written: bytes 8 to 11 must still hold 0xAB afterwards.
    std::vector<uint8_t> packet(16, 0xAB);
    ASSERT_TRUE(lanvoy::buildEnvelope(packet));
    const std::vector<uint8_t> head = {0x05, 0x02, 0x18, 0x20, 0x10, 0x00, 0x00, 0x00, 0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 12), head);
    EXPECT_EQ(le32(&packet[12]), bitwiseCrc(packet.data(), 12));
}

TEST(Envelope, PacketsShorterThanTwelveBytesAreNeitherBuiltNorAccepted) {
    std::vector<uint8_t> packet(11, 0xCD);
    EXPECT_FALSE(lanvoy::buildEnvelope(packet));
    EXPECT_EQ(packet, std::vector<uint8_t>(11, 0xCD));

    // Eleven bytes whose last four are the CRC of the first seven still fail.
    std::vector<uint8_t> shortOne(11, 0);
    nettest::resealCrcOnly(shortOne);
    EXPECT_FALSE(lanvoy::checkEnvelope(shortOne));
    EXPECT_FALSE(lanvoy::checkEnvelope({}));

    // Four bytes each for magic, length and CRC make 12, an envelope with no content.
    std::vector<uint8_t> smallest(12, 0);
    nettest::seal(smallest);
    EXPECT_TRUE(lanvoy::checkEnvelope(smallest));
}

TEST(Envelope, CheckLooksAtTheCrcOnly) {
    std::vector<uint8_t> packet(32, 0x11);
    nettest::seal(packet);
    EXPECT_TRUE(lanvoy::checkEnvelope(packet));

    // The flips also reach the magic, the length and the stored CRC, so a change in any byte is
    // noticed.
    for (size_t i = 0; i < packet.size(); ++i) {
        auto broken = packet;
        broken[i] ^= 0x01;
        EXPECT_FALSE(lanvoy::checkEnvelope(broken)) << "flipped byte " << i;
    }

    auto oddHead = packet;  // wrong magic and length, right CRC: accepted
    oddHead[0] = 0;
    oddHead[4] = 99;
    nettest::resealCrcOnly(oddHead);
    EXPECT_TRUE(lanvoy::checkEnvelope(oddHead));
}

std::vector<uint8_t> withCrc(std::vector<uint8_t> head) {
    // Taken before the loop, since push_back makes head grow and the CRC must cover the head
    // alone.
    const uint32_t crc = bitwiseCrc(head.data(), head.size());
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return head;
}

template <size_t N>
std::vector<uint8_t> vec(const std::array<uint8_t, N>& a) { return {a.begin(), a.end()}; }

TEST(BridgePackets, DiscoveryRequestIsTwentyEightBytes) {
    // The address is handed over in network order and lands in the packet as 127 1 2 3. The port
    // is a plain number, 0x231F, written low byte first.
    const uint32_t local = htonl(0x7F010203);  // 127.1.2.3
    const auto expected = withCrc({0x05, 0x02, 0x18, 0x20, 28, 0, 0, 0,             // magic, length
                                   127, 1, 2, 3, 0, 0, 0x1F, 0x23,                   // address, 0, port 8991
                                   'F', 'i', 'n', 'd', 'D', 'e', 'v', 0});
    EXPECT_EQ(vec(lanvoy::buildDiscoveryRequest(local, 8991)), expected);
}

TEST(BridgePackets, Heartbeat) {
    const auto expected = withCrc({0x05, 0x02, 0x18, 0x20, 20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(vec(lanvoy::buildHeartbeat()), expected);
}

TEST(BridgePackets, TestPacket) {
    const auto expected = withCrc({0x05, 0x02, 0x18, 0x20, 20, 0, 0, 0, 'T', 'E', 'S', 'T', 1, 0, 1, 0});
    EXPECT_EQ(vec(lanvoy::buildTestPacket()), expected);
}

struct RateCase {
    uint32_t total, elapsedMs;
    int32_t rate;
};

TEST(ReceiveRate, BytesPerSecondTruncated) {
    // The rate is total * 1000 / elapsed: 100 bytes in 500 ms give 200. The last case comes to
    // 4000000000000, which needs more than 32 bits before it is capped.
    const RateCase cases[] = {
        {0, 0, 0},               // no time has passed: 0
        {5000, 0, 0},
        {1000, 1000, 1000},
        {100, 500, 200},
        {10, 3, 3333},           // 3333.33 truncated
        {1, 1001, 0},            // 0.999 truncated
        {4000000000u, 1, 2147483647},  // beyond int32: held at the largest value
    };
    for (const RateCase& c : cases)
        EXPECT_EQ(lanvoy::receiveRate(c.total, c.elapsedMs), c.rate) << c.total << " bytes in " << c.elapsedMs << " ms";
}

}  // namespace
