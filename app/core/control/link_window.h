#pragma once
// The main window's side of the link library: the message definition it hands to Init
// (timer ids 10 and 11, messages 1125 to 1132), and its window procedure's first step,
// which offers every message to the library and answers the library's query whether to
// connect to a bridge it discovered. The program's main frame and the capture tool's
// window both use it.

#include <cstdint>

#include "common/data_connect_msg_def.h"
#include "platform/message_target.h"

namespace norvi {

/// The message definition the program gives the link library's Init.
void FillMessageDefinition(DATA_CONNECT_MSG_DEF_STRUCT& def);

/// Offers the message to the link library; when the library did not take it and it is
/// the connect query, accepts the proposed bridge (the device record into the record's
/// LinkInfo, 1 into the answer word the query points at) if acceptBridges is set, and
/// leaves it unanswered (refused) otherwise. Returns the library's result.
int32_t OfferLinkMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam, bool acceptBridges);

}  // namespace norvi
