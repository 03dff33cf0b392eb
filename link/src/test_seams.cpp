#include "test_seams.h"

#include "link_state.h"
#include "net_link.h"
#include "port_search.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "timer_schedule.h"

namespace zelk {

void resetLibraryForTests() {
    stopPortSearchThread();
    closeSerialPort();
    resetPortSearch();
    resetReceiveParser();
    resetRequestScheduler();
    resetNetLink();
    resetTimerSchedule();
    resetLinkState();
}

}  // namespace zelk
