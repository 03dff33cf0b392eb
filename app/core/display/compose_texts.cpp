// ComposeTexts: the start-up caption and animation in the caption font, then in the
// picture's text font the volts read-out, the legend, the instantaneous values, the
// digital lane labels, the test-mode line and the diagnostic overlay. The texts are made
// by picture_readouts and diagnostic_overlay; this file places them.
#include <algorithm>
#include <cstring>

#include "common/relaxed.h"
#include "core/display/compose_frame.h"
#include "core/display/diagnostic_overlay.h"
#include "core/display/marker_elements.h"
#include "core/display/picture_readouts.h"
#include "core/display/trace_points.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "platform/clock.h"

namespace norvi {
namespace {

constexpr Colour kCaptionColour = rgb(70, 70, 70);
constexpr Colour kAnimationColour = rgb(150, 150, 150);
constexpr Colour kStatusTextColour = rgb(112, 176, 96);  // test-mode line and overlay
constexpr int kCaptionRightOfLeft = 435, kCaptionY = 460;
constexpr int kAnimationSteps = 70;
constexpr int kLineHeight = 16;
constexpr int kLaneLabelBottom = 485;
constexpr int kTestLineX = 85, kTestLineY = 480;
constexpr int kStartupDone = 3;

// Caption and animation end independently: the caption by time since startTick or by bit 0 of
// DiagFlags, the animation once StartupStage reaches kStartupDone. The caption font stays selected
// afterwards, so the caller has to choose the next one.
void composeStartup(PictureCanvas& text) {
    text.font(PictureFont::Caption);
    if (platform::tickCount() - g_display.startTick < kLogoShownMs && (g_drives.DiagFlags & 1) == 0) {
        char caption[sizeof captionText];
        std::memcpy(caption, captionText, sizeof caption);
        // Ends the copy within its buffer even if captionText holds no zero byte.
        caption[sizeof caption - 1] = '\0';
        text.textColour(kCaptionColour);
        text.text(g_drives.ScreenLeft + kCaptionRightOfLeft, kCaptionY, caption);
    }
    if (loadRelaxed(g_drives.StartupStage) < kStartupDone) {
        int& step = g_readout.animationStep;
        // Moves one step per composed frame, so its speed follows the frame rate. Steps 0 to 69
        // put the text at x = 20 to 710 before it starts again at the left.
        step = (step + 1) % kAnimationSteps;
        text.textColour(kAnimationColour);
        text.text(20 + 10 * step, 70, ">> >>");
    }
}

void composeVoltsReadout(PictureCanvas& text) {
    static VoltsReadout readout;  // its texts are fixed buffers; kept between frames
    ComputeVoltsReadout(readout);
    if (!readout.shown) return;
    text.textColour(ChannelDrawColour(readout.channel));
    text.text(readout.voltsX, readout.y, readout.volts);
    text.text(readout.factorX, readout.y, readout.factor);
    text.text(readout.productX, readout.y, readout.product);
    if (readout.custom[0] != '\0') text.text(readout.customX, readout.y, readout.custom);
}

// Lane labels, legend lines and value lines of every channel; returns the value lines.
int composeChannelTexts(PictureCanvas& text) {
    const T_ssDrives_& r = g_drives;
    ScreenElement& legend = ScreenElementTable[kLegendElement];
    const ScreenElement& values = ScreenElementTable[kValueBoxElement];
    const bool legendLines = (g_settings.legendShown & 1) != 0;
    const bool valueLines = loadRelaxed(r.ValueBoxOn) != 0;
    int legendCount = 0, valueCount = 0, laneOffset = 0;
    ReadoutText line;
    // Limits the loop to the per-channel arrays, whatever count the record holds.
    const int channels = std::clamp<int32_t>(r.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        const bool shown = (r.ChannelShown[c] & 1) != 0;
        const bool digital = r.DigitalChannel[c] != 0;
        if (digital && shown) {
            text.textColour(DigitalLabelColour(g_settings.background));
            for (int k = 0; k < kDigitalLanes; ++k) {
                char label[3];
                LaneLabel(c, k, label);
                text.text(r.ScreenLeft, kLaneLabelBottom - kLaneSpacing * k - laneOffset, label);
            }
            // Grows for shown digital channels alone, in the same step as g_trace.laneOffset in
            // composeChannel, so that the labels stay level with their lanes. The second such
            // channel has its labels one kLaneOffsetStep higher than the first.
            laneOffset += kLaneOffsetStep;
        }
        // Done for the current channel even when it is hidden, but not while the record is live;
        // the stored position then keeps its last value.
        if (c == r.CurrentChannel && !RecordLive()) g_readout.pointerRingPos = PointerRingPosition(c);
        if (shown && !digital) {
            text.textColour(ChannelDrawColour(c));
            if (legendLines) {
                LegendLine(c, line);
                text.text(legend.x, legend.y + kLineHeight * legendCount, line);
                // The element grows with the lines drawn, so three analogue channels make it 48
                // high. With no legend line this frame the previous height remains.
                legend.height = kLineHeight * (legendCount + 1);
                ++legendCount;
            }
            if (valueLines) {
                ValueLine(c, line);
                text.text(values.x, values.y + kLineHeight * valueCount, line);
                ++valueCount;
            }
        } else {
            // Hidden channels never reach composeChannelMarkers in ComposeTraces, and digital ones
            // skip it, so their marker elements are switched off here; otherwise elements from an
            // earlier frame could stay active.
            DeactivateChannelMarkers(c);
        }
    }
    return valueCount;
}

void composeOverlay(PictureCanvas& text) {
    static DiagnosticOverlay overlay;  // fixed texts, kept between frames
    BuildDiagnosticOverlay(overlay);
    for (int i = 0; i < overlay.count; ++i) text.text(overlay.items[i].x, overlay.items[i].y, overlay.items[i].text);
}

}  // namespace

void ComposeTexts(PictureCanvas& text) {
    SanitiseCustomScaling();
    composeStartup(text);

    text.font(PictureFont::Text);
    composeVoltsReadout(text);
    // Has to come before composeChannelTexts, which takes the legend's x and y for its lines.
    KeepLegendInside();
    const int valueLines = composeChannelTexts(text);
    // Holds for both the test-mode line and the overlay; composeOverlay sets no colour of its own.
    text.textColour(kStatusTextColour);
    if (g_display.testMode != 0) {
        ReadoutText line;
        TestModeLine(line);
        text.text(kTestLineX, kTestLineY, line);
    }
    if (DiagnosticOverlayShown()) composeOverlay(text);
    // Without value lines the box keeps the height of one: 0 or 1 line gives 18, 3 lines give 50.
    ScreenElementTable[kValueBoxElement].height = kLineHeight * std::max(valueLines, 1) + 2;
}

}  // namespace norvi
