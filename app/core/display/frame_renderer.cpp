/*
 * Holds one borrowed renderer pointer; installing another replaces it without deleting the old
 * one.
 */
#include "core/display/frame_renderer.h"

namespace norvi {
namespace {

FrameRenderer* installed = nullptr;

}  // namespace

void setFrameRenderer(FrameRenderer* renderer) { installed = renderer; }

FrameRenderer* frameRenderer() { return installed; }

}  // namespace norvi
