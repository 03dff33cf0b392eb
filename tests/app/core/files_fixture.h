#pragma once
// What the tests of the files and exports start from: a CoreTest with a scripted file
// dialog, recorded message boxes, a fixed local time and capture-file calls that are
// recorded (and answered as a test says) instead of reaching the link library.

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "app/scripted_dialogs.h"
#include "core/files/file_dialog.h"
#include "core/state/link_calls.h"
#include "core/state/local_time.h"
#include "core/state/message_box.h"
#include "core/state/program_globals.h"

namespace core_testing {

using app_testing::ScriptedDialogs;

struct ShownBox {
    std::string caption, text;
    bool operator==(const ShownBox&) const = default;
};
struct RecordedBoxes final : norvi::MessageBoxes {
    std::vector<ShownBox> shown;
    void show(const std::string& caption, const std::string& text) override { shown.push_back({caption, text}); }
};

/// 14:05:09 on 3 March 2024, unless a test sets another time.
struct FixedLocalClock final : norvi::LocalClock {
    std::tm time = at(2024, 3, 3, 14, 5, 9);
    std::tm localNow() override { return time; }
    static std::tm at(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return t;
    }
};

/// The capture-file calls: every path is recorded; writes and reads succeed (setting the
/// file state's bits 31 and 30) unless a test says otherwise.
struct CaptureFileCalls final : norvi::LinkCalls {
    std::vector<std::string> written, read;
    int deInits = 0;
    bool writeSucceeds = true;
    int writeError = 0;             // errno of a failed write
    int32_t readResult = 1;         // ReadDataFromFileC's result
    bool readSucceeds = true;       // bit 30 set: the file was read completely
    std::string deviceNameInFile;   // put into the record by a read, when not empty

    int32_t WriteDataToFileC(const char* path) override {
        written.push_back(path);
        if (!writeSucceeds) {
            errno = writeError;
            return 0;
        }
        norvi::g_drives.FileState = int32_t(uint32_t(norvi::g_drives.FileState) | 0x80000000u);
        return 1;
    }
    int32_t ReadDataFromFileC(const char* path, T_ssDrives_*) override {
        read.push_back(path);
        if (!deviceNameInFile.empty()) setDeviceName(deviceNameInFile.c_str());
        if (readSucceeds) norvi::g_drives.FileState = int32_t(uint32_t(norvi::g_drives.FileState) | 0x40000000u);
        return readResult;
    }
    void DeInit() override { ++deInits; }
};

class FilesTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        norvi::setFileDialogs(&dialogs);
        norvi::setMessageBoxes(&boxes);
        norvi::setLocalClock(&clock);
        norvi::setLinkCalls(&captures);
    }
    void TearDown() override {
        norvi::setMessageBoxes(nullptr);
        CoreTest::TearDown();  // puts the other doors back
    }
    /// The "Error:%s!" box for path.
    static ShownBox fileError(const std::string& path) { return {"NorviOscillograph", "Error:" + path + "!"}; }

    ScriptedDialogs dialogs;
    RecordedBoxes boxes;
    FixedLocalClock clock;
    CaptureFileCalls captures;
};

}  // namespace core_testing
