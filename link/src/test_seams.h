#pragma once
// Puts the whole library back as it is at load, so that each test starts afresh. The
// record itself belongs to the caller.

namespace zelk {

void resetLibraryForTests();

}  // namespace zelk
