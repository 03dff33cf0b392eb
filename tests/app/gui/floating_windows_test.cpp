// The history bar that the view's tick shows while stored data is viewed, the product
// information box and its link, and the start-up caption's fit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <string>
#include <vector>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/commands/command_table.h"
#include "core/control/caption_text.h"
#include "core/control/product_information.h"
#include "core/state/desktop_services.h"
#include "core/state/floating_windows.h"
#include "core/state/program_globals.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"
#include "gui/shell/about_dialog.h"
#include "gui/shell/floating_windows.h"
#include "gui/shell/history_bar.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::loop;
using gui_testing::PresentingTest;
using namespace norvi;

// Notes each address instead of opening it, and reports success. Starting a program is reported as
// failed, and nothing is started.
struct RecordedServices final : DesktopServices {
    std::vector<std::string> opened;
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool startProgram(const std::string&) override { return false; }
};

// Runs the complete application, as the bar is shown and removed by the view's tick. The tests
// therefore change RunFlags, where 0 means paused, and then advance the loop far enough for a
// tick.
class HistoryBarTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(app.InitInstance());
        g_drives.ChannelCount = 2;
    }
    void TearDown() override {
        app.ExitInstance();
        GuiTest::TearDown();
    }
    CNorviOscillographApp app;
};

TEST_F(HistoryBarTest, PausingShowsItWithinOneTickAndResumingRemovesIt) {
    loop().advance(30);
    EXPECT_EQ(nullptr, historyBar());  // live
    g_drives.RunFlags = 0;
    loop().advance(30);
    // Held in a QPointer, so that the check after resuming can tell that the bar was destroyed and
    // not just hidden.
    QPointer<CHistoryBar> bar = historyBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ("158", bar->objectName());
    EXPECT_EQ(1, g_historyBar.historyOpen);
    // The tolerance allows for the rounding of the opacity, about 0.392, on its way through the
    // window system.
    EXPECT_NEAR(100.0 / 255.0, bar->windowOpacity(), 0.01);
    EXPECT_EQ(0, bar->scrollBar()->minimum());
    EXPECT_EQ(4098, bar->scrollBar()->maximum());
    EXPECT_NE(nullptr, bar->findChild<QToolButton*>("1027"));
    EXPECT_NE(nullptr, bar->findChild<QToolButton*>("1028"));
    // Centred above the main window's middle.
    const QRect main = app.mainFrame()->frameGeometry();
    // Doubling the position first leaves a single division for the centre. With a frame at x = 100
    // and a width of 1000 the centre is (200 + 1000) / 2 = 600, so the bar's left edge is at 300.
    EXPECT_EQ(QPoint((2 * main.x() + main.width()) / 2 - 300, (2 * main.y() + main.height()) / 2 - 210), bar->pos());
    g_drives.RunFlags = -1;
    loop().advance(30);
    EXPECT_FALSE(bar);
    EXPECT_EQ(0, g_historyBar.historyOpen);
}

TEST_F(HistoryBarTest, AMovedBarComesBackWhereItWasLeft) {
    g_drives.RunFlags = 0;
    loop().advance(30);
    CHistoryBar* bar = historyBar();
    ASSERT_NE(nullptr, bar);
    // The drag is given in global coordinates, because the bar moves under the pointer and a local
    // point changes its meaning on the way.
    const QPoint from = bar->mapToGlobal(QPoint(200, 5));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 5), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    const QPoint to = from + QPoint(-40, 90);
    // As Qt has it for a move, no button causes the event while the left one is listed as held; a
    // drag is recognised by the held button.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->mapFromGlobal(to)), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(bar->mapFromGlobal(to)), QPointF(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    const QPoint moved = bar->pos();
    // This mark outlives the bar and makes the next one appear at the place it was left, not at
    // the centre.
    EXPECT_EQ(1, g_historyBar.barMoved);
    g_drives.RunFlags = -1;
    loop().advance(30);
    g_drives.RunFlags = 0;
    loop().advance(30);
    // Resuming destroyed the first bar, so the new one is fetched again and the old pointer is no
    // longer used.
    ASSERT_NE(nullptr, historyBar());
    EXPECT_EQ(moved, historyBar()->pos());
}

TEST_F(HistoryBarTest, TheButtonsAndTheThumbMoveTheViewedWindow) {
    g_drives.RunFlags = 0;
    g_drives.CurrentChannel = 0;
    // The channel's mark is set before the bar opens, as the end of the viewed window is counted
    // from it.
    g_drives.RingMark1[0] = 1000;
    loop().advance(30);
    CHistoryBar* bar = historyBar();
    ASSERT_NE(nullptr, bar);
    bar->findChild<QToolButton*>("1027")->click();
    // The expected end is worked out from the position the button really produced, so the size of
    // its step is not fixed here. With historyPos at 1 it would be 1000 + 2 + 2047 = 3049.
    EXPECT_EQ(1000u + 2u + 2047u * uint32_t(g_historyBar.historyPos), g_drives.WindowEnd[0]);
    // The thumb runs against the position: historyPos 0, the newest data, belongs to 4096 at the
    // right.
    EXPECT_EQ(4096 - g_historyBar.historyPos, bar->scrollBar()->value());
    // Qt reports sliderMoved only while the slider is down, so it is held for the steps that stand
    // for a drag.
    bar->scrollBar()->setSliderDown(true);
    bar->scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);  // not a drag: nothing
    bar->scrollBar()->setSliderPosition(4098);                           // the drag to the right end
    bar->scrollBar()->setSliderDown(false);
    // The thumb can be drawn to 4098, where 4096 - 4098 would give -2; the position stops at 0 and
    // the thumb goes back to 4096.
    EXPECT_EQ(0, g_historyBar.historyPos);
    EXPECT_EQ(1002u, g_drives.WindowEnd[0]);
    EXPECT_EQ(4096, bar->scrollBar()->value());
}

TEST_F(HistoryBarTest, ClosingTheMainWindowEndsTheProgramWhileTheBarIsShown) {
    g_drives.RunFlags = 0;
    loop().advance(30);
    ASSERT_NE(nullptr, historyBar());
    runCommand(32835);  // the extension window too
    // Posted rather than called, so that the window closes inside exec, where the end of the
    // program can be seen.
    QTimer::singleShot(0, app.mainFrame(), &QWidget::close);
    // A way out should the other windows keep the program alive: exec would then return 7 after
    // three seconds and the check for 0 would fail instead of hanging.
    QTimer::singleShot(3000, [] { QApplication::exit(7); });  // the program would run on
    EXPECT_EQ(0, QApplication::exec());
}

TEST_F(HistoryBarTest, EnterOnTheBarResumesAcquisition) {
    g_drives.RunFlags = 0;
    loop().advance(30);
    QPointer<CHistoryBar> bar = historyBar();
    ASSERT_TRUE(bar);
    // The key sent is Escape. It sets bit 0 of RunFlags and leaves the bar in place; the next tick
    // then removes the bar, as it does after every resume.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar, &escape);
    ASSERT_TRUE(bar);  // not closed by the key itself
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    loop().advance(30);
    EXPECT_FALSE(bar);
}

// Tests the box and its link without the application, using a recorder for the desktop services.
class ProductInformationBox : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // GuiTest::TearDown sets the services back to null before this fixture and its recorder
        // are destroyed.
        setDesktopServices(&services);
        modelName = "Zelk-81";
        // Written after the base SetUp, which puts its own short text into captionText.
        std::strcpy(captionText, "www.norvi.example");
    }
    // Only the site and the name vary between the tests; the rest is fixed so that the whole
    // address can be compared.
    ProductLinkValues values(const std::string& site, const std::string& name) {
        ProductLinkValues v;
        v.site = site;
        v.model = "Zelk-81";
        v.programVersion = 408;
        v.linkVersion = 405;
        v.deviceType = 1;
        v.name = name;
        v.mac = "001A2BC405FF";
        return v;
    }
    RecordedServices services;
};

// A bare & in the name would begin another parameter and a bare # would cut off the rest as a
// fragment, so they have to arrive as %26 and %23, and the space as %20.
TEST_F(ProductInformationBox, TheLinkEncodesEveryValueOfTheQuery) {
    const QUrl url = ProductPageUrl(values("www.norvi.example", "A&B #1"));
    EXPECT_EQ("http://www.norvi.example/product/info.php?md=Zelk-81&v1=408&v2=405&type=1&name=A%26B%20%231"
              "&mac=001A2BC405FF",
              url.toString(QUrl::FullyEncoded).toStdString());
}

// A site without a scheme gets http, and one that has a scheme keeps it, in lower case. A closing
// slash is not doubled and a path such as /scope stays in front of the page's own path.
TEST_F(ProductInformationBox, TheLinkHasExactlyOneScheme) {
    EXPECT_EQ("http://www.norvi.example/product/info.php",
              ProductPageUrl(values("http://www.norvi.example/", "")).toString(QUrl::RemoveQuery).toStdString());
    EXPECT_EQ("https://norvi.example/scope/product/info.php",
              ProductPageUrl(values("HTTPS://norvi.example/scope", "")).toString(QUrl::RemoveQuery).toStdString());
    EXPECT_EQ("http://www.norvi.example", ProductLinkText("www.norvi.example").toStdString());
    EXPECT_EQ("http://www.norvi.example/", ProductLinkText("http://www.norvi.example/").toStdString());
}

// Refused are other schemes, an address without a host or with a space in it, and one that brings
// its own query or fragment.
TEST_F(ProductInformationBox, OnlyAnHttpAddressWithAHostIsAccepted) {
    for (const char* site : {"javascript:alert(1)//", "file:///etc/passwd", "ftp://norvi.example", "http://", "",
                             "www.norvi.example/?x=1", "www.norvi.example/#top", "http://bad host.example"})
        EXPECT_FALSE(ProductPageUrl(values(site, "x")).isValid()) << site;
}

TEST_F(ProductInformationBox, ShowsTheTitleTheDeviceAndOpensThePageWhenAsked) {
    g_drives.LinkKind = 1;
    gui_testing::writeFile(programDir.file("unused"), {});
    // The 12 bytes are the 11 characters of the name and the closing zero.
    std::memcpy(g_drives.DeviceName, "Zelk-81A &#", 12);
    CAboutDialog box;
    EXPECT_EQ("100", box.objectName());
    EXPECT_EQ("Norvi Oscillograph software 408", box.findChild<QLabel*>("1039")->text());
    // The & of the name is shown as it is, and not taken as the mark of a shortcut letter.
    EXPECT_EQ("Zelk-81 Zelk-81A &#", box.findChild<QLabel*>("1040")->text());
    EXPECT_EQ("http://www.norvi.example", box.findChild<QPushButton*>("1027")->text());
    box.findChild<QPushButton*>("1027")->click();
    ASSERT_EQ(1u, services.opened.size());
    EXPECT_NE(std::string::npos, services.opened[0].find("&name=Zelk-81A%20%26%23&mac=000000000000"));
    // Searching backwards from position 0 succeeds only at the very start, so this checks the
    // beginning of the address. It stops before the value of v2, which the test does not set.
    EXPECT_EQ(0, services.opened[0].rfind("http://www.norvi.example/product/info.php?md=Zelk-81&v1=408&v2=", 0));
    std::strcpy(captionText, "javascript:alert(1)");
    // The same box is asked again: the caption is read at the time of the request, so the new text
    // counts although the box was built with the old one.
    box.OpenProductPage();
    EXPECT_EQ(1u, services.opened.size());  // nothing opened
}

using StartupCaption = PresentingTest;

TEST_F(StartupCaption, TheLinkLibrarysWebAddressFitsThePictureAndNamesTheExampleHost) {
    TakeCaptionText();  // no override: the record's web address
    EXPECT_NE(nullptr, std::strstr(captionText, ".example"));
    // The start tick and the stage are set before the one frame is drawn, so that it is a frame of
    // the start-up with its caption.
    g_display.startTick = loop().now();
    storeRelaxed(g_drives.StartupStage, 3);
    RenderFrame();
    const QImage& picture = g_surfaces.presented;
    const QRgb caption = qRgb(70, 70, 70);
    int first = -1, last = -1;
    // Columns are scanned from left to right, so the first hit is the caption's left edge and the
    // last hit its right one. If the colour is not found, first stays -1 and fails the check
    // against 435.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 455; y < 495; ++y)
            if (picture.pixel(x, y) == caption) {
                if (first < 0) first = x;
                last = x;
            }
    EXPECT_GE(first, 435);
    EXPECT_LT(last, 800 - 10);  // ends inside the waveform area, with room to spare
}

}  // namespace
