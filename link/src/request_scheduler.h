#pragma once
// The request scheduler: the device keeps no settings, so it is told them over and over
// in paced request frames; a change is signalled with a DTR pulse.

#include <cstdint>

namespace zelk {

/// The 30 ms step of the stream and block families on a COM port. model52A: the device
/// name starts "Zelk-52A  ".
void serialTick(bool model52A);
/// The 30 ms step of packet mode on a COM port (after the port has been parsed).
void packetComTick();
/// One packet scheduler pass sent over the network (the 360 ms step while running).
void networkRequestPass();
/// Queues special data; 0 while earlier special data is pending.
int32_t setSendSpecialData(const uint8_t* bytes, int32_t length, int32_t flags);
/// Starts or extends the 2-second DTR pulse.
void startDtrPulse();
/// While a pulse runs, received samples are not stored.
bool dtrPulseRunning();
/// Ends any pulse at once (holding the network IO line takes its place).
void cancelDtrPulse();

void resetRequestScheduler();

}  // namespace zelk
