#pragma once
// What composes and presents the picture and owns its drawing surfaces: the Qt side's
// painter. The main tick and the window state reach it through this interface only, so
// that they run and are tested without Qt.

namespace norvi {

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    /// Composes one frame in the back buffer and presents it.
    virtual void renderFrame() = 0;
    /// Releases the drawing surfaces and creates them anew for the main frame's window.
    virtual void recreateSurfaces() = 0;
};

/// Installs the renderer; nullptr: frames are neither composed nor presented.
void setFrameRenderer(FrameRenderer* renderer);
/// The installed renderer, or nullptr.
FrameRenderer* frameRenderer();

}  // namespace norvi
