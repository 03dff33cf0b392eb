#include "receive_parser.h"

namespace zelk {

void parseStream(const uint8_t*, size_t) {}
void parseBlock(const uint8_t*, size_t) {}
void parsePacketStream(const uint8_t*, size_t) {}
void readAndParsePacketPort() {}
void ageSerialParsers() {}
void clearPacketStatistics() {}
void resetReceiveParser() {}

}  // namespace zelk
