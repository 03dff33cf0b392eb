/*
 * Builds the main window and keeps its read-outs current. PreCreateWindow must run first, since it
 * sets the title by which OnCreate then looks the frame up; the read-out timer starts only at the
 * end of OnCreate, when the widgets it updates exist. Timer messages reach the frame through its
 * Handle, pass the link library in WindowProc and end in refreshReadouts, which a finished command
 * also calls directly. The Handle answers the core's questions about size and position, and the
 * destructor withdraws the frame from the shared pointers that refer to it.
 */
#include "gui/shell/main_frame.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include "common/relaxed.h"
#include "core/control/link_window.h"
#include "core/control/window_state.h"
#include "core/display/panel_readouts.h"
#include "core/lang/text_encoding.h"
#include "core/state/link_calls.h"
#include "core/state/message_box.h"
#include "core/state/program_globals.h"
#include "gui/res/artwork.h"
#include "gui/shell/command_menus.h"
#include "gui/shell/regulator_panel.h"
#include "platform/event_loop.h"

namespace norvi {

FrameStartState g_frameStart;

namespace {

constexpr uint32_t kReadoutTimer = 3;
constexpr uint32_t kReadoutPeriodMs = 100;
constexpr int kInitialWidth = 205, kInitialHeight = 627;
constexpr int kCentringWidth = 820, kCentringHeight = 689;
// Widths of the status panes are those of their texts.
constexpr char kPeriodPaneText[] = "AAAAAAAAAAAAAAAAAAAAAAAA AAAA";
// Object names of the bars (their control ids).
constexpr char kToolBarId[] = "59392";
constexpr char kRebarId[] = "59396";
constexpr char kStatusBarId[] = "59393";

// Right and bottom lie one past the last pixel, unlike QRect::right(): x 10 and width 205 give
// right 215, so width is right minus left.
Rect rectOf(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QScreen* screenOf(const QWidget& widget) {
    QScreen* screen = widget.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

void giveBandBackground(QToolBar* band) {
    const QImage texture = bandBackgroundImage();
    QPalette palette = band->palette();
    // The style shades the band from the brush's colour, so the brush carries both.
    palette.setBrush(QPalette::Window, QBrush(texture.pixelColor(0, texture.height() / 2), QPixmap::fromImage(texture)));
    band->setPalette(palette);
    // Without this Qt would not fill the band with the palette's window brush.
    band->setAutoFillBackground(true);
}

// Window state requests as a state change reports them: 1 minimise, 2 maximise, 3 restore.
int requestOf(Qt::WindowStates before, Qt::WindowStates now) {
    // The order matters. A maximised window that is minimised can carry both flags and must report
    // 1, and one that comes back from minimised to maximised reports 3, not 2.
    if (now & Qt::WindowMinimized) return 1;
    if (before & Qt::WindowMinimized) return 3;
    if (now & Qt::WindowMaximized) return 2;
    return 3;
}

}  // namespace

// The frame's window handle: its procedure and its window operations.
class CMainFrame::Handle final : public WindowHandle {
public:
    explicit Handle(CMainFrame& frame) : frame_(frame) {}

    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        return frame_.WindowProc(message, wParam, lParam);
    }

    Rect windowRect() override { return rectOf(frame_.frameGeometry()); }

    // The view covers the client area between the bars; the picture's fixed strips above
    // and below it stand for the bars, so the client area is the view and the strips.
    Rect clientRect() override {
        if (frame_.isMinimized()) return {};
        const QWidget* view = frame_.centralWidget();
        if (!view) return {};
        return {0, 0, view->width(), view->height() + g_display.topMargin + g_display.bottomMargin};
    }

    // r is the outer rectangle. QWidget::move takes the frame's corner but resize takes the inner
    // size, so the border is subtracted: outer 210, inner 200 and a wanted width of 400 give
    // resize to 390.
    void moveWindow(const Rect& r) override {
        const QRect outer = frame_.frameGeometry();
        const QRect inner = frame_.geometry();
        frame_.move(r.left, r.top);
        frame_.resize(r.width() - (outer.width() - inner.width()), r.height() - (outer.height() - inner.height()));
    }

    int screenWidth() override { return screenOf(frame_)->geometry().width(); }
    int screenHeight() override { return screenOf(frame_)->geometry().height(); }

private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame() : handle_(std::make_unique<Handle>(*this)) {
    // Caption, system menu, sizing border and maximise box; no minimise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

CMainFrame::~CMainFrame() {
    // Left to Qt, the view would be deleted as a child only after this class's members, handle_
    // among them, were gone.
    delete takeCentralWidget();
    setProgramExit(nullptr);
    setWindowOps(nullptr);
    // Another frame may have put its own handle here, which must stay.
    if (mainFrameHandle == handle_.get()) mainFrameHandle = nullptr;
}

WindowHandle* CMainFrame::handle() const { return handle_.get(); }

bool CMainFrame::PreCreateWindow() {
    if (!g_frameStart.versionChecked) {
        // Set before the check, so the link library is asked for its version once in a run,
        // whatever the answer.
        g_frameStart.versionChecked = true;
        if (linkCalls().GetVer() < kLowestLinkVersion) {
            MessageBox("NorviOscillograph", "DLL error!");
            return false;
        }
    }
    const std::string base = std::string(kTitleBase) + std::to_string(kProgramVersion);
    const std::string dir = g_frameStart.titleLockDir.empty() ? defaultTitleLockDir() : g_frameStart.titleLockDir;
    // The title is kept globally because OnCreate and the view both find the frame by it, and the
    // comparison is exact.
    norvi::windowTitle = titleLock_.acquire(base, dir);
    setWindowTitle(QString::fromStdString(norvi::windowTitle));

    const QRect screen = screenOf(*this)->geometry();
    resize(kInitialWidth, kInitialHeight);
    // Centres an 820 x 689 area, not the initial size: on a 1920 x 1080 screen the offset is 550,
    // 195.
    move(screen.x() + (screen.width() - kCentringWidth) / 2, screen.y() + (screen.height() - kCentringHeight) / 2);
    return true;
}

bool CMainFrame::OnCreate() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(kToolBarId);
    toolBar_->setIconSize(QSize(kButtonWidth, kButtonHeight));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    menus_ = new CommandMenus(menuBar(), toolBar_, this);
    menus_->addAccelerators(this);
    // The refresh uses the panel and the panes made further down, so no command may run before
    // OnCreate has finished.
    connect(menus_, &CommandMenus::commandRan, this, [this] { refreshReadouts(); });

    CMainFrame* owner = findFrameByTitle(norvi::windowTitle);
    // The view gets its main window handle by this same lookup, so a title that leads to another
    // frame, or to none, ends the creation here.
    if (owner != this) return false;
    panel_ = new CRegulatorPanel(owner);

    // The rebar's two bands, each with its background and gripper: the toolbar and the panel.
    giveBandBackground(toolBar_);
    addToolBarBreak(Qt::TopToolBarArea);
    auto* panelBand = new QToolBar(this);
    panelBand->setObjectName(kRebarId);
    panelBand->addWidget(panel_);
    giveBandBackground(panelBand);
    addToolBar(Qt::TopToolBarArea, panelBand);

    QStatusBar* status = statusBar();
    status->setObjectName(kStatusBarId);
    periodPane_ = new QLabel(status);
    periodPane_->setObjectName(kPeriodPane);
    // Fixed, so a changing period text does not shift the hint beside it.
    periodPane_->setFixedWidth(periodPane_->fontMetrics().horizontalAdvance(QString::fromLatin1(kPeriodPaneText)));
    hintPane_ = new QLabel(status);
    hintPane_->setObjectName(kHintPane);
    hintPane_->setMinimumWidth(1);  // its 263-character width is cut off by the window's
    hintPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(periodPane_);
    status->addWidget(hintPane_, 1);

    setWindowOps(handle_.get());
    setProgramExit(this);
    // Comes last because each tick uses the panel, the panes and the menus without checking them
    // for null.
    platform::setTimer(handle_.get(), kReadoutTimer, kReadoutPeriodMs);
    return true;
}

void CMainFrame::exitProgram() { close(); }

platform::LResult CMainFrame::WindowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    // The link library's own timers arrive here too; OnTimer ignores ids other than its own.
    OfferLinkMessage(message, wParam, lParam, true);
    if (message == platform::kTimerMessage) OnTimer(uint32_t(wParam));
    return 0;
}

void CMainFrame::OnTimer(uint32_t id) {
    if (id != kReadoutTimer) return;
    // Stage 2 is moved on to 3 here, so the frame is enabled once per arrival at 2 and not on
    // every tick.
    if (loadRelaxed(g_drives.StartupStage) == 2) {
        storeRelaxed(g_drives.StartupStage, 3);
        setEnabled(true);
    }
    refreshReadouts();
}

void CMainFrame::refreshReadouts() {
    // Only read when changes.hint is set. periodText_ is a member, so the last period text is
    // still there at the next call.
    const char* hint = nullptr;
    const ReadoutChanges changes = RefreshReadouts(panel_->members, periodText_, hint);
    if (changes.panel) panel_->UpdateData();
    if (changes.periodPane) periodPane_->setText(QString::fromStdString(textToUtf8(periodText_.c_str())));
    if (changes.hint) hintPane_->setText(QString::fromStdString(textToUtf8(hint)));
    menus_->updateToolBar();  // the toolbar's update rules, at the pace of the read-outs
}

// Compares the characters, not the pointers; an unknown id gives nullptr, and id itself must not
// be null.
QLabel* CMainFrame::statusPane(const char* id) const {
    if (std::strcmp(id, kPeriodPane) == 0) return periodPane_;
    if (std::strcmp(id, kHintPane) == 0) return hintPane_;
    return nullptr;
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // The event carries the state before the change, while windowState() already gives the new
        // one.
        OnSysCommand(requestOf(change->oldState(), windowState()));
    }
    QMainWindow::changeEvent(event);
}

CMainFrame* findFrameByTitle(const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    // Qt lists hidden windows too, which the start-up needs: the frame is looked up before it is
    // shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget); frame && frame->windowTitle() == wanted) return frame;
    return nullptr;
}

}  // namespace norvi
