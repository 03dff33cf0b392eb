#pragma once
// The request scheduler: the device keeps no settings, so it is told them over and over
// in paced request frames; a change is signalled with a DTR pulse.

#include <cstdint>

#include "common/t_ss_drives.h"
#include "platform/serial_port.h"

namespace zelk {

/// The 30 ms step of the stream and block families on a COM port. model52A: the device
/// name starts "Zelk-52A  ".
void serialTick(bool model52A);
/// The 30 ms step of packet mode on a COM port (after the port has been parsed).
void packetComTick();
/// One packet scheduler pass sent over the network (the 360 ms step while running).
void networkRequestPass();
/// Queues special data; 0 while earlier special data is pending, and 0 for no bytes or
/// more than the 256 the buffer holds.
int32_t setSendSpecialData(const uint8_t* bytes, int32_t length, int32_t flags);
/// Starts or extends the 2-second DTR pulse.
void startDtrPulse();
/// While a pulse runs, received samples are not stored.
bool dtrPulseRunning();
/// Ends any pulse at once (holding the network IO line takes its place).
void cancelDtrPulse();

/// Builds the serial request for this tick into RequestFrame (settings cycle included).
void buildSerialRequest(T_ssDrives_& r, bool model52A);
/// True once the per-channel settings cycle has run its passes; until then the stream and
/// block families store no samples.
bool settingsCycleFinished();
/// Drives the DTR line of the pulse: high on the first tick after a start, low 2 s after
/// the last start or extension. Nothing changes while the port's state cannot be read.
void dtrPulseStep(platform::SerialPort* port, uint32_t now);
/// Lowers the quiet countdown (the first 500 ticks of serial operation) unless it is 0.
void countDownQuiet();

/// Puts the serial scheduler back as at load.
void resetSerialScheduler();
/// Puts the DTR pulse back as at load.
void resetDtrPulse();
/// Puts the packet scheduler back as at load.
void resetPacketScheduler();
/// Puts the whole request scheduler back as at load.
void resetRequestScheduler();

}  // namespace zelk
