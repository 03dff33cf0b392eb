// Trace lines and the hex dump.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "trace.h"

using namespace zelk;

namespace {
// Checks that TraceInto cuts long lines and keeps the type within the slots by masking it, and
// that HexDump formats bytes, with a new record for each trace test.
std::unique_ptr<T_ssDrives_> freshRecord() { return std::make_unique<T_ssDrives_>(); }
}  // namespace

TEST(Trace, CutsAt200CharactersAndMasksTheType) {
    auto r = freshRecord();
    const std::string long250(250, 'x');
    TraceInto(*r, long250.c_str(), 2);
    EXPECT_EQ(std::string(200, 'x'), r->TraceText[2]);

    TraceInto(*r, "nine", 9);  // 9 AND 7 = 1
    EXPECT_STREQ("nine", r->TraceText[1]);

    TraceInto(*r, "shorter", 2);  // a new line replaces the old one whole
    EXPECT_STREQ("shorter", r->TraceText[2]);
}

TEST(Trace, EmptyTextChangesNothing) {
    auto r = freshRecord();
    TraceInto(*r, "kept", 3);
    TraceInto(*r, "", 3);
    // The null text must be refused before it is read; the slot still holding "kept" shows that
    // neither call cleared it.
    TraceInto(*r, nullptr, 3);
    EXPECT_STREQ("kept", r->TraceText[3]);
}

TEST(Trace, HexDumpIsTwoUpperCaseDigitsAndASpacePerByte) {
    const uint8_t bytes[] = {0x0A, 0xFF, 0x05, 0x00, 0xbe};
    EXPECT_EQ("0A FF 05 00 BE ", HexDump(bytes, sizeof bytes));
    EXPECT_EQ("", HexDump(bytes, 0));
}
