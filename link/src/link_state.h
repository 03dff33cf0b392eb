#pragma once
// The link library's process-global state of its interface and lifecycle: what Init was
// given, the library's copy of the message definition and the network library instance.

#include <atomic>
#include <cstdint>

#include "common/data_connect_msg_def.h"
#include "common/t_ss_drives.h"
#include "netlink/lanvoy_app.h"
#include "platform/message_target.h"

namespace zelk {

struct LinkState {
    T_ssDrives_* record = nullptr;
    platform::MessageTarget** mainWindow = nullptr;  // read through at each use
    DATA_CONNECT_MSG_DEF_STRUCT msgDef{};           // the library's copy
    bool recordInitialised = false;                  // the record is cleared by the first Init only
    std::atomic<bool> deviceIdentified{false};       // any identification succeeded; never cleared
    CLanvoyApp net;
    /// Version query of the network library; tests replace it to play an older library.
    int32_t (*netVersion)() = nullptr;
};

extern LinkState g_link;

/// The main window as the variable given to Init currently holds it (null before Init).
platform::MessageTarget* mainWindow();

/// Puts the state back as at load (tests).
void resetLinkState();

}  // namespace zelk
