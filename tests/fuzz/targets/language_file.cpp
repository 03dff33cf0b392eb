// Property: a file of any content read as Language.txt is read without a fault; it supplies
// custom texts only for entries 0 and 3 to 121 (the two language names never come from the
// file), none from a file of fewer than 200 bytes, each text without a NUL; LoadTexts takes
// exactly those texts; and the file written back from the tables reads back to the same
// texts, a text longer than the 180 bytes a written entry holds to its start.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/lang/language_file.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "fuzz_check.h"
#include "scratch_file.h"

namespace {

constexpr size_t kShortestFile = 200;
constexpr size_t kWrittenText = 180;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool directorySet = [] {
        const std::string file = fuzz::scratchPath(norvi::kLanguageFileName);
        norvi::setProgramDir(file.substr(0, file.rfind('/')));
        return true;
    }();
    (void)directorySet;

    const norvi::CustomTexts texts = norvi::ParseLanguageFile(std::span<const uint8_t>(data, size));
    for (int k = 0; k < norvi::kTextEntries; ++k) {
        if (!texts.found[k]) continue;
        FUZZ_CHECK(size >= kShortestFile);
        FUZZ_CHECK(k != 1 && k != 2);
        FUZZ_CHECK(texts.text[k].find('\0') == std::string::npos);
    }

    // The same bytes as the file LoadTexts reads, then written back and read again.
    norvi::g_textState = {};
    norvi::g_languageFile = {};
    FUZZ_CHECK(fuzz::writeScratchFile(fuzz::scratchPath(norvi::kLanguageFileName), data, size, size));
    norvi::LoadTexts();
    for (int k = 0; k < norvi::kTextEntries; ++k)
        if (texts.found[k]) FUZZ_CHECK(texts.text[k] == norvi::TextIn(norvi::kCustomLanguage, k));
    std::string before[norvi::kTextEntries];
    for (int k = 0; k < norvi::kTextEntries; ++k) before[k] = norvi::TextIn(norvi::kCustomLanguage, k);
    FUZZ_CHECK(norvi::WriteLanguageFile() == 1);
    norvi::g_textState = {};
    norvi::LoadTexts();
    for (int k = 0; k < norvi::kTextEntries; ++k) {
        const std::string after = norvi::TextIn(norvi::kCustomLanguage, k);
        if (before[k].size() <= kWrittenText)
            FUZZ_CHECK(after == before[k]);
        else
            FUZZ_CHECK(after.size() <= before[k].size() && before[k].compare(0, after.size(), after) == 0);
    }
    return 0;
}
