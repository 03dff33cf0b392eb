// Property: any byte stream of the block family (status replies and checksummed data blocks), after three
// set-up bytes, is parsed without a fault, and parsing it whole or in pieces cut anywhere
// leaves the same record, rings and parser statistics.

#include <cstddef>
#include <cstdint>

#include "parser_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkWholeAgainstPieces(fuzz::ParsedFamily::Block, data, size);
    return 0;
}
