#pragma once
// Clearing the acquisition record and setting its initial values.

#include "common/t_ss_drives.h"

namespace zelk {

/// The maker's web address, the program's start-up caption when none is configured.
inline constexpr char kWebAddress[] = "www.norvi.example";

/// Clears the whole record to zero and sets every field's initial value.
void initialiseRecord(T_ssDrives_& record);

}  // namespace zelk
