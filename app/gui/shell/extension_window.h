#pragma once
// The extension window (dialog 146, "Extensions window"): a modeless window beside the
// main window with the "Continuous Capture" group (Frames, Run, START, "<", ">", Save
// frames) and the "Custom channel" group (channel list, Title, Units, Add, Subtract,
// Multiple, Divisor). Every control's object name is its control id. Its 100 ms timer
// (id 4) shows the running number, sets the labels of the current language when they
// change and refills the custom fields on request. Enter does nothing; Escape and the
// close box close it, and it is destroyed when closed.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;

namespace norvi {

class CExtensionWindow final : public QDialog {
    Q_OBJECT
public:
    explicit CExtensionWindow(QWidget* parent = nullptr);
    ~CExtensionWindow() override;

    /// Timer 4: running number, labels, the custom fields' refresh, the list selection.
    void OnTimer(uint32_t id);
    /// The control of an id, or nullptr.
    QWidget* control(int controlId) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Target;
    void buildCaptureGroup();
    void buildCustomGroup();
    void fillChannelList();
    void refreshFields();
    void showListSelection();

    std::unique_ptr<Target> target_;
    QLineEdit* frames_ = nullptr;
    QComboBox* channels_ = nullptr;
    bool listFilled_ = false;
};

}  // namespace norvi
