#include "request_scheduler.h"

namespace zelk {

void serialTick(bool) {}
void packetComTick() {}
void networkRequestPass() {}
int32_t setSendSpecialData(const uint8_t*, int32_t, int32_t) { return 0; }
void startDtrPulse() {}
bool dtrPulseRunning() { return false; }
void cancelDtrPulse() {}
void resetRequestScheduler() {}

}  // namespace zelk
