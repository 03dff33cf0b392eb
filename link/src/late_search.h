#pragma once
// A device plugged in after the link search ended. The program, which watches for new
// serial devices, asks for one more search; it is ConnectComPortC's own search, run once
// on a thread of its own so that the GUI thread never waits for its probes. The link
// search counts as running again meanwhile (StartupStage 0), since every probe is
// refused otherwise. A device found becomes the serial link as at start-up (LinkKind 1,
// StartupStage 1, "ConnectCom OK!"); otherwise StartupStage goes back to what it was.

#include <cstdint>

namespace zelk {

/// Starts the late search: 1 when it started; 0 before Init, while a link exists, while
/// the start-up search window is still open (StartupStage 0) or while one runs already.
int32_t startLateSearch();
/// Waits for a late search to end; it ends early once stopPortSearchThread has asked the
/// searches to stop (Exit).
void waitForLateSearch();

void resetLateSearch();

}  // namespace zelk
