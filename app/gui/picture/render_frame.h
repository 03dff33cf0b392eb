#pragma once
// One frame: RenderFrame composes the picture as a display list (layout, frame rate,
// background, start-up emblem, traces, spectrum, hover highlight, texts; compose_frame.h)
// and, when the list differs from the one of the picture presented last, plays it onto
// the back buffer and presents it; PresentFrame hands the back buffer over as the
// presented buffer and tells the presenter (the view), which paints its 801 x 501 corner
// stretched into its own rectangle.

#include "core/display/frame_renderer.h"

namespace norvi {

/// Who shows presented frames: the view.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    /// A new picture is in g_surfaces.presented.
    virtual void framePresented() = 0;
};

/// Installs the presenter; nullptr: frames are composed and presented to nobody.
void setFramePresenter(FramePresenter* presenter);

/// Composes one frame, and paints and presents it when it shows something new.
void RenderFrame();
/// The painter as the main tick sees it: RenderFrame, and the surfaces released and
/// created anew for the main frame's window. The view installs it.
FrameRenderer& pictureRenderer();
/// Presents the back buffer's picture; false (nothing presented) when the main frame's
/// client area is smaller than 50 x 50 or there are no surfaces.
bool PresentFrame();

}  // namespace norvi
