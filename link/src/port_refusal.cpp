/*
 * Remembers, under one mutex, the latest serial device that could not be opened for lack of
 * permission, with a running count in which zero means none was met.
 */
#include "port_refusal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace zelk {
namespace {

struct PortRefusals {
    std::mutex mutex;  // the search thread writes, the GUI thread reads
    COM_PORT_REFUSAL_STRUCT last{};
};

PortRefusals g_refusals;

bool isRefusal(int error) { return error == EACCES || error == EPERM; }

}  // namespace

void notePortOpen(int number, const platform::PortOpenResult& opened) {
    // A success or any other error leaves the earlier refusal standing.
    if (opened.port || !isRefusal(opened.error) || opened.device.empty()) return;
    std::lock_guard lock(g_refusals.mutex);
    COM_PORT_REFUSAL_STRUCT& last = g_refusals.last;
    last.ComPort = number;
    last.Error = opened.error;
    ++last.Refusals;
    std::memset(last.DevicePath, 0, sizeof last.DevicePath);
    // Copies at most one byte less than the field holds, so a longer path is cut but keeps its
    // terminating zero.
    std::memcpy(last.DevicePath, opened.device.data(), std::min(opened.device.size(), sizeof last.DevicePath - 1));
}

bool lastPortRefusal(COM_PORT_REFUSAL_STRUCT& out) {
    std::lock_guard lock(g_refusals.mutex);
    if (g_refusals.last.Refusals == 0) return false;
    out = g_refusals.last;
    return true;
}

void resetPortRefusals() {
    std::lock_guard lock(g_refusals.mutex);
    g_refusals.last = {};
}

}  // namespace zelk
