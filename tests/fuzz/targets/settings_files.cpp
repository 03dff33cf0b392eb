// Property: a file of any content read as the model settings file or as PortIndex.cfg is
// read without a fault. The settings block then holds every value the program indexes or
// divides by within its range (language 0..2, background 0 or 1, saved volts indices in
// the volts table, the selected custom channel 0..7, line width 0..4, custom titles and
// units of at most 10 characters), and the load reports a complete block exactly when the
// file held 1032 bytes or more. The port marks take the file's first 255 bytes exactly
// when it held 256 or more, else they stay as they were; mark 255 never changes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/settings/settings_files.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "fuzz_check.h"
#include "scratch_file.h"

namespace {

constexpr size_t kBlock = sizeof(norvi::ModelSettings);
constexpr size_t kTextLimit = 10;

void checkSettingsInRange(const norvi::ModelSettings& s) {
    FUZZ_CHECK(s.language >= 0 && s.language <= 2);
    FUZZ_CHECK(s.background == 0 || s.background == 1);
    for (int32_t saved : s.savedHeightExtent) FUZZ_CHECK(saved >= 0 && saved < norvi::kVoltsTableRoom);
    FUZZ_CHECK(s.selectedCustomChannel >= 0 && s.selectedCustomChannel < kMaxChannels);
    FUZZ_CHECK(s.lineWidth >= 0 && s.lineWidth <= 4);
    for (int c = 0; c < kChannelSlots; ++c) {
        for (size_t k = kTextLimit; k < sizeof s.customTitle[c]; ++k) FUZZ_CHECK(s.customTitle[c][k] == 0);
        for (size_t k = kTextLimit; k < sizeof s.customUnits[c]; ++k) FUZZ_CHECK(s.customUnits[c][k] == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool directorySet = [] {
        const std::string settings = fuzz::scratchPath("Norvi.cfg");
        norvi::setProgramDir(settings.substr(0, settings.rfind('/')));
        return true;
    }();
    (void)directorySet;

    norvi::modelName = "Norvi";
    norvi::g_settings = {};
    FUZZ_CHECK(fuzz::writeScratchFile(fuzz::scratchPath("Norvi.cfg"), data, size, size));
    const int complete = norvi::LoadSettings();
    FUZZ_CHECK(complete == (size >= kBlock ? 1 : 0));
    checkSettingsInRange(norvi::g_settings);

    uint8_t before[256];
    for (int i = 0; i < 256; ++i) before[i] = uint8_t(i * 13 + 5);
    std::memcpy(norvi::g_drives.PortMark, before, sizeof before);
    FUZZ_CHECK(fuzz::writeScratchFile(fuzz::scratchPath("PortIndex.cfg"), data, size, size));
    FUZZ_CHECK(norvi::LoadPortIndex() == 1);
    const uint8_t* expected = size >= 256 ? data : before;
    FUZZ_CHECK(std::memcmp(norvi::g_drives.PortMark, expected, 255) == 0);
    FUZZ_CHECK(norvi::g_drives.PortMark[255] == before[255]);
    return 0;
}
