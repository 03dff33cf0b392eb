/*
 * Defines the program-wide objects; static storage keeps the very large record g_drives off the
 * stack.
 */
#include "core/state/program_globals.h"

namespace norvi {

T_ssDrives_ g_drives;
CZelkConnectCApp g_link;
DATA_CONNECT_MSG_DEF_STRUCT g_msgDef;
platform::MessageTarget* mainFrameHandle = nullptr;
std::string windowTitle;
char captionText[256] = "www";
std::string modelName = "Norvi";
std::string deviceName;
int deviceReady = 0;

}  // namespace norvi
