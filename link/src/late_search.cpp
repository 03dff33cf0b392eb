#include "late_search.h"

#include <atomic>

#include "common/relaxed.h"
#include "link_state.h"
#include "platform/worker_thread.h"
#include "port_search.h"
#include "serial_handle.h"
#include "trace.h"

namespace zelk {
namespace {

struct LateSearchState {
    std::atomic<bool> running{false};
    uint8_t stageBefore = 0;  // StartupStage when the search started; set before the thread runs
    platform::WorkerThread worker;
};

LateSearchState g_late;

// One store that only lands when the field still holds `expected`: the GUI thread may
// have settled the link meanwhile (a network identification sets LinkKind 2 and stage 1).
bool replaceRelaxed(uint8_t& field, uint8_t expected, uint8_t value) {
    return std::atomic_ref<uint8_t>(field).compare_exchange_strong(expected, value, std::memory_order_relaxed);
}

void lateSearch() {
    T_ssDrives_& r = *g_link.record;
    const bool found = searchOnCallerThread() == 1;
    if (found && replaceRelaxed(r.LinkKind, 0, 1)) {
        replaceRelaxed(r.StartupStage, 0, 1);
        Trace("ConnectCom OK!", 3);
    } else {
        if (found) closeSerialPort();  // another link came first, or the program is ending
        replaceRelaxed(r.StartupStage, 0, g_late.stageBefore);
        Trace(found ? "ConnectCom EXIT!" : "ConnectCom ERR!", 3);
    }
    g_late.running = false;
}

}  // namespace

int32_t startLateSearch() {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr || g_late.running || loadRelaxed(r->LinkKind) != 0) return 0;
    const uint8_t stage = loadRelaxed(r->StartupStage);
    if (stage == 0) return 0;
    // The start-up search stops at its next check once the stage has left 0; it must be
    // over before the stage is 0 again, or it would search on.
    waitForPortSearchThread();
    g_late.stageBefore = stage;
    g_late.running = true;
    storeRelaxed(r->StartupStage, 0);
    g_late.worker = platform::WorkerThread("zelk-latesearch", lateSearch);
    return 1;
}

void waitForLateSearch() { g_late.worker.join(); }

void resetLateSearch() {
    waitForLateSearch();
    g_late.running = false;
    g_late.stageBefore = 0;
}

}  // namespace zelk
