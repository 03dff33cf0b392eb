#pragma once
// DisplayState: the program's display settings and display run-time state, and the table
// of the 70 screen elements that are at once text boxes, hover areas and hit boxes.
// Plain global data, read and written on the GUI thread only.

#include <cstdint>

namespace norvi {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct DisplayState {
    int hCursorY[2] = {450, 50};  // horizontal line 1 (bottom) and line 2 (top)
    int vCursor2X = 750;          // vertical line 2; line 1 is the record's TriggerX
    int cursorFlags = 1;          // bit 0: volts read-out on, line 2 moved; bit 1: vertical line 2 moved
    int measureMode = 0;          // low 2 bits: 0 off, 1 peak, 2 top, 3 bottom
    int voltsIndexed = 0;         // 1: HeightExtent indexes voltsTable
    int invert[8] = {};           // bit 0: channel inverted
    uint8_t digitalPort[8] = {};  // port letter index of a digital channel (A..J)
    int spectrumMarkerX = 400;
    int windowRequest = 1;        // bit 0 fit the window, bit 1 toggle full screen
    int fullScreen = 0;
    Rect savedWindowRect;
    Rect lastWindowRect;
    int windowMoved = 0;
    Rect clientRect;
    int topMargin = 50;
    int rightMargin = 0;
    int bottomMargin = 17;
    int surfaceClientW = 0;
    int surfaceClientH = 0;
    int recreateSurfaces = 0;
    const char* hintText = nullptr;  // an entry of the language text table
    int testMode = 0;                // 0 off, 1..4
    int testModel = 0;
    int testModelCount = 48;
    int pointerX = 0;
    int pointerY = 0;
    int hoverActive = 0;
    int hoverElement = 0;
    int frameCount = 0;
    int framesPerSecond = 0;
    uint32_t lastSecondTick = 0;
    uint32_t startTick = 0;
};

extern DisplayState g_display;

struct ScreenElement {
    int32_t id;
    int32_t state;   // bit 0 active, bit 1 no hover highlight, bit 2 not hit-tested
    int32_t x, y, width, height;
    int32_t flags;   // bits 0-1 pressed third; bit 4 arrows on hover
};

inline constexpr int kScreenElements = 70;
extern ScreenElement ScreenElementTable[kScreenElements];

// The elements the program places and tests by their ids.
inline constexpr int kLegendElement = 17;
inline constexpr int kVertical1Element = 34;
inline constexpr int kVertical2Element = 35;
inline constexpr int kHorizontal1Element = 36;
inline constexpr int kHorizontal2Element = 37;
inline constexpr int kValueBoxElement = 38;
inline constexpr int kZeroMarkerElement = 41;     // + channel
inline constexpr int kTriggerMarkerElement = 49;  // + channel
inline constexpr int kVoltsElement = 58;
inline constexpr int kFactorElement = 59;
inline constexpr int kDragHandleElement = 69;

/// Sets or clears an element's active bit (state bit 0).
void SetElementActive(int id, bool active);

}  // namespace norvi
