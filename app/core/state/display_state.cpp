#include "core/state/display_state.h"

namespace norvi {

DisplayState g_display;

// {id, state, x, y, width, height, flags}. Positions follow the record's and DisplayState's
// start values (ScreenLeft 0, ScreenRight 800, TriggerX 50, vCursor2X 750, lines at 450 and
// 50); elements not named here are inactive and stay so.
void SetElementActive(int id, bool active) {
    if (id < 0 || id >= kScreenElements) return;
    int32_t& state = ScreenElementTable[id].state;
    state = active ? state | 1 : state & ~1;
}

ScreenElement ScreenElementTable[kScreenElements] = {
    {0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0},
    {2, 0, 0, 0, 0, 0, 0},
    {3, 0, 0, 0, 0, 0, 0},
    {4, 0, 0, 0, 0, 0, 0},
    {5, 0, 0, 0, 0, 0, 0},
    {6, 0, 0, 0, 0, 0, 0},
    {7, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 0, 0, 0, 0},
    {9, 0, 0, 0, 0, 0, 0},
    {10, 0, 0, 0, 0, 0, 0},
    {11, 0, 0, 0, 0, 0, 0},
    {12, 0, 0, 0, 0, 0, 0},
    {13, 0, 0, 0, 0, 0, 0},
    {14, 0, 0, 0, 0, 0, 0},
    {15, 0, 0, 0, 0, 0, 0},
    {16, 0, 0, 0, 0, 0, 0},
    {17, 1, 500, 300, 36, 17, 0},  // channel legend box (x = ScreenLeft + 500)
    {18, 0, 0, 0, 0, 0, 0},
    {19, 0, 0, 0, 0, 0, 0},
    {20, 0, 0, 0, 0, 0, 0},
    {21, 0, 0, 0, 0, 0, 0},
    {22, 0, 0, 0, 0, 0, 0},
    {23, 0, 0, 0, 0, 0, 0},
    {24, 0, 0, 0, 0, 0, 0},
    {25, 0, 0, 0, 0, 0, 0},
    {26, 0, 0, 0, 0, 0, 0},
    {27, 0, 0, 0, 0, 0, 0},
    {28, 0, 0, 0, 0, 0, 0},
    {29, 0, 0, 0, 0, 0, 0},
    {30, 0, 0, 0, 0, 0, 0},
    {31, 0, 0, 0, 0, 0, 0},
    {32, 0, 0, 0, 0, 0, 0},
    {33, 0, 0, 0, 0, 0, 0},
    {34, 3, 45, 0, 10, 500, 0},  // vertical line 1 hit box (TriggerX - 5)
    {35, 3, 745, 0, 10, 500, 0},  // vertical line 2 hit box (vCursor2X - 5)
    {36, 3, 0, 445, 800, 10, 0},  // horizontal line 1 hit box
    {37, 3, 0, 45, 800, 10, 0},  // horizontal line 2 hit box
    {38, 0, 653, 50, 50, 17, 0},  // instantaneous-value box (active when the device shows values)
    {39, 0, 0, 0, 0, 0, 0},
    {40, 0, 0, 0, 0, 0, 0},
    {41, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 0
    {42, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 1
    {43, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 2
    {44, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 3
    {45, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 4
    {46, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 5
    {47, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 6
    {48, 3, 0, 128, 20, 17, 0},  // zero-line marker of channel 7
    {49, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 0
    {50, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 1
    {51, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 2
    {52, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 3
    {53, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 4
    {54, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 5
    {55, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 6
    {56, 3, 0, 128, 40, 17, 0},  // trigger marker of channel 7
    {57, 0, 0, 0, 0, 0, 0},
    {58, 1, 70, 24, 65, 17, 0},  // volts read-out text box
    {59, 1, 200, 24, 65, 17, 48},  // factor text box (arrowed)
    {60, 0, 0, 0, 0, 0, 0},
    {61, 0, 0, 0, 0, 0, 0},
    {62, 0, 0, 0, 0, 0, 0},
    {63, 0, 0, 0, 0, 0, 0},
    {64, 0, 0, 0, 0, 0, 0},
    {65, 0, 0, 0, 0, 0, 0},
    {66, 0, 0, 0, 0, 0, 0},
    {67, 0, 0, 0, 0, 0, 0},
    {68, 0, 0, 0, 0, 0, 0},
    {69, 0, 0, 0, 50, 30, 48},  // drag handle
};

}  // namespace norvi
