#pragma once
// The screen elements that follow what the picture draws: the hit boxes of the four
// measurement lines, each channel's zero-line and trigger marker, and the legend box
// kept inside the picture. Qt-free; the drawing calls them before it draws the objects.

#include "core/state/display_state.h"

namespace norvi {

/// The measurement lines' hit boxes to the lines (x of 34 and 35, y of 36 and 37).
void UpdateLineHitBoxes();
/// Trigger marker of channel c (0..7): active at TriggerX - 15 and the trigger level
/// while c is the trigger channel with its trigger on; else inactive. True when active.
bool PlaceTriggerMarker(int c);
/// Zero-line marker of channel c (0..7): active at the zero line unless the device has
/// fixed ranges or c is inverted; else inactive. True when active.
bool PlaceZeroMarker(int c);
/// Both markers of channel c inactive (hidden or digital channels).
void DeactivateChannelMarkers(int c);
/// Legend box active while legendShown is non-zero, and held inside the picture.
void KeepLegendInside();

}  // namespace norvi
