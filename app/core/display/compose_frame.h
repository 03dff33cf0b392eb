#pragma once
// One frame of the picture, composed on a canvas in the fixed order of its parts:
// background, the start-up emblem, grid and lines, channel markers and traces, the
// differential trace, the spectrum, the hover highlight and the texts. Composing also
// does what every frame does to the state: the window ends follow the data or the
// trigger, the automatic measurement moves the lines, the markers' and read-outs' screen
// elements follow what is drawn, the spectrum's marker glides and the hover sets its
// hint. Qt-free; the Qt side plays the canvas onto the back buffer.

#include <cstdint>

#include "core/display/picture_canvas.h"

namespace norvi {

/// The start-up emblem and caption are shown this long after startTick.
inline constexpr uint32_t kLogoShownMs = 40000;

/// Counts the frame towards framesPerSecond.
void CountFrame();
/// Composes the frame on canvas (the parts below, in this order).
void ComposeFrame(PictureCanvas& canvas);

/// Grid, measurement lines, markers, channel traces and the differential trace.
void ComposeTraces(PictureCanvas& canvas);
/// Spectrum computation, spectrum bars and the peak marker.
void ComposeSpectrum(PictureCanvas& canvas);
/// The hovered element's hint, band and arrows.
void ComposeHoverHighlight(PictureCanvas& canvas);
/// Texts and read-outs on the picture.
void ComposeTexts(PictureCanvas& canvas);

}  // namespace norvi
