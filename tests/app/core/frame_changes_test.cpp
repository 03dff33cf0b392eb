// A frame's display list is the whole of what it shows: it changes with every kind of
// input the picture reads (samples, settings, record and display fields, the pointer's
// hover, the start-up emblem's 40 seconds and the start-up animation) and stays the same
// from frame to frame while nothing changes, so that an unchanged frame need not be
// painted or presented.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "app/core/picture_fixture.h"
#include "common/relaxed.h"
#include "core/display/compose_frame.h"
#include "core/display/display_list.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

constexpr uint32_t kEnd = 200000;

class FrameChanges : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        T_ssDrives_& r = g_drives;
        r.ChannelCount = 2;
        r.ChannelShown[0] = r.ChannelShown[1] = -1;
        r.ChDisplayEnStatusFormMcu = 0x03;
        r.RunFlags = -1;
        r.TimeSizeAdj = r.TimeSizeOnLock = 32;  // the windows end at the follow positions
        r.DipNumber[0] = 1600;
        storeRelaxed(r.StartupStage, 3);
        for (int c = 0; c < 2; ++c) {
            r.FollowPos[c] = r.PointComData[c] = r.WindowEnd[c] = kEnd;
            for (uint32_t k = 0; k < 4000; ++k) r.Ring[c][kEnd - 3000 + k] = uint8_t(100 + (k * (c + 3)) % 50);
        }
        g_display.startTick = platform::tickCount() - 60000;  // the emblem's 40 seconds are over
    }
    void TearDown() override {
        for (int c = 0; c < 2; ++c) clearRing(c);
        PictureTest::TearDown();
    }
    // The digest of the next frame.
    uint64_t frame() {
        list_->reset();
        ComposeFrame(*list_);
        return list_->digest();
    }
    // Frames until two in a row are the same (the automatic measurement and the
    // spectrum's marker settle over frames); the digest of the settled frame.
    uint64_t settled() {
        uint64_t last = frame();
        for (int k = 0; k < 1000; ++k) {
            const uint64_t next = frame();
            if (next == last) return next;
            last = next;
        }
        ADD_FAILURE() << "the frames did not settle";
        return last;
    }

    std::unique_ptr<DisplayList> list_ = std::make_unique<DisplayList>();
};

TEST_F(FrameChanges, AFrameWithoutChangesRepeatsTheLastOne) {
    const uint64_t first = settled();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(first, frame()) << k;
}

struct Change {
    const char* name;
    std::function<void()> apply;
};
std::ostream& operator<<(std::ostream& os, const Change& c) { return os << c.name; }

class EachInput : public FrameChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(EachInput, ChangesTheFrame) {
    const uint64_t before = settled();
    GetParam().apply();
    EXPECT_NE(before, frame());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EachInput,
    ::testing::Values(
        Change{"NewSamplesFollowed", [] { g_drives.FollowPos[0] += 48; }},
        Change{"ASampleInTheWindowRewritten", [] { g_drives.Ring[1][kEnd - 400] ^= 0x20; }},
        Change{"Background", [] { g_settings.background = 1; }},
        Change{"LineWidth", [] { g_settings.lineWidth = 3; }},
        Change{"SpectrumOn", [] { g_settings.spectrumOn[0] = 1; }},
        Change{"LegendShown", [] { g_settings.legendShown = 1; }},
        Change{"TriggerLine", [] { g_drives.TriggerX += 7; }},
        Change{"ChannelOffset", [] { g_drives.ChannelOffset[1] += 5; }},
        Change{"ChannelHidden", [] { g_drives.ChannelShown[1] = 0; }},
        Change{"VoltsPerDivision", [] { g_drives.HeightExtent[0] *= 2; }},
        Change{"HorizontalLine", [] { g_display.hCursorY[1] += 3; }},
        Change{"VerticalLine2", [] { g_display.vCursor2X -= 3; }},
        Change{"Inverted", [] {
            g_drives.LevelScaleMask = 1;
            g_display.invert[0] = 1;
        }},
        Change{"Hover", [] {
            g_display.hoverActive = 1;
            g_display.hoverElement = kFactorElement;  // highlighted, with arrows
        }},
        Change{"DiagnosticOverlay", [] { g_drives.DiagFlags = 3; }},
        Change{"EmblemShownAgain", [] { g_display.startTick = platform::tickCount(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameChanges, TheEmblemDisappearsOnTheFirstFrameAfter40Seconds) {
    g_display.startTick = platform::tickCount() - (kLogoShownMs - 30);
    const uint64_t withEmblem = settled();
    core_testing::linkLoop().clock().advance(30);
    EXPECT_NE(withEmblem, frame());
}

TEST_F(FrameChanges, TheStartUpAnimationMovesEveryFrame) {
    storeRelaxed(g_drives.StartupStage, 1);
    uint64_t last = frame();
    for (int k = 0; k < 10; ++k) {
        const uint64_t next = frame();
        EXPECT_NE(last, next) << k;
        last = next;
    }
}

// Playing a list draws exactly what was recorded: a copy played from it has the same bytes.
TEST_F(FrameChanges, APlayedListRecordsTheSameOperations) {
    g_settings.spectrumOn[0] = 1;
    g_display.hoverActive = 1;
    g_display.hoverElement = kVertical2Element;
    frame();
    DisplayList copy;
    list_->playTo(copy);
    EXPECT_EQ(list_->bytes(), copy.bytes());
    EXPECT_EQ(list_->digest(), copy.digest());
}

}  // namespace
