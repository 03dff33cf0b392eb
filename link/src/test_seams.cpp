/*
 * Resets the library's state part by part, stopping the port-search thread first so that it cannot
 * use the port or search state while later steps clear them.
 */
#include "test_seams.h"

#include "late_search.h"
#include "link_state.h"
#include "net_link.h"
#include "port_refusal.h"
#include "port_search.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "timer_schedule.h"

namespace zelk {

void resetLibraryForTests() {
    stopPortSearchThread();
    resetLateSearch();
    closeSerialPort();
    resetPortSearch();
    resetPortRefusals();
    resetReceiveParser();
    resetRequestScheduler();
    resetNetLink();
    resetTimerSchedule();
    resetLinkState();
}

}  // namespace zelk
