#pragma once
// The oscilloscope window, the frame's central widget: its creation runs the program's
// start-up sequence, its 30 ms timer (id 1) the main tick, its destruction the shutdown
// sequence. It paints the presented picture stretched into its own rectangle, turns its
// key presses into key commands, keeps the modifier and H keys' state for them, and
// forwards its mouse events and wheel to the pointer commands.

#include <QWidget>

#include <memory>

#include "gui/picture/render_frame.h"
#include "platform/message_target.h"

namespace norvi {

class CNorviOscillographView final : public QWidget, public FramePresenter {
    Q_OBJECT
public:
    explicit CNorviOscillographView(QWidget* parent = nullptr);
    /// The shutdown sequence.
    ~CNorviOscillographView() override;

    /// The start-up sequence; 0 on success.
    int OnCreate();
    /// Timer 1: the view tick.
    void OnTimer(uint32_t id);
    /// The view's own message target (its timer's owner).
    platform::MessageTarget* target() const;

    void framePresented() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Hands a mouse event of kind (pointer.h) to the pointer commands and shapes the
    /// pointer after what it now hovers.
    void forwardPointer(int kind, const QMouseEvent* event);

    class Target;
    std::unique_ptr<Target> target_;
    bool shownOnce_ = false;
};

}  // namespace norvi
