// DrawTexts: the start-up caption and animation in the caption font, then in the
// picture's text font the volts read-out, the legend, the instantaneous values, the
// digital lane labels, the test-mode line and the diagnostic overlay. The texts are made
// by picture_readouts and diagnostic_overlay; this file places and paints them.
#include <QFont>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

#include "common/relaxed.h"
#include "core/display/diagnostic_overlay.h"
#include "core/display/marker_elements.h"
#include "core/display/picture_readouts.h"
#include "core/display/trace_points.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "gui/picture/frame_parts.h"
#include "gui/picture/paint_helpers.h"
#include "gui/picture/render_frame.h"
#include "platform/clock.h"

namespace norvi {
namespace {

constexpr Colour kCaptionColour = rgb(70, 70, 70);
constexpr Colour kAnimationColour = rgb(150, 150, 150);
constexpr Colour kStatusTextColour = rgb(112, 176, 96);  // test-mode line and overlay
constexpr int kCaptionRightOfLeft = 435, kCaptionY = 460;
// With 10 pixels a step from x = 20, the animation runs from 20 to 710 and starts over.
constexpr int kAnimationSteps = 70;
constexpr int kLineHeight = 16;
constexpr int kLaneLabelBottom = 485;
constexpr int kTestLineX = 85, kTestLineY = 480;
constexpr int kStartupDone = 3;

QFont captionFont() {
    QFont font;
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont textFont() {
    QFont font;
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The caption and the animation have separate conditions, so either can show without the other:
// the caption depends on elapsed time and bit 0 of DiagFlags, the animation on the start-up stage.
void drawStartup(QPainter& painter) {
    painter.setFont(captionFont());
    PictureText text(painter);
    if (platform::tickCount() - g_display.startTick < kLogoShownMs && (g_drives.DiagFlags & 1) == 0) {
        char caption[sizeof captionText];
        std::memcpy(caption, captionText, sizeof caption);
        // Ends the copy even if the source fills its array without a terminator, as draw() reads
        // up to the first zero byte.
        caption[sizeof caption - 1] = '\0';
        text.colour(kCaptionColour);
        text.draw(g_drives.ScreenLeft + kCaptionRightOfLeft, kCaptionY, caption);
    }
    if (loadRelaxed(g_drives.StartupStage) < kStartupDone) {
        int& step = g_readout.animationStep;
        // The step advances once per call, so the speed follows the frame rate and not the clock.
        // Step 0 moves to 1 and draws at x = 30; step 69 wraps to 0 and draws at x = 20.
        step = (step + 1) % kAnimationSteps;
        text.colour(kAnimationColour);
        text.draw(20 + 10 * step, 70, ">> >>");
    }
}

void drawVoltsReadout(PictureText& text) {
    static VoltsReadout readout;  // its texts are fixed buffers; kept between frames
    // Refills the kept read-out each frame, so shown and the texts must be read only after this
    // call.
    ComputeVoltsReadout(readout);
    if (!readout.shown) return;
    text.colour(ChannelDrawColour(readout.channel));
    text.draw(readout.voltsX, readout.y, readout.volts);
    text.draw(readout.factorX, readout.y, readout.factor);
    text.draw(readout.productX, readout.y, readout.product);
    if (readout.custom[0] != '\0') text.draw(readout.customX, readout.y, readout.custom);
}

// Lane labels, legend lines and value lines of every channel; returns the value lines.
int drawChannelTexts(PictureText& text) {
    const T_ssDrives_& r = g_drives;
    ScreenElement& legend = ScreenElementTable[kLegendElement];
    const ScreenElement& values = ScreenElementTable[kValueBoxElement];
    const bool legendLines = (g_settings.legendShown & 1) != 0;
    const bool valueLines = loadRelaxed(r.ValueBoxOn) != 0;
    // Rows are counted apart from channel numbers, so the lists have no gaps: if only analogue
    // channels 0 and 2 are shown, they take rows 0 and 1, at 0 and 16 pixels below the element's
    // y.
    int legendCount = 0, valueCount = 0, laneOffset = 0;
    ReadoutText line;
    const int channels = std::clamp<int32_t>(r.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        const bool shown = (r.ChannelShown[c] & 1) != 0;
        const bool digital = r.DigitalChannel[c] != 0;
        if (digital && shown) {
            text.colour(DigitalLabelColour(g_settings.background));
            for (int k = 0; k < kDigitalLanes; ++k) {
                char label[3];
                LaneLabel(c, k, label);
                text.draw(r.ScreenLeft, kLaneLabelBottom - kLaneSpacing * k - laneOffset, label);
            }
            // Grows only for shown digital channels, in channel order, just as drawChannel
            // advances g_trace.laneOffset; both must use the same step or the labels drift away
            // from their lanes.
            laneOffset += kLaneOffsetStep;
        }
        // Done before the shown test, so a hidden current channel still updates the ring position;
        // while the record is live the old value stays.
        if (c == r.CurrentChannel && !RecordLive()) g_readout.pointerRingPos = PointerRingPosition(c);
        if (shown && !digital) {
            text.colour(ChannelDrawColour(c));
            if (legendLines) {
                LegendLine(c, line);
                text.draw(legend.x, legend.y + kLineHeight * legendCount, line);
                // The height follows the rows drawn, 48 for three. With no legend line drawn it
                // keeps its former value.
                legend.height = kLineHeight * (legendCount + 1);
                ++legendCount;
            }
            if (valueLines) {
                ValueLine(c, line);
                text.draw(values.x, values.y + kLineHeight * valueCount, line);
                ++valueCount;
            }
        } else {
            // Hidden and digital channels do not pass through DrawChannelMarkers, so their
            // markers' screen elements are dealt with here.
            DeactivateChannelMarkers(c);
        }
    }
    return valueCount;
}

// Sets no colour itself: the items appear in the one the caller chose last.
void drawOverlay(PictureText& text) {
    static DiagnosticOverlay overlay;  // fixed texts, kept between frames
    BuildDiagnosticOverlay(overlay);
    for (int i = 0; i < overlay.count; ++i) text.draw(overlay.items[i].x, overlay.items[i].y, overlay.items[i].text);
}

}  // namespace

void DrawTexts(QPainter& painter) {
    SanitiseCustomScaling();
    drawStartup(painter);

    // The font comes before the PictureText, which takes its ascent on construction; the one in
    // drawStartup measured the caption font and cannot serve here.
    painter.setFont(textFont());
    PictureText text(painter);
    drawVoltsReadout(text);
    // Has to precede the channel texts, which place the legend lines from the element's current
    // position.
    KeepLegendInside();
    const int valueLines = drawChannelTexts(text);
    // Set after the channel texts, which leave their own colours behind; it holds for both the
    // test-mode line and the overlay.
    text.colour(kStatusTextColour);
    if (g_display.testMode != 0) {
        ReadoutText line;
        TestModeLine(line);
        text.draw(kTestLineX, kTestLineY, line);
    }
    if (DiagnosticOverlayShown()) drawOverlay(text);
    // Room for at least one line is kept even when none was drawn: 0 or 1 lines give 18, three
    // give 50.
    ScreenElementTable[kValueBoxElement].height = kLineHeight * std::max(valueLines, 1) + 2;
}

}  // namespace norvi
