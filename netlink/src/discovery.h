#pragma once
// Discovery of bridges: the UDP socket on the next local port, the request sent to the
// broadcast target, its repeats and the handling of replies.

#include <cstdint>

namespace lanvoy {

/// UDP port the bridges listen on for discovery requests.
inline constexpr uint16_t kDiscoveryPort = 8991;
/// Requests repeated after the first one, one per ClockMain, until a reply matches.
inline constexpr int32_t kDiscoveryRepeats = 12;
/// Ports tried by one discovery start before it gives up without a socket. The counter
/// keeps counting, so the next start tries the following ports.
inline constexpr int kMaxBindTries = 64;

void FindDrives();
void FindDrivesStart();
void InitNetNet();
void SendDiscoveryDataPack();
void ClockMain();
void NetRecvDataDeal_Discovery(const uint8_t* bytes, int32_t count);

/// Closes the discovery socket.
void closeDiscoverySocket();

/// Whether the model text starts with the tag, both taken in upper case; an empty tag
/// matches every model. Both are read only up to their field sizes.
bool modelMatchesTag(const char (&tag)[64], const char (&model)[12]);

}  // namespace lanvoy
