#pragma once
// Serial devices that exist but that this user may not open. The search meets them on
// its thread; the program asks for them on the GUI thread, to tell the user how to get
// access (membership of the device's group).

#include "common/com_port_refusal.h"
#include "platform/serial_port.h"

namespace zelk {

/// Keeps a failed open of COM `number` when the device refused it for lack of permission.
void notePortOpen(int number, const platform::PortOpenResult& opened);
/// The refusal met last; false (out untouched) when there was none.
bool lastPortRefusal(COM_PORT_REFUSAL_STRUCT& out);

void resetPortRefusals();

}  // namespace zelk
