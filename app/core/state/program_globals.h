#pragma once
// The program's objects of static lifetime: the acquisition record it owns and hands to
// the link library, the one link library interface object, and the names and flags the
// start-up, the tick and the model set-up share. All of it lives on the GUI thread except
// the record fields the link library's port-search thread writes during start-up.

#include <cstdint>
#include <string>

#include "common/t_ss_drives.h"
#include "link/zelk_connect_c.h"
#include "platform/message_target.h"

namespace norvi {

inline constexpr int32_t kProgramVersion = 408;
inline constexpr int32_t kLowestLinkVersion = 405;

/// The acquisition record (about 72 MiB), all zero at load.
extern T_ssDrives_ g_drives;
/// Every call into the link library goes through this one instance.
extern CZelkConnectCApp g_link;
/// The message definition handed to the link library's Init.
extern DATA_CONNECT_MSG_DEF_STRUCT g_msgDef;

/// The main frame's message target (its window handle), found by windowTitle.
extern platform::MessageTarget* mainFrameHandle;
/// The main frame's title, unique among running copies.
extern std::string windowTitle;
/// Caption drawn during the first 40 seconds and host of the product-information link.
extern char captionText[256];
/// File-name form of the model: programDir/modelName.cfg and .osc.
extern std::string modelName;
/// The device name as the record reports it.
extern std::string deviceName;
/// Set once by the first-connection set-up: the device was identified.
extern int deviceReady;

}  // namespace norvi
