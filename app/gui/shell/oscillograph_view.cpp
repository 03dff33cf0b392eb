#include "gui/shell/oscillograph_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "core/commands/key_command.h"
#include "core/commands/pointer.h"
#include "core/commands/wheel.h"
#include "core/control/caption_text.h"
#include "core/control/link_window.h"
#include "core/control/extension_docking.h"
#include "core/control/late_device.h"
#include "core/control/main_tick.h"
#include "core/control/startup_timing.h"
#include "core/device/port_permission.h"
#include "core/display/spectrum.h"
#include "core/files/capture_documents.h"
#include "core/lang/language_file.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/link_calls.h"
#include "core/state/message_box.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/surfaces.h"
#include "gui/shell/floating_windows.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/virtual_keys.h"
#include "platform/event_loop.h"

namespace norvi {
namespace {

constexpr uint32_t kViewTimer = 1;
constexpr uint32_t kViewPeriodMs = 30;

// A modifier's own press or release is told by its key; the modifier set of that event
// may still show the state before it. The H key is down from its press to its release
// (an auto-repeated release is followed by the next press).
void keepKeyState(const QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool down = event->type() == QEvent::KeyPress;
    g_keys.ctrl = event->key() == Qt::Key_Control ? down : (m & Qt::ControlModifier) != 0;
    g_keys.shift = event->key() == Qt::Key_Shift ? down : (m & Qt::ShiftModifier) != 0;
    if (event->key() == Qt::Key_H && !(event->isAutoRepeat() && !down)) g_keys.h = down;
}

Qt::CursorShape cursorOf(PointerShape shape) {
    switch (shape) {
    case PointerShape::LeftRight: return Qt::SizeHorCursor;
    case PointerShape::UpDown: return Qt::SizeVerCursor;
    case PointerShape::Move: return Qt::SizeAllCursor;
    case PointerShape::Click: return Qt::PointingHandCursor;
    case PointerShape::Grab: return Qt::ClosedHandCursor;
    case PointerShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

class CNorviOscillographView::Target final : public platform::MessageTarget {
public:
    explicit Target(CNorviOscillographView& view) : view_(view) {}
    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam) override {
        if (message == platform::kTimerMessage) view_.OnTimer(uint32_t(wParam));
        return 0;
    }

private:
    CNorviOscillographView& view_;
};

CNorviOscillographView::CNorviOscillographView(QWidget* parent)
    : QWidget(parent), target_(std::make_unique<Target>(*this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // moves without a button keep the hovered element
}

platform::MessageTarget* CNorviOscillographView::target() const { return target_.get(); }

int CNorviOscillographView::OnCreate() {
    LoadSettings();
    BuildSineTable();
    if (CMainFrame* frame = findFrameByTitle(norvi::windowTitle)) {
        mainFrameHandle = frame->handle();
        if (CreateSurfaces(mainFrameHandle)) {
            FillMessageDefinition(g_msgDef);
            linkCalls().Init(&mainFrameHandle, &g_msgDef, &g_drives);
        } else {
            MessageBox("Error", "DirectDraw error!! Please check if you install DirectX correct");
            ReleaseSurfaces();
        }
    }
    linkCalls().LoadNetDiscoveryDataDefault(&g_settings.lastNetDevice);
    modelName = "Norvi";
    TakeCaptionText();
    LoadTexts();
    ChooseStartLanguage();
    SetConnectionHint();
    setFramePresenter(this);
    setFrameRenderer(&pictureRenderer());
    InstallFloatingWindows();
    platform::setTimer(target_.get(), kViewTimer, kViewPeriodMs);
    return 0;
}

CNorviOscillographView::~CNorviOscillographView() {
    platform::killTimer(target_.get(), kViewTimer);
    ReleaseFloatingWindows();
    setFramePresenter(nullptr);
    setFrameRenderer(nullptr);
    linkCalls().GetNetConnectSt(&g_settings.lastNetDevice);
    SavePortIndex();
    SaveModelSettings(modelName);
    SaveModelSettings("Norvi");
    WriteLanguageFile();
    ReleaseSurfaces();
    linkCalls().Exit();
    if (deviceReady && g_settings.rememberSettings) SaveCapture(ProgramFilePath(modelName + ".osc"));
}

void CNorviOscillographView::OnTimer(uint32_t id) {
    if (id != kViewTimer) return;
    LateDeviceStep();
    PortPermissionStep();
    if (StartupTick()) {
        setEnabled(true);
        setFocus();  // the keys are the view's from now on
        noteDeviceSetUp();
    }
    MainTick();
    OpenRequestedCapture();
    DockingCheck(0);
    UpdateHistoryBar();
}

void CNorviOscillographView::framePresented() {
    noteFramePresented();
    update();
}

void CNorviOscillographView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& presented = g_surfaces.presented;
    if (presented.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), presented, QRect(0, 0, kPictureWidth, kPictureHeight));
}

void CNorviOscillographView::resizeEvent(QResizeEvent* event) {
    DockingCheck(1);  // the extension window keeps to the resized main window's edge
    QWidget::resizeEvent(event);
}

void CNorviOscillographView::showEvent(QShowEvent* event) {
    // Without mouse or keys until the link library has ended its first connection attempt.
    if (!shownOnce_) {
        shownOnce_ = true;
        setEnabled(false);
    }
    QWidget::showEvent(event);
}

// Every key-down that is no accelerator of the main window (those never arrive here),
// auto-repeated ones included, is a key command.
void CNorviOscillographView::keyPressEvent(QKeyEvent* event) {
    keepKeyState(event);
    if (const int virtualKey = virtualKeyOf(*event); virtualKey != 0) KeyCommand(virtualKey);
    event->accept();
}

void CNorviOscillographView::keyReleaseEvent(QKeyEvent* event) {
    keepKeyState(event);
    QWidget::keyReleaseEvent(event);
}

void CNorviOscillographView::focusOutEvent(QFocusEvent* event) {
    g_keys = {};  // keys released elsewhere are never seen here
    QWidget::focusOutEvent(event);
}

void CNorviOscillographView::forwardPointer(int kind, const QMouseEvent* event) {
    // Only points inside the view: while a button is held Qt also reports points beyond
    // it, where a box dropped could never be picked up again.
    const QPoint at = event->position().toPoint();
    const int x = std::clamp(at.x(), 0, std::max(width() - 1, 0));
    const int y = std::clamp(at.y(), 0, std::max(height() - 1, 0));
    PointerEvent(kind, x, y, width(), height());
    setCursor(cursorOf(PointerShapeNow()));
}

void CNorviOscillographView::mouseMoveEvent(QMouseEvent* event) {
    forwardPointer(kPointerMove, event);
    QWidget::mouseMoveEvent(event);
}

// A double-click comes here too (QWidget's own handling of it): a second press.
void CNorviOscillographView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) forwardPointer(kPointerLeftDown, event);
    else if (event->button() == Qt::RightButton) forwardPointer(kPointerRightDown, event);
    QWidget::mousePressEvent(event);
}

void CNorviOscillographView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) forwardPointer(kPointerLeftUp, event);
    QWidget::mouseReleaseEvent(event);
}

void CNorviOscillographView::wheelEvent(QWheelEvent* event) {
    MouseWheel(event->angleDelta().y());
    QWidget::wheelEvent(event);
}

}  // namespace norvi
