#pragma once
// The acquisition record shared by the link library and the program: nine sample rings,
// the settings sent to the device, the device's identity and link state, positions,
// counters and trace lines. The program owns the one instance; the link library
// initialises it on its first Init and fills it from then on. Nobody locks it: every
// field is a naturally aligned word or byte written in one store (see relaxed.h for the
// fields the port-search thread shares).

#include <cstddef>
#include <cstdint>

#include "common/net_discovery_ret_data.h"

inline constexpr int kChannelSlots = 9;             // slots 0-7 are device channels, 8 rides along
inline constexpr int kMaxChannels = 8;
inline constexpr uint32_t kRingSize = 8388608;      // samples per ring
inline constexpr uint32_t kRingMask = kRingSize - 1;  // a ring position's index is position AND this
inline constexpr int kTraceLines = 8;
inline constexpr int kTraceLineSize = 256;

// Identity of the live link (LinkInfo) or of the last loaded capture file (FileLinkInfo).
struct LinkInfoBlock {
    uint8_t Reserved0[8];
    int32_t ActiveLink;    // 1 serial link, 2 network link
    uint8_t PeerMac[6];
    uint8_t Reserved1[2];
    char PeerName[32];     // NUL-terminated, at most 31 characters; "Local_USB" for a local port
    uint32_t PeerIp;       // first octet in the lowest byte
    // Serial input the port could not keep, as its driver counted it, since Init (library;
    // stays 0 where the driver counts nothing, as on a pseudo-terminal).
    uint32_t InputOverruns;       // bytes lost: receiver overruns and driver buffer overflows
    uint32_t InputFramingErrors;  // bytes received with a framing or parity error
    uint8_t Reserved2[100];
    NET_DISCOVERY_RET_DATA_STRUCT ProposedDevice;  // the device the program agreed to connect to
};

static_assert(sizeof(LinkInfoBlock) == 256);
static_assert(offsetof(LinkInfoBlock, ActiveLink) == 8);
static_assert(offsetof(LinkInfoBlock, PeerName) == 20);
static_assert(offsetof(LinkInfoBlock, PeerIp) == 52);
static_assert(offsetof(LinkInfoBlock, InputOverruns) == 56);  // in what was reserved space
static_assert(offsetof(LinkInfoBlock, InputFramingErrors) == 60);
static_assert(offsetof(LinkInfoBlock, ProposedDevice) == 164);

struct T_ssDrives_ {
    int32_t AcqMode;                 // 0 none, 1 stream or packet family, 2 block family
    int32_t BaudRate;                // bit rate of the port last opened successfully
    int32_t VoltsSpec;               // capability byte of the identification reply
    int32_t FixedRange;              // identification flags bit 1
    int32_t ValueBoxOn;              // identification flags bit 0
    int32_t DisplayVoltageMultiple;  // identification scale byte + 1
    uint8_t ComPort;                 // COM port tried or in use; 0 stands for 256
    int32_t ClockConnectHardware;    // link watchdog, reloaded to 500, lowered per 30 ms tick
    uint32_t PulseTick;              // ms tick of the start or last extension of the DTR pulse
    int32_t ScreenLeft;
    int32_t ScreenRight;
    int32_t FileState;               // low 16 bits 300; bit 29 writing, bit 30 read ok, bit 31 write ok
    int32_t ChannelCount;            // channel slots in use, at most 8
    int32_t DeviceChannels;
    int32_t SlowTimebase;
    int32_t ViewOption;
    int32_t CurrentChannel;
    int32_t TriggerChannel;
    int32_t LevelScaleMask;
    int32_t RunFlags;                // bit 0: live acquisition
    int32_t StreamChannel;           // channel pointer of the sample stream
    int32_t ChDisplayEnStatusFormMcu;  // stream mask: bit c set, the device sends channel c
    int32_t TriggerX;
    int32_t DiffOn;
    int32_t DiffChannelA;
    int32_t DiffChannelB;
    int32_t TimebaseCopy;
    int32_t ChannelShown[kChannelSlots];
    int32_t ChannelOffset[kChannelSlots];
    uint32_t ChannelSpare[kChannelSlots];
    int32_t TriggerEnable[kChannelSlots];  // bit 0 enabled (main), bit 1 device reported a trigger
    int32_t DipNumber[kChannelSlots];
    int32_t HeightExtent[kChannelSlots];
    int32_t FactorIndex[kChannelSlots];
    uint32_t TrigWritePos;
    uint32_t PrevStepPos;
    uint32_t LastStepPos;
    int32_t DeviceDipNumber;
    uint32_t TriggeredEnd[kChannelSlots];
    uint32_t FollowPos[kChannelSlots];
    uint32_t TriggerPos[kChannelSlots];
    uint32_t WindowEnd[kChannelSlots];
    uint32_t StepPos[kChannelSlots];
    uint32_t PointComData[kChannelSlots];  // receive position
    uint32_t RingMark1[kChannelSlots];
    uint8_t TriggerLevel[kChannelSlots];
    uint8_t TriggerEdge[kChannelSlots];    // bit 0 rising
    uint8_t TriggerFound[kChannelSlots];
    uint8_t Ring[kChannelSlots][kRingSize];
    uint8_t TimeSizeSpare;
    uint8_t TimeSizeAdj;             // acquisition time base index 0-52
    uint8_t TimeSizeOnLock;          // display time base index for stored data
    uint32_t RingMark2;
    uint8_t DigitalChannel[kChannelSlots];
    uint8_t DigitalBit[kChannelSlots];
    uint8_t ComData[16];             // the last 16 sample bytes, as a ring
    uint32_t ComDataCount;
    uint8_t DeviceInfo[16];          // last identification reply from its leading 0xFF on
    int32_t PendingBlocks;
    int32_t GoodBlocks;
    char DeviceName[12];             // "Zelk-XXX  " until identified
    uint8_t PortMark[256];           // 0xAA: a device was once found on port (number AND 255)
    int32_t GoodReplies;
    int32_t BadReplies;
    uint8_t ChannelMean[8];
    int32_t AutoLevelPending;
    uint32_t MeanDivisor;
    char WebAddress[256];
    uint8_t RequestFrame[10];        // the serial request being sent
    int32_t ReplyBytes[7];           // last status reply: length byte and six bytes
    int32_t BlockHeader[4];
    char TraceText[kTraceLines][kTraceLineSize];
    int32_t DiagFlags;               // bit 0 diagnostic mode, bit 1 overlay shown
    LinkInfoBlock LinkInfo;
    LinkInfoBlock FileLinkInfo;
    uint8_t LinkKind;                // 0 none, 1 serial/USB port, 2 network
    uint8_t StartupStage;            // 0 searching, 1 search ended, 2 and 3 set by the program
    uint8_t PacketMode;              // 1: the device speaks the packet protocol
    int32_t FileDiagFlags;
};

// The device name before any identification; characters 5, 6, 7 and 9 come from the device.
inline constexpr char kInitialDeviceName[] = "Zelk-XXX  ";
