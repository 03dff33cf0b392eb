#pragma once
// The history bar (dialog 158): a translucent floating bar without caption shown while
// stored data is viewed, with a button at each end, a scroll bar over the whole sample
// ring between them and an icon at the far right. Its thumb follows the viewed window
// (timer 1, every 10 ms); the wheel's step speed decays on timer 2 (every 50 ms). It is
// dragged by pressing anywhere on it; Enter or Escape resume acquisition.

#include <QDialog>
#include <QPoint>

#include <memory>

class QScrollBar;

namespace norvi {

class CHistoryBar final : public QDialog {
    Q_OBJECT
public:
    explicit CHistoryBar(QWidget* parent = nullptr);
    ~CHistoryBar() override;

    /// Timer 1: the thumb follows the window; timer 2: the step speed decays.
    void OnTimer(uint32_t id);
    QScrollBar* scrollBar() const { return scroll_; }

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Target;
    void scrollAction(int action);
    void showThumb();

    std::unique_ptr<Target> target_;
    QScrollBar* scroll_ = nullptr;
    bool dragging_ = false;
    bool pressed_ = false;  // the operator has pressed the bar since it appeared
    QPoint grip_;  // where the bar was pressed, relative to its top-left corner
};

}  // namespace norvi
