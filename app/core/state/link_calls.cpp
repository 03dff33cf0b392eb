/*
 * Forwards each link library call unchanged to g_link, through virtual methods that a replacement
 * can override one by one while inheriting the rest. Callers fetch the current object through
 * linkCalls(), so a reference kept across setLinkCalls() would still reach the earlier object.
 */
#include "core/state/link_calls.h"

#include "core/state/program_globals.h"

namespace norvi {
namespace {

LinkCalls libraryCalls;
LinkCalls* installed = &libraryCalls;

}  // namespace

int32_t LinkCalls::GetVer() { return g_link.GetVer(); }

int32_t LinkCalls::Init(platform::MessageTarget** window, DATA_CONNECT_MSG_DEF_STRUCT* def, T_ssDrives_* record) {
    return g_link.Init(window, def, record);
}

int32_t LinkCalls::LoadNetDiscoveryDataDefault(NET_DISCOVERY_RET_DATA_STRUCT* device) {
    return g_link.LoadNetDiscoveryDataDefault(device);
}

int32_t LinkCalls::GetNetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* out) { return g_link.GetNetConnectSt(out); }

int32_t LinkCalls::Exit() { return g_link.Exit(); }

int32_t LinkCalls::SetSendSpecialDataC(const uint8_t* bytes, int32_t length, int32_t priority) {
    return g_link.SetSendSpecialDataC(bytes, length, priority);
}

int32_t LinkCalls::ReadDataFromFileC(const char* path, T_ssDrives_* record) {
    return g_link.ReadDataFromFileC(path, record);
}

int32_t LinkCalls::WriteDataToFileC(const char* path) { return g_link.WriteDataToFileC(path); }

void LinkCalls::DeInit() { g_link.DeInit(); }
int32_t LinkCalls::ConnectNewComPortC() { return g_link.ConnectNewComPortC(); }

int32_t LinkCalls::GetComPortRefusalC(COM_PORT_REFUSAL_STRUCT* out) { return g_link.GetComPortRefusalC(out); }

// Mapping nullptr to libraryCalls keeps installed non-null, which linkCalls() relies on when it
// dereferences. The pointer is not owned, so a replacement must stay alive until another is
// installed.
void setLinkCalls(LinkCalls* calls) { installed = calls ? calls : &libraryCalls; }

LinkCalls& linkCalls() { return *installed; }

}  // namespace norvi
