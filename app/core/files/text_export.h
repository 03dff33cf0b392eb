#pragma once
// The screen data text export ("Save the screen data", 32771, Ctrl+P): the samples of the
// current screen as raw three-digit codes, one TAB-separated column per shown channel and
// one CR LF line per sample, newest first.

#include <string>

#include "common/t_ss_drives.h"

namespace norvi {

/// The text of the screen in record: a header line (five blanks, TAB, then "chN" and TAB
/// per shown channel), an empty line, then DipNumber rows "-rrrr" TAB and per shown
/// channel the code at ring index (window end - r - 1) as three digits and TAB. Rows from
/// 10,000 on carry their number in five digits.
std::string ScreenText(const T_ssDrives_& record);
/// Replaces the file at path with the screen's text; 1 written, 0 failed (the old file
/// stays as it was).
int WriteScreenText(const std::string& path);
/// The command: asks for a .txt name, hint 47, writes; "Error:%s!" on failure.
void SaveScreenData();

}  // namespace norvi
