#include "port_search.h"

namespace zelk {

void startPortSearchThread() {}
void stopPortSearchThread() {}
int32_t searchOnCallerThread() { return 0; }
bool reopenCheck(uint32_t&) { return false; }
void resetPortSearch() {}

}  // namespace zelk
