#pragma once
// The user language file Language.txt in the program directory. It is written at every
// exit with the three text tables, each block framed by separator and header lines, every
// line ended by NUL CR LF and every entry tagged "BB-NNN->" (block, entry); the next start
// reads the custom block (00) back into text table 0. The user edits that block's texts,
// in UTF-8 (what a Linux editor writes) or in GBK.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/lang/text_tables.h"

namespace norvi {

inline constexpr char kLanguageFileName[] = "Language.txt";
/// The address the block-0 instructions ask translators to send their file to.
inline constexpr char kTranslationsAddress[] = "translations@norvi.example";

/// The custom texts a language file supplies.
struct CustomTexts {
    std::string text[kTextEntries];  // the program's byte texts (GBK for Chinese)
    bool found[kTextEntries] = {};
    bool utf8 = false;               // the block's texts were UTF-8 with a non-ASCII byte
};

/// The custom texts in the bytes of a language file: tags 00-000-> and 00-003-> to
/// 00-121->, each text up to the CR LF that ends its line within 200 bytes of the tag (its
/// last byte dropped when it is the NUL of a written line); fewer than 200 bytes hold none.
/// The texts are taken as UTF-8 when all of them are valid UTF-8, else as GBK.
CustomTexts ParseLanguageFile(std::span<const uint8_t> bytes);
/// The whole file as WriteLanguageFile writes it from the text tables.
std::vector<uint8_t> LanguageFileBytes();

/// Writes Language.txt from the text tables at shutdown; 1 written, 0 failed (the old file
/// stays as it was).
int WriteLanguageFile();
/// Reads the custom texts of Language.txt into table and marks them in found; a missing,
/// short or tagless file supplies none.
void ReadLanguageFile(std::string (&table)[kTextEntries], bool (&found)[kTextEntries]);

/// What the reader found out about the file for the writer; a test resets it with
/// g_languageFile = {}.
struct LanguageFileState {
    bool customUtf8 = false;  // the custom block was read as UTF-8 and is written back so
};
extern LanguageFileState g_languageFile;

}  // namespace norvi
