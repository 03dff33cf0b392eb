#pragma once
// The handlers and update rules of the menu, toolbar and accelerator commands, by command
// id, as the command table calls them: a handler only changes state and leaves its hint;
// an update rule gives the command state word (bit 0 enabled, bit 1 ticked). Channel
// commands take their channel from the id's place in its range.

#include <cstdint>

namespace norvi {

// ---- Handlers ----------------------------------------------------------------------

void RememberSettingsCommand(uint32_t id);   // 32875
void ExitCommand(uint32_t id);               // 57665
void BestScreenSizeCommand(uint32_t id);     // 32847, 32810
void FullScreenCommand(uint32_t id);         // 32811
void ShowChannelCommand(uint32_t id);        // 32782-32789
void DifferentialCommand(uint32_t id);       // 32774
void DiffChannelBCommand(uint32_t id);       // 32790-32797: the CH(A) list sets DiffChannelB
void DiffChannelACommand(uint32_t id);       // 32798-32805: the CH(B) list sets DiffChannelA
void LineWidthCommand(uint32_t id);          // 32860-32863
void BackgroundCommand(uint32_t id);         // 32773
void ReverseCommand(uint32_t id);            // 32850-32857
void MeasurementCommand(uint32_t id);        // 32777-32780
void TriggerChannelCommand(uint32_t id);     // 32838-32845
void TriggerSwitchCommand(uint32_t id);      // 32808
void TriggerDirectionCommand(uint32_t id);   // 32807
void SwitchLanguageCommand(uint32_t id);     // 32833
void LanguageCommand(uint32_t id);           // 32775 English, 32776 Chinese, 32836 custom
void StartPauseCommand(uint32_t id);         // 32809
void TimeDomainCommand(uint32_t id);         // 32814 shorter, 32815 longer
void VoltageCommand(uint32_t id);            // 32817-32832
void ClearAllDataCommand(uint32_t id);       // 32859

// ---- Update rules --------------------------------------------------------------------

int RememberSettingsState(uint32_t id);
int FitWindowState(uint32_t id);        // 32810: enabled only while the window is normal
int ShowChannelState(uint32_t id);
int DifferentialState(uint32_t id);
int DiffChannelBState(uint32_t id);
int DiffChannelAState(uint32_t id);
int LineWidthState(uint32_t id);        // the 1-pixel item first turns a lineWidth of 0 into 1
int ReverseState(uint32_t id);
int MeasurementState(uint32_t id);
int TriggerChannelState(uint32_t id);
int TriggerSwitchState(uint32_t id);
int TriggerDirectionState(uint32_t id);
int StartPauseState(uint32_t id);
int VoltageState(uint32_t id);
int SamplingModeState(uint32_t id);     // 32848: enabled while real-time sampling was announced last

/// Channel (0..7) and direction (-1 decreases, +1 increases) of a voltage button id
/// 32817..32832; false for another id.
bool VoltageButton(uint32_t id, int& channel, int& direction);

}  // namespace norvi
