/*
 * Derives the slower network steps from the 30 ms tick with counters kept in g_schedule, then runs
 * the serial work for the current mode. Network steps due on a tick come before the serial work.
 * Without a record nothing runs and the counters stand still.
 */
#include "timer_schedule.h"

#include "common/relaxed.h"
#include "link_state.h"
#include "net_link.h"
#include "receive_parser.h"
#include "request_scheduler.h"

namespace zelk {

TimerSchedule g_schedule;

namespace {
void observe(int periodMs) {
    if (g_schedule.stepObserver) g_schedule.stepObserver(periodMs);
}
}  // namespace

void linkTimerCallback() {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr) return;

    if (++g_schedule.c3 >= 3) {
        g_schedule.c3 = 0;
        observe(90);
        // c10 moves only on every 3rd tick, so it reaches 10 on tick 30.
        if (++g_schedule.c10 >= 10) {
            g_schedule.c10 = 0;
            observe(900);
            netStep900();
        }
        netStep90();
    }
    if (++g_schedule.c12 >= 12) {
        g_schedule.c12 = 0;
        observe(360);
        netStep360();
    }
    // Read once, so that the serial branch and the countdown below act on the same mode within a
    // tick.
    const bool packetMode = loadRelaxed(r->PacketMode) == 1;
    if (loadRelaxed(r->LinkKind) == 1) {
        if (packetMode) {
            readAndParsePacketPort();
            packetComTick();
        } else {
            serialTick(equalsRelaxed(r->DeviceName, "Zelk-52A  ", 10));
        }
    }
    // In packet mode the countdown runs for any link kind and stops at 0.
    if (packetMode && r->ClockConnectHardware != 0) --r->ClockConnectHardware;
}

void resetTimerSchedule() {
    g_schedule.c3 = g_schedule.c10 = g_schedule.c12 = 0;
    g_schedule.stepObserver = nullptr;
}

}  // namespace zelk
