#pragma once
// The device models a simulated device can play, as data. The identification fields go
// out unchanged in the identification reply; the host derives the name, the channel
// count and its tables from them.

#include <cstdint>
#include <string_view>

namespace devsim {

inline constexpr int kMaxDeviceChannels = 8;

struct ModelInfo {
    std::string_view name;     // "Zelk-52A": the name the host shows, without padding
    uint8_t channels;          // analogue plus digital channels; equals name digit 1
    uint8_t modelCode;         // name digit 1 = '1' + (code AND 7), digit 2 = '0' + (code >> 4)
    char letter;               // name character 7
    char suffix;               // name character 9; 0 stands for a blank
    uint8_t capability;        // volts/div table word W (VoltsSpec)
    uint8_t flags;             // A: bit 0 value box, bit 1 fixed range, bits 2-4 digital channels
    uint8_t scale;             // B: bits 0-2 volts exponent, bits 3-7 default volts index
    uint8_t digitalInputs;     // digital channels, the last ones; equals flags bits 2-4
    bool voltsIndexed;         // the volts byte of a request is an index into voltsTable
    const uint32_t* voltsList; // volts/div list (mV) when voltsIndexed: index i is entry (W >> 5 AND 7) + i
    uint8_t voltsListSize;
};

/// Every model, in a fixed order; the first is the default.
const ModelInfo* models(size_t* count);
/// The model whose name equals name (case-sensitive); null when there is none.
const ModelInfo* findModel(std::string_view name);
/// The default model (Zelk-52A).
const ModelInfo& defaultModel();

/// The 10-character device name the host builds from the identification fields.
void deviceNameOf(const ModelInfo& model, char out[10]);
/// True when channel c is one of the model's digital inputs.
bool isDigitalChannel(const ModelInfo& model, int c);
/// Volts per division in mV that the volts byte of a request selects, with the model's
/// volts multiplier applied; never 0.
uint32_t voltsPerDivMv(const ModelInfo& model, uint8_t voltsByte);
/// The volts byte a model starts with before any request sets it.
uint8_t defaultVoltsByte(const ModelInfo& model);

}  // namespace devsim
