#pragma once
// The program's own pictures, drawn by code: the start-up emblem, the hover highlight
// band and its arrows (one of each per background: index 0 black, 1 white), the toolbar
// button faces and the background of the tool bar bands. Each picture is drawn once per
// run and handed out as an implicitly shared copy.

#include <QImage>
#include <cstdint>

namespace norvi {

inline constexpr int kEmblemWidth = 253, kEmblemHeight = 275;
inline constexpr int kBarWidth = 800, kBarHeight = 147;
inline constexpr int kArrowWidth = 127, kArrowHeight = 147;
inline constexpr int kButtonWidth = 16, kButtonHeight = 15;

/// The round emblem with a grid and a sine wave, on the background's colour.
QImage emblemImage(int backgroundIndex);
/// The highlight band: dark blue on black, light blue on white.
QImage highlightBarImage(int backgroundIndex);
/// An arrow pointing left (or right) on the band's colours.
QImage arrowImage(int backgroundIndex, bool pointsLeft);
/// The face of toolbar button `commandId`; a blank face for an id without one.
QImage toolbarButtonImage(uint32_t commandId);
/// The texture behind the tool bar bands.
QImage bandBackgroundImage();

}  // namespace norvi
