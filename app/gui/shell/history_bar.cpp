#include "gui/shell/history_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include "core/commands/history_bar.h"
#include "core/commands/wheel.h"
#include "core/display/window_handle.h"
#include "core/state/floating_windows.h"
#include "core/state/program_globals.h"
#include "platform/event_loop.h"

namespace norvi {
namespace {

constexpr uint32_t kFollowTimer = 1, kFollowPeriodMs = 10;
constexpr uint32_t kDecayTimer = 2, kDecayPeriodMs = 50;
// 311 x 10 dialog units of the 8-point font.
constexpr int kBarWidth = 311 * 6 / 4, kBarHeight = 10 * 13 / 8;
constexpr int kButtonSide = kBarHeight, kIconSide = kBarHeight;
constexpr double kOpacity = 100.0 / 255.0;
const QColor kFace(236, 233, 216);

Rect rectOf(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QToolButton* endButton(QWidget* parent, int id, QStyle::StandardPixmap arrow, int x) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::number(id));
    b->setIcon(parent->style()->standardIcon(arrow));
    b->setAutoRaise(true);
    b->setGeometry(x, 0, kButtonSide, kButtonSide);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

class CHistoryBar::Target final : public platform::MessageTarget {
public:
    explicit Target(CHistoryBar& bar) : bar_(bar) {}
    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam) override {
        if (message == platform::kTimerMessage) bar_.OnTimer(uint32_t(wParam));
        return 0;
    }

private:
    CHistoryBar& bar_;
};

CHistoryBar::CHistoryBar(QWidget* parent)
    // A dialog of the main frame, not a tool window: a visible tool window would keep the
    // program running after its main window closed.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), target_(std::make_unique<Target>(*this)) {
    setObjectName("158");
    setAttribute(Qt::WA_ShowWithoutActivating);  // the keys stay with the main window
    setFixedSize(kBarWidth, kBarHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFace);
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowOpacity(kOpacity);  // a platform without translucent windows shows it opaque

    QToolButton* left = endButton(this, 1027, QStyle::SP_ArrowLeft, 0);
    const int iconX = kBarWidth - kIconSide;
    QToolButton* right = endButton(this, 1028, QStyle::SP_ArrowRight, iconX - kButtonSide);
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName("1054");
    scroll_->setRange(0, kHistoryPositions);
    scroll_->setValue(0);
    scroll_->setGeometry(kButtonSide, 0, iconX - 2 * kButtonSide, kBarHeight);
    scroll_->installEventFilter(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MediaPause).pixmap(kIconSide, kIconSide));
    icon->setGeometry(iconX, 0, kIconSide, kIconSide);
    for (QWidget* child : {static_cast<QWidget*>(left), static_cast<QWidget*>(right)}) child->installEventFilter(this);

    connect(left, &QToolButton::clicked, this, [this] {
        HistoryButton(+1);
        showThumb();
    });
    connect(right, &QToolButton::clicked, this, [this] {
        HistoryButton(-1);
        showThumb();
    });
    connect(scroll_, &QScrollBar::actionTriggered, this, &CHistoryBar::scrollAction);
    connect(scroll_, &QScrollBar::sliderReleased, this, [this] {
        HistoryThumb(scroll_->sliderPosition());
        showThumb();
    });

    HistoryBarCreated();
    WindowOps* main = windowOpsOf(mainFrameHandle);
    int x = 0, y = 0;
    HistoryBarPlace(main ? main->windowRect() : Rect{}, x, y);
    move(x, y);
    platform::setTimer(target_.get(), kFollowTimer, kFollowPeriodMs);
    platform::setTimer(target_.get(), kDecayTimer, kDecayPeriodMs);
}

CHistoryBar::~CHistoryBar() {
    platform::killTimer(target_.get(), kFollowTimer);
    platform::killTimer(target_.get(), kDecayTimer);
    HistoryBarDestroyed();
}

void CHistoryBar::scrollAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderMove:
        HistoryThumb(scroll_->sliderPosition());
        return;  // the thumb stays where it is dragged
    case QAbstractSlider::SliderSingleStepSub: HistoryArrow(true); break;
    case QAbstractSlider::SliderSingleStepAdd: HistoryArrow(false); break;
    default: break;  // page steps do nothing
    }
    // The arrows move the data, not the thumb: the thumb follows the window on timer 1.
    scroll_->setSliderPosition(scroll_->value());
}

void CHistoryBar::showThumb() {
    if (scroll_->isSliderDown()) return;
    const QSignalBlocker quiet(scroll_);
    scroll_->setValue(g_historyBar.scrollPos);
}

void CHistoryBar::OnTimer(uint32_t id) {
    if (id == kFollowTimer) {
        HistoryFollowTick();
        showThumb();
    } else if (id == kDecayTimer) {
        LowerWheelSpeed();
    }
}

void CHistoryBar::reject() {}  // Escape does not close the bar

bool CHistoryBar::event(QEvent* event) {
    // Appearing must not take the keyboard from the main window, also on platforms that
    // activate every window they show; the bar keeps it once the operator has pressed it.
    if (event->type() == QEvent::WindowActivate && !pressed_ && parentWidget() != nullptr)
        parentWidget()->activateWindow();
    return QDialog::event(event);
}

void CHistoryBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        HistoryBarEnter();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CHistoryBar::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    dragging_ = true;
    grip_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CHistoryBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QDialog::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - grip_);
}

void CHistoryBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void CHistoryBar::moveEvent(QMoveEvent* event) {
    if (dragging_) NoteHistoryBarMoved(rectOf(frameGeometry()));
    QDialog::moveEvent(event);
}

void CHistoryBar::wheelEvent(QWheelEvent* event) { MouseWheel(event->angleDelta().y()); }

bool CHistoryBar::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the scroll bar or a button scrolls the data, as over the bar.
    if (event->type() == QEvent::Wheel) {
        MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace norvi
