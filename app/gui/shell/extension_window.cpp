/*
 * Lays out the extension window's two groups and ties them to the capture and custom channel
 * functions of the core. User edits and clicks go straight out through signal handlers, while
 * values come back by polling: every 100 ms OnTimer copies the running number, changed captions,
 * the frame request and the selected channel into the controls. The event filter reports focus
 * changes to the core, and g_extension.listActive holds back the last two updates. Controls are
 * looked up by their numeric id, kept as the object name.
 */
#include "gui/shell/extension_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <array>

#include "core/control/continuous_capture.h"
#include "core/control/custom_channel.h"
#include "core/control/extension_docking.h"
#include "core/files/frames_text.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/floating_windows.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "platform/event_loop.h"

namespace norvi {
namespace {

constexpr uint32_t kWindowTimer = 4;
constexpr uint32_t kWindowPeriodMs = 100;
// Dialog units of the window's 8-point font (11 pixels high): 4 across are 6 pixels,
// 8 down are 13.
constexpr int across(int units) { return units * 6 / 4; }
constexpr int down(int units) { return units * 13 / 8; }
// 135 x 320 pixels: 90 * 6 / 4, and 197 * 13 / 8 rounded down from 320.125.
constexpr int kWidthUnits = 90, kHeightUnits = 197;  // 185, and a row for "Save frames"
constexpr int kFontPixels = 11;

// Controls whose text is a caption slot, slot by slot.
constexpr std::array<int, kEntryCaptionSlots> kSlotControls = {1040, 1036, 1037, 1027, 1048, 1038,
                                                               1039, 1041, 1042, 1049, 1052, 1053};
// Neither this id nor the next is in kSlotControls: OnTimer writes the running number itself, and
// the save button keeps its built-in caption.
constexpr int kRunningNumber = 1032;
constexpr int kSaveFramesButton = 1055;

// One row of the custom channel group: a label, an optional sign and the edit box whose typing
// goes to field. With digits set, the box accepts only 0 to 9 or nothing.
struct FieldEdit {
    int labelId, editId;
    const char* label;
    const char* sign;  // drawn before a number field
    CustomField field;
    bool digits;
};
// The order sets the rows from top to bottom and must match the texts array in refreshFields,
// which pairs with this table by index.
constexpr FieldEdit kFields[] = {
    {1039, 1044, "Title", nullptr, CustomField::Title, false},
    {1041, 1043, "Units", nullptr, CustomField::Units, false},
    {1052, 1051, "Add", "+", CustomField::Add, true},
    {1053, 1050, "Subtract", "-", CustomField::Subtract, true},
    {1042, 1047, "Multiple", "*", CustomField::Multiple, true},
    {1049, 1045, "Divisor", "/", CustomField::Divisor, true},
};

QString fromText(const char* bytes) { return QString::fromStdString(textToUtf8(bytes)); }
// The reverse of fromText: typed text goes back to the core in the program's text encoding.
std::string toText(const QString& text) { return utf8ToText(text.toStdString()); }

QString idOf(int controlId) { return QString::number(controlId); }

// A label, a group box and a button each take their caption by a different call. A null control
// fails all three casts and is ignored.
void setCaption(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control)) box->setTitle(text);
    else if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(text);
}

QPushButton* button(QWidget* parent, int id, const char* text, QRect where) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(idOf(id));
    b->setAutoDefault(false);  // Enter presses no button
    b->setGeometry(where);
    return b;
}

QLabel* label(QWidget* parent, int id, const char* text, QRect where) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    // Id 0 leaves the label without a name, so control() cannot find it; the sign labels use this.
    if (id != 0) l->setObjectName(idOf(id));
    l->setGeometry(where);
    return l;
}

}  // namespace

// Receives the platform timer's messages and passes them to the window's OnTimer. It keeps a plain
// reference, so the window owns it and stops the timer before it goes.
class CExtensionWindow::Target final : public platform::MessageTarget {
public:
    explicit Target(CExtensionWindow& window) : window_(window) {}
    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam) override {
        if (message == platform::kTimerMessage) window_.OnTimer(uint32_t(wParam));
        return 0;
    }

private:
    CExtensionWindow& window_;
};

CExtensionWindow::CExtensionWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      target_(std::make_unique<Target>(*this)) {
    setObjectName("146");
    setWindowTitle("Extensions window");
    setAttribute(Qt::WA_DeleteOnClose);
    // Escape and the close box end it: it is made anew by the next command.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setModal(false);
    setFixedSize(across(kWidthUnits), down(kHeightUnits));
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
    buildCaptureGroup();
    buildCustomGroup();

    // setText does not emit textEdited, so this sends no capture request; the first ticks replace
    // it with the stored request.
    frames_->setText("10");
    ExtensionWindowCreated();
    // Started only after both groups are built, because OnTimer uses frames_ and channels_ without
    // a null check.
    platform::setTimer(target_.get(), kWindowTimer, kWindowPeriodMs);
    int x = 0, y = 0;
    // When no place is given, the position is left to Qt and the window system.
    if (ExtensionWindowPlace(x, y)) move(x, y);
}

CExtensionWindow::~CExtensionWindow() {
    // The timer stops while target_ still exists, since members are destroyed after this body; a
    // later tick would reach a dead window.
    platform::killTimer(target_.get(), kWindowTimer);
    ExtensionWindowDestroyed();
}

void CExtensionWindow::buildCaptureGroup() {
    auto* group = new QGroupBox(QStringLiteral("Continuous Capture"), this);
    group->setObjectName(idOf(1040));
    group->setGeometry(across(3), down(2), across(84), down(68));
    label(group, 1036, "Frames", {across(4), down(12), across(36), down(10)});
    frames_ = new QLineEdit(group);
    frames_->setObjectName(idOf(1030));
    frames_->setMaxLength(4);
    frames_->setAlignment(Qt::AlignCenter);
    // With the length limit, the box holds anything from "" to "9999". The empty text matches the
    // pattern too, so SetCaptureRequest can be handed an empty string.
    frames_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), frames_));
    frames_->setGeometry(across(42), down(10), across(36), down(12));
    frames_->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so the value OnTimer writes into
    // the box does not come back as a new request.
    connect(frames_, &QLineEdit::textEdited, this, [](const QString& t) { SetCaptureRequest(t.toStdString()); });
    label(group, 1037, "Run", {across(4), down(26), across(36), down(10)});
    QLabel* running = label(group, kRunningNumber, "Run", {across(42), down(26), across(36), down(10)});
    running->setAlignment(Qt::AlignCenter);
    running->setFrameShape(QFrame::Panel);
    running->setFrameShadow(QFrame::Sunken);
    connect(button(group, 1027, "START", {across(4), down(39), across(34), down(13)}), &QPushButton::clicked, this,
            [] { StartCapture(); });
    connect(button(group, 1034, "<", {across(42), down(39), across(17), down(13)}), &QPushButton::clicked, this,
            [] { StepRecordedFrame(-1); });
    connect(button(group, 1033, ">", {across(61), down(39), across(17), down(13)}), &QPushButton::clicked, this,
            [] { StepRecordedFrame(+1); });
    connect(button(group, kSaveFramesButton, "Save frames", {across(4), down(53), across(74), down(13)}),
            &QPushButton::clicked, this, [] { SaveFramesCommand(); });
}

void CExtensionWindow::buildCustomGroup() {
    auto* group = new QGroupBox(QStringLiteral("Custom channel"), this);
    group->setObjectName(idOf(1048));
    group->setGeometry(across(3), down(72), across(84), down(122));
    label(group, 1038, "Select Ch", {across(4), down(12), across(36), down(10)});
    channels_ = new QComboBox(group);
    channels_->setObjectName(idOf(1046));
    channels_->setGeometry(across(42), down(10), across(36), down(13));
    channels_->installEventFilter(this);
    // activated fires for the user's choice and not for setCurrentIndex, so showListSelection does
    // not select a channel anew. The channel is read from the item's data because digital channels
    // are left out and list positions can differ from channel numbers.
    connect(channels_, &QComboBox::activated, this,
            [this](int index) { SelectCustomChannel(channels_->itemData(index).toInt()); });
    // In dialog units: six rows 15 apart start at 27 and the last at 102, so its box ends at 114
    // inside the group's 122.
    int y = 27;
    for (const FieldEdit& f : kFields) {
        label(group, f.labelId, f.label, {across(4), down(y + 2), across(34), down(10)});
        if (f.sign) label(group, 0, f.sign, {across(37), down(y + 2), across(5), down(10)})->setAlignment(Qt::AlignCenter);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(idOf(f.editId));
        edit->setGeometry(across(42), down(y), across(36), down(12));
        if (f.digits) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        edit->installEventFilter(this);
        const CustomField field = f.field;
        connect(edit, &QLineEdit::textEdited, this, [field](const QString& t) { EditCustomField(field, toText(t)); });
        y += 15;
    }
}

QWidget* CExtensionWindow::control(int controlId) const { return findChild<QWidget*>(idOf(controlId)); }

// Each item carries its zero-based channel as data. With four channels of which the second is
// digital, the list reads CH1, CH3, CH4 with data 0, 2, 3.
void CExtensionWindow::fillChannelList() {
    channels_->clear();
    for (int c = 0; c < g_drives.ChannelCount && c < kMaxChannels; ++c)
        if (!g_drives.DigitalChannel[c]) channels_->addItem(QStringLiteral("CH%1").arg(c + 1), c);
}

void CExtensionWindow::showEvent(QShowEvent* event) {
    // The list is filled at the first show only; a later change of the channels does not reach a
    // window that already exists.
    if (!listFilled_) {
        listFilled_ = true;
        fillChannelList();
        showListSelection();
    }
    QDialog::showEvent(event);
}

void CExtensionWindow::OnTimer(uint32_t id) {
    if (id != kWindowTimer) return;
    if (auto* running = qobject_cast<QLabel*>(control(kRunningNumber)))
        running->setText(QString::number(CaptureRunningNumber()));
    for (int slot = 0; slot < kEntryCaptionSlots; ++slot) {
        const char* text = nullptr;
        // Only slots for which ExtensionCaption returns true are touched; the other controls keep
        // their text.
        if (ExtensionCaption(slot, text)) setCaption(control(kSlotControls[size_t(slot)]), fromText(text));
    }
    if (g_extension.refreshRequest) {
        // Cleared before the refill, so that a request raised meanwhile is kept for the next tick.
        g_extension.refreshRequest = 0;
        refreshFields();
    }
    // While the list is in use, the tick must not set it back to the stored channel under the
    // user's hand. The frames box waits as well.
    if (g_extension.listActive) return;
    // A box with the focus is left alone, or the tick would overwrite a number half typed. The
    // comparison avoids resetting the text, and with it the cursor, when nothing changed.
    if (!frames_->hasFocus()) {
        const QString request = QString::number(g_recordedFrames.captureRequest);
        if (frames_->text() != request) frames_->setText(request);
    }
    showListSelection();
}

void CExtensionWindow::refreshFields() {
    const CustomFieldTexts t = FillCustomFields();
    // The pointers refer to the members of t, which lives until the end of the function. setText
    // emits no textEdited, so the refill is not reported back as an edit.
    const std::array<const std::string*, std::size(kFields)> texts = {&t.title, &t.units, &t.add, &t.subtract,
                                                                       &t.multiple, &t.divisor};
    for (size_t i = 0; i < texts.size(); ++i)
        if (auto* edit = qobject_cast<QLineEdit*>(control(kFields[i].editId))) edit->setText(fromText(texts[i]->c_str()));
}

void CExtensionWindow::showListSelection() {
    // findData gives -1 for a channel not in the list, such as a digital one; the list then keeps
    // its current item.
    const int index = channels_->findData(g_settings.selectedCustomChannel);
    if (index >= 0 && channels_->currentIndex() != index) channels_->setCurrentIndex(index);
}

void CExtensionWindow::keyPressEvent(QKeyEvent* event) {
    // Enter neither closes the window nor presses a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Tells the core which kind of field gets the focus. The last branch takes whatever is neither the
// frames box nor the list for a custom field, which holds because the filter is installed on those
// two and the custom edits only.
bool CExtensionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == frames_) ExtensionFieldEntered(ExtensionField::FramesBox);
        else if (watched == channels_) ExtensionFieldEntered(ExtensionField::ChannelList);
        else ExtensionFieldEntered(ExtensionField::CustomField);
    } else if (event->type() == QEvent::FocusOut && watched == channels_ &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        ChannelListLeft();  // the list's own popup keeps it active
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace norvi
